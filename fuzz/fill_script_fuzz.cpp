// Fill scripts as stored and downloaded: the line split, each action line, the numbers that
// playback reads from a value; and formatting an action and reading it back.

#include "fuzz/fuzz_check.h"
#include "lumarc/script/fill_script.h"

namespace {

// The format has no escapes: these cannot be read back, and the recorder never writes them
// into a field it means to read again.
bool formatHolds(const QString& field) {
    return !field.contains(u'\'') && !field.contains(u' ') && !field.contains(u'=') &&
           !field.contains(QStringLiteral("/>"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);

    const QString script = QString::fromUtf8(input);
    const QStringList lines = workbench::splitFillScript(script);
    const QString joined = lines.join(QStringLiteral("\r\n"));
    fuzz::require(joined == script || joined + QStringLiteral("\r\n") == script,
                  "the lines give back the script");
    for (const QString& line : lines) {
        const workbench::FillAction action = workbench::parseFillAction(line);
        workbench::leadingNumber(action.value);
    }

    const QList<QByteArray> parts = fuzz::pieces(input, 3);
    const workbench::FillAction action{QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]),
                                       QString::fromUtf8(parts[2])};
    const QString line = workbench::formatFillAction(action.name, action.type, action.value);
    const workbench::FillAction back = workbench::parseFillAction(line);
    if (formatHolds(action.name) && formatHolds(action.type) && formatHolds(action.value))
        fuzz::require(back == action, "a formatted action reads back the same");
    fuzz::require(workbench::parseFillAction(workbench::formatDelayAction(action.value)).type ==
                          workbench::kTypeDelay ||
                      !formatHolds(action.value),
                  "a pause reads back as a pause");
    return 0;
}
