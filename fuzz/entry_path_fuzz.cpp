// Names of update package entries. Input: one byte choosing how the name was stored (UTF-8
// flag set or not, as the zip reader decodes it), then the raw name.

#include "fuzz/fuzz_check.h"
#include "platform/gbk_codec.h"
#include "update/install_swap.h"
#include "upgrader/package_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray raw = fuzz::bytesOf(data + 1, size - 1);
    const QString name = (data[0] & 1) != 0 ? QString::fromUtf8(raw) : platform::gbk::decode(raw);

    const platform::Result<QStringList> path = upgrader::entryPath(name);
    if (!path) {
        fuzz::require(!path.reason().isEmpty(), "a refusal says why");
        return 0;
    }
    fuzz::require(!path->isEmpty(), "an accepted name has a level");
    fuzz::require(!name.startsWith(u'/') && !name.startsWith(u'\\'), "no absolute name");
    for (const QString& part : *path) {
        fuzz::require(!part.isEmpty(), "no empty level");
        fuzz::require(part != QLatin1String(".") && part != QLatin1String(".."),
                      "no . or .. level");
        fuzz::require(!part.contains(u':'), "no drive or stream prefix");
        fuzz::require(!part.contains(u'/') && !part.contains(u'\\'), "no separator in a level");
    }
    update::isKeptPath(*path);
    return 0;
}
