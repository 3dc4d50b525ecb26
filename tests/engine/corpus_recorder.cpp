/*
 * Records, for each visible fillable field of a loaded page, the fill line a user would get by
 * pointing the probe at it, and whether that line leads back to the same element. record() lists
 * the fields with a page script, probes each one at its centre, and binds or chooses a value. It
 * then prepares the line and checks where the line's name resolves. script() keeps the resolving
 * lines, and readBack() reads an element's current state to compare with the expected value after
 * playback. Fields are addressed by their position in the document's input, select and textarea
 * list, so the page's elements must stay the same from record() to readBack().
 */
#include "corpus_recorder.h"

#include "await_answer.h"
#include "lumarc/script/action_editing.h"
#include "lumarc/script/element_kinds.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/engine/lookup_rules.h"
#include "lumarc/engine/probe_session.h"
#include "page_fixture.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace workbenchtests {
namespace {

// The page's fillable fields that a user can see, with the element list they index into.
const QString kFields = QStringLiteral(R"((() => {
  const all = [...document.querySelectorAll('input, select, textarea')];
  const text = ['text', 'password', 'email', 'tel', 'url', 'number', 'search'];
  const lastRadio = new Map();
  all.forEach((el, i) => { if (el.type === 'radio') lastRadio.set(el.name || ('#' + i), i); });
  return all.map((el, i) => ({i, tag: el.tagName, type: el.type})).filter(({i, tag, type}) => {
    const el = all[i];
    if (tag === 'INPUT' && !text.includes(type) && type !== 'radio') return false;
    if (type === 'radio' && lastRadio.get(el.name || ('#' + i)) !== i) return false;
    const r = el.getBoundingClientRect();
    const style = getComputedStyle(el);
    return r.width > 0 && r.height > 0 && style.visibility !== 'hidden';
  });
})())");

// Uses the same query as kFields, so an index stays valid only while the document's element list
// is unchanged.
QString element(int index) {
    return QStringLiteral("document.querySelectorAll('input, select, textarea')[%1]").arg(index);
}

} // namespace

// The LUMARC_CORPUS_DIR variable wins when it is set; otherwise the path beside the checkout is
// used, with its ".." resolved.
QString corpusDir() {
    // The corpus sits beside the checkout, in ../shared/corpus/forms.
    const QString beside =
        QDir(testsupport::sourceDir()).filePath(QStringLiteral("../shared/corpus/forms"));
    return qEnvironmentVariable("LUMARC_CORPUS_DIR", QDir::cleanPath(beside));
}

