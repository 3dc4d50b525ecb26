// The page bridge's answers. The engine hands runJavaScript's result over as a QVariant of
// maps, lists, numbers, texts and booleans; JSON read into a QVariant has the same shapes, so
// the input is a JSON document or a plain JSON value, fed to every answer parser.

#include "fuzz/fuzz_check.h"
#include "lumarc/engine/page_bridge_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

using namespace platform::bridge_answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json = fuzz::bytesOf(data, size);
    QJsonParseError error{};
    QVariant answer = QJsonDocument::fromJson(json, &error).toVariant();
    if (error.error != QJsonParseError::NoError) {
        // A plain value ("text", 3, true, null) is no document; read it as an array's item.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + json + ']', &error);
        if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            answer = wrapped.array().first().toVariant();
    }

    const CallAnswer call = callAnswerOf(answer);
    fuzz::require(!call.pending || !call.pendingId.isEmpty(), "a pending answer names its id");
    pageElementOf(answer);
    fuzz::require(elementValueOf(answer).answered(), "what the page gave is an answer");
    const platform::ElementSearch search = elementSearchOf(answer);
    fuzz::require(search.answered(), "what the page gave is an answer");
    fuzz::require(!search.found() || !search->elements.isEmpty(), "a found search holds one");
    if (search.found()) {
        for (const platform::FoundElement& f : search->elements)
            fuzz::require(!f.handle.isEmpty(), "every element found has a handle");
    }
    const QList<platform::FormField> fields = formFieldsOf(answer);
    fuzz::require(fields.size() <= qsizetype(size), "no more fields than the answer holds");
    return 0;
}
