#pragma once

#include <QString>
#include <QStringList>

namespace workbench {

// One line of a fill script: which element, what kind of action, what to put in.
struct FillAction {
    QString name;
    QString type;
    QString value;

    bool operator==(const FillAction&) const = default;
};

// The action types; any other type is passed over at playback. "checkbox" (value "checked")
// is ours: readers following the original rules pass over it as an unknown type.
inline const QString kTypeText = QStringLiteral("text");
inline const QString kTypePassword = QStringLiteral("password");
inline const QString kTypeTextarea = QStringLiteral("TEXTAREA");
inline const QString kTypeSelect = QStringLiteral("SELECT");
inline const QString kTypeRadio = QStringLiteral("radio");
inline const QString kTypeDelay = QStringLiteral("delay");
inline const QString kTypeCheckbox = QStringLiteral("checkbox");
inline const QString kCheckedValue = QStringLiteral("checked");

// <name='…' type='…' value='…'/>. The three texts go in as they are: the format has no
// escapes, so an apostrophe, a space or "/>" in a field cannot be read back.
QString formatFillAction(const QString& name, const QString& type, const QString& value);
// A pause of `seconds` (the text as typed).
QString formatDelayAction(const QString& seconds);

// Reads a line back. Missing markers or apostrophes give empty fields; nothing is repaired.
FillAction parseFillAction(const QString& line);

// Whether an action with this element name and value can be written as a line and read back
// as it was: neither may hold an apostrophe, a space, "=" or "/>", and the name no quote.
bool canCarry(const QString& name, const QString& value);
// Whether a line reads back as what it says: it is exactly the line of the fields it gives
// (blanks around it aside). An empty line holds no action and counts as readable.
bool isReadableLine(const QString& line);

// The stored text: each non-empty line followed by CR LF.
QString joinFillScript(const QStringList& lines);
// The lines of a stored text; empty lines in the middle stay, a final CR LF is optional.
QStringList splitFillScript(const QString& text);

// The whole number at the start of a text ("3,北京" → 3, "x" → 0), as playback reads
// a select's index and a pause's seconds.
int leadingNumber(const QString& text);

} // namespace workbench