QList<FieldRecord> CorpusRecorder::record() {
    QList<FieldRecord> fields;
    // kFields yields only visible text-like inputs, selects and textareas, plus the last radio of
    // each group, as indices into the full element list.
    for (const QVariant& v : m_page.eval(kFields).toList()) {
        const QVariantMap m = v.toMap();
        FieldRecord f;
        f.index = m.value(QStringLiteral("i")).toInt();
        f.tagName = m.value(QStringLiteral("tag")).toString();
        f.type = m.value(QStringLiteral("type")).toString();
        fields << f;
    }

    // Each field's box text comes from the probe's latest boxTextChanged, kept in box.
    workbench::ProbeSession probe(m_bridge);
    QString box;
    QObject::connect(&probe, &workbench::ProbeSession::boxTextChanged,
                     [&box](const QString& text) { box = text; });
    // The probe works asynchronously; after 5 s without settling this only warns, and recording
    // goes on with whatever state the probe has.
    const auto settle = [&probe] {
        if (!QTest::qWaitFor([&probe] { return !probe.isBusy(); }, 5000))
            qWarning("the probe did not settle");
    };

    for (FieldRecord& f : fields) {
        const QString el = element(f.index);
        // The user picks an option before probing a select: the last one.
        if (f.tagName == QLatin1String("SELECT"))
            m_page.eval(el + QStringLiteral(".selectedIndex = %1.options.length - 1").arg(el));
        // Scrolls the field to the middle of the view, takes its centre, and checks that a hit
        // test at that point finds the field itself.
        const QVariantList xy =
            m_page
                .eval(QStringLiteral("(() => { const el = %1; el.scrollIntoView({block: 'center'});"
                                     " const r = el.getBoundingClientRect();"
                                     " const x = r.left + r.width / 2, y = r.top + r.height / 2;"
                                     " return [x, y, document.elementFromPoint(x, y) === el]; })()")
                          .arg(el))
                .toList();
        if (xy.size() != 3 || !xy[2].toBool())
            continue; // covered by another element: no user can point at it either
        // Cleared so the text from the previous field cannot carry over into this one.
        box.clear();
        probe.begin();
        probe.track({xy[0].toDouble(), xy[1].toDouble()});
        settle();
        probe.end();
        settle();
        // Unnamed fields and kinds that cannot be recorded keep probed false and get no line.
        if (probe.name().isEmpty() || !workbench::isRecordableKind(probe.kind()))
            continue;
        f.probed = true;

        const QString kind = probe.kind();
        QString value;
        if (kind == workbench::kTypeText || kind == workbench::kTypePassword ||
            kind == workbench::kTypeTextarea) {
            // A number input gets 1000 plus its index, so index 7 types and expects "1007", with
            // no placeholder in front.
            if (f.type == QLatin1String("number")) {
                value = QString::number(1000 + f.index);
                f.expected = value;
            } else {
                // Bound the way the binding menu binds: the placeholder is appended.
                box = workbench::bindProfileField(kind, probe.name(), box,
                                                  QStringLiteral("【公司名称】"))
                          .boxText;
                // The value follows the 【公司名称】 placeholder, and the expectation assumes that
                // placeholder plays back as 华达, so index 7 expects "华达v7".
                value = QStringLiteral("v%1").arg(f.index);
                f.expected = QStringLiteral("华达") + value;
            }
        } else if (kind == workbench::kTypeSelect) {
            // The expected value is the leading number after the first '=' of the box text, which
            // readBack() compares with selectedIndex. With no '=', indexOf gives -1 and the whole
            // text is read.
            f.expected = QString::number(
                workbench::leadingNumber(box.mid(box.indexOf(QLatin1Char('=')) + 1)));
        } else {
            // Other kinds expect "checked", the text readBack() returns for a checked radio.
            f.expected = QStringLiteral("checked");
        }
        // An empty line leaves resolves false, so script() never includes this field.
        f.line = workbench::prepareAction(box + value, kind).line;
        if (f.line.isEmpty())
            continue;

        // The script names fields, not elements: it plays back only where the name leads back
        // to this field.
        const workbench::FillAction action = workbench::parseFillAction(f.line);
        if (kind == workbench::kTypeSelect) {
            // Encoding the name as a JSON array gives a quoted literal that the page script can
            // read back with [0].
            const QString key = QString::fromUtf8(
                QJsonDocument(QJsonArray{action.name}).toJson(QJsonDocument::Compact));
            // The page picks the only element with that name, or else the element with that id,
            // and the field resolves only if that element is the probed one.
            f.resolves = m_page
                             .eval(QStringLiteral("(() => { const key = %1[0];"
                                                  " const n = document.getElementsByName(key);"
                                                  " return (n.length === 1 ? n[0] :"
                                                  " document.getElementById(key)) === %2; })()")
                                       .arg(key, el))
                             .toBool();
        } else {
            // Other kinds are looked up through the bridge with up to 10 s to answer, and the
            // field resolves only if the first element found is the one the probe pointed at.
            const platform::ElementSearch search = awaitAnswer<platform::ElementSearch>(
                [&](auto done) { m_bridge.findElement(*workbench::elementQueryFor(action), done); },
                10000);
            f.resolves = search.found() && search->elements[0].handle == probe.handle();
        }
    }
    return fields;
}

// Keeps the lines of resolving fields in record order.
QStringList CorpusRecorder::script(const QList<FieldRecord>& fields) {
    QStringList lines;
    for (const FieldRecord& f : fields) {
        if (f.resolves)
            lines << f.line;
    }
    return lines;
}

// A select reads back its selectedIndex as text, a radio reads back "checked" or empty, and
// anything else reads back its value.
QString CorpusRecorder::readBack(const FieldRecord& field) const {
    const QString el = element(field.index);
    if (field.tagName == QLatin1String("SELECT"))
        return m_page.eval(el + QStringLiteral(".selectedIndex")).toString();
    if (field.type == QLatin1String("radio"))
        return m_page.eval(el + QStringLiteral(".checked")).toBool() ? QStringLiteral("checked")
                                                                     : QString();
    return m_page.eval(el + QStringLiteral(".value")).toString();
}

} // namespace workbenchtests
