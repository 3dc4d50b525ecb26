// The update server's reply: field split, version numbers, and the comparison against an
// installed version as a fresh Config.ini gives it.

#include "fuzz/fuzz_check.h"
#include "platform/gbk_codec.h"
#include "update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);

    const QStringList fields = update::splitReply(body);
    const qsizetype zero = body.indexOf('\0');
    // The property expects the split to end at the first zero byte, so the text it is compared
    // with is cut there too before GBK decoding.
    const QString text = platform::gbk::decode(zero < 0 ? body : body.left(zero));
    const QString joined = fields.join(u'|');
    // A trailing separator may be dropped: "a|b|" can split to "a" and "b", whose join lacks the
    // last '|'.
    fuzz::require(joined == text || joined + u'|' == text, "the fields give back the reply");
    for (const QString& field : fields)
        update::versionNumber(field);

    const update::UpdateSettings settings{QStringLiteral("http://update.example/updata"),
                                          QStringLiteral("1.0"), QStringLiteral("token")};
    const update::UpdateCheckResult result = update::evaluateReply(settings, body);
    // A reply such as "a|b|2.0|c" has four fields, so it must yield info, with newVersion "2.0"
    // taken from the third field.
    fuzz::require(result.info.has_value() == (fields.size() >= 4), "info with four fields");
    fuzz::require(!result.newerOffered || result.info, "a newer version comes with its info");
    if (result.info) {
        fuzz::require(result.info->newVersion == fields[2], "version is field 3");
        // With the fixed installed version "1.0", a third field "2.0" must be offered only if
        // isPlainVersion accepts it, and "0.9" never.
        fuzz::require(result.newerOffered ==
                          (update::isPlainVersion(fields[2]) &&
                           update::versionNumber(fields[2]) > update::versionNumber(settings.ver)),
                      "newer means a plain version and a larger number");
    }
    return 0;
}
