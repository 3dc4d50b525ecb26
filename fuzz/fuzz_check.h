#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the harnesses: a property that fails ends the run the way a crash does, so that the
// fuzzer keeps the input and the corpus replay fails.
namespace fuzz {

inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at its first `count - 1` zero bytes into `count` pieces (the last one keeps the
// rest, zero bytes included); missing pieces are empty.
inline QList<QByteArray> pieces(const QByteArray& input, int count) {
    QList<QByteArray> out;
    qsizetype start = 0;
    while (out.size() < count - 1) {
        const qsizetype zero = input.indexOf('\0', start);
        if (zero < 0)
            break;
        out.append(input.mid(start, zero - start));
        start = zero + 1;
    }
    out.append(input.mid(start));
    while (out.size() < count)
        out.append(QByteArray());
    return out;
}

} // namespace fuzz
