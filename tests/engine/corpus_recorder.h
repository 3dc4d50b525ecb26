#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class EnginePageBridge;
}

namespace workbenchtests {

class PageFixture;

// One fillable field of a page and what recording it through the probe gave.
struct FieldRecord {
    int index = -1; // among the page's input, select and textarea elements, in document order
    QString tagName;
    QString type;
    bool probed = false;   // the probe found this very field at its centre and named it
    QString line;          // the recorded action; empty when none could be made
    bool resolves = false; // playback's lookup finds this field again by the recorded name
    QString expected;      // what the field holds after playback: value, selected index, "checked"
};

// Records a fill script the way a user does: every visible fillable field (inputs that take
// text, passwords, radios (the last of each group), selects, text areas) is probed at its
// centre with the real probe; text fields are bound to a value, selects get their last option
// chosen first, radios are checked by the probe.
class CorpusRecorder {
public:
    CorpusRecorder(PageFixture& page, platform::EnginePageBridge& bridge)
        : m_page(page), m_bridge(bridge) {}

    QList<FieldRecord> record();
    // The script of the fields that can be played back.
    static QStringList script(const QList<FieldRecord>& fields);
    // What the field holds now, in the form of FieldRecord::expected.
    QString readBack(const FieldRecord& field) const;

private:
    PageFixture& m_page;
    platform::EnginePageBridge& m_bridge;
};

// The saved registration pages, read in place.
QString corpusDir();

} // namespace workbenchtests
