// The web service's Getwebdata reply: record and field split, Base64 and GBK decoding of the
// scripts.

#include "fuzz/fuzz_check.h"
#include "lumarc/catalog/site_data.h"
#include "platform/gbk_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);

    const std::vector<catalog::DownloadedSite> sites = catalog::parseSiteData(body);
    fuzz::require(qsizetype(sites.size()) <= body.count(';') + 1, "at most one site per record");
    for (const catalog::DownloadedSite& site : sites) {
        fuzz::require(site.scriptValid || site.script.isEmpty(), "an invalid script is empty");
        fuzz::require(!site.name.contains(u'|') && !site.name.contains(u';'),
                      "a name holds no separator");
    }

    // The codec on its own, as the reply's text and the scripts reach it.
    const QString text = platform::gbk::decode(body);
    const QByteArray again = platform::gbk::encode(text);
    if (platform::gbk::canEncode(text))
        fuzz::require(platform::gbk::decode(again) == text, "encodable text comes back");
    return 0;
}
