#include "platform/gbk_codec.h"

#include <QtGlobal>

#include <cerrno>
#include <iconv.h>

namespace platform::gbk {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor per direction and thread: descriptors carry shift state and must not be
// shared between threads, and opening one per call is needlessly slow for per-keystroke limits.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == kNoConverter)
            qWarning("iconv cannot convert %s to %s; non-ASCII text is replaced", from, to);
    }
    ~Converter() {
        if (m_cd != kNoConverter)
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != kNoConverter; }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

Converter& toGbk() {
    thread_local Converter converter("GBK", "UTF-8");
    return converter;
}

Converter& fromGbk() {
    thread_local Converter converter("UTF-8", "GBK");
    return converter;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte).
int utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

const char kReplacementUtf8[] = "\xEF\xBF\xBD"; // U+FFFD

enum class OnInvalid { QuestionMarkPerCharacter, ReplacementPerByte };

// Runs `input` through `cd`. An input unit that cannot be converted is replaced and skipped:
// a whole UTF-8 character when encoding, a single byte when decoding.
QByteArray convert(iconv_t cd, const QByteArray& input, OnInvalid onInvalid) {
    QByteArray out;
    out.reserve(input.size() + input.size() / 2 + 4);
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // fresh shift state

    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[1024];
    const auto replace = [&] {
        if (onInvalid == OnInvalid::QuestionMarkPerCharacter)
            out.append('?');
        else
            out.append(kReplacementUtf8, 3);
    };

    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &o, &oLeft);
        const int error = errno;
        out.append(buffer, o - buffer);
        if (result != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        if (error == EILSEQ) {
            replace();
            size_t skip = 1;
            if (onInvalid == OnInvalid::QuestionMarkPerCharacter)
                skip = static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in)));
            skip = qMin(skip, inLeft);
            in += skip;
            inLeft -= skip;
            continue;
        }
        // EINVAL: the input ends inside a character.
        replace();
        break;
    }

    char* o = buffer;
    size_t oLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, o - buffer);
    return out;
}

// GBK bytes of one code point; '?' when GBK has no such character.
int codePointBytes(const QString& text, qsizetype index, qsizetype units) {
    const char16_t first = text.at(index).unicode();
    if (units == 1 && first < 0x80)
        return 1;
    return static_cast<int>(encode(text.mid(index, units)).size());
}

} // namespace

QByteArray encode(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Converter& converter = toGbk();
    if (converter.valid())
        return convert(converter.get(), utf8, OnInvalid::QuestionMarkPerCharacter);

    QByteArray out;
    for (qsizetype i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8.at(i));
        out.append(lead < 0x80 ? static_cast<char>(lead) : '?');
        i += utf8SequenceLength(lead);
    }
    return out;
}

QString decode(const QByteArray& bytes) {
    Converter& converter = fromGbk();
    if (converter.valid())
        return QString::fromUtf8(convert(converter.get(), bytes, OnInvalid::ReplacementPerByte));

    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        out.append(static_cast<unsigned char>(c) < 0x80 ? QChar(QLatin1Char(c))
                                                        : QChar(QChar::ReplacementCharacter));
    return out;
}

bool canEncode(const QString& text) {
    return decode(encode(text)) == text;
}

int byteLength(const QString& text) {
    return static_cast<int>(encode(text).size());
}

QString truncateToBytes(const QString& text, int maxBytes) {
    if (maxBytes <= 0)
        return QString();
    qsizetype index = 0;
    int used = 0;
    while (index < text.size()) {
        // A surrogate pair is one character and is kept or dropped as a whole.
        const qsizetype units = (text.at(index).isHighSurrogate() && index + 1 < text.size() &&
                                 text.at(index + 1).isLowSurrogate())
                                    ? 2
                                    : 1;
        const int bytes = codePointBytes(text, index, units);
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        index += units;
    }
    return text.left(index);
}

} // namespace platform::gbk
