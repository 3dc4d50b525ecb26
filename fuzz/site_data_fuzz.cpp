// The web service's Getwebdata reply: record and field split, Base64 and GBK decoding of the
// scripts.

#include "fuzz/fuzz_check.h"
#include "lumarc/catalog/site_data.h"
#include "platform/gbk_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);

    for (const bool endMarked : {true, false}) {
        const catalog::SiteDataReply reply = catalog::parseSiteData(body, endMarked);
        fuzz::require(qsizetype(reply.sites.size()) + reply.leftOut <= body.count(';') + 1,
                      "at most one site per record");
        for (const catalog::DownloadedSite& record : reply.sites) {
            const catalog::Site& site = record.site;
            fuzz::require(record.scriptValid || site.script.isEmpty(),
                          "an invalid script is empty");
            fuzz::require(!site.name.isEmpty(), "every site has a name");
            fuzz::require(!site.name.contains(u'|') && !site.name.contains(u';'),
                          "a name holds no separator");
        }
    }

    // The codec on its own, as the reply's text and the scripts reach it.
    const QString text = platform::gbk::decode(body);
    const QByteArray again = platform::gbk::encode(text);
    if (platform::gbk::canEncode(text))
        fuzz::require(platform::gbk::decode(again) == text, "encodable text comes back");
    return 0;
}
