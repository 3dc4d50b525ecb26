#pragma once

#include <QByteArray>
#include <QString>

// The one place where text crosses between Unicode and the GBK code page.
namespace platform::gbk {

// Unicode -> GBK bytes. Characters that GBK cannot hold become '?'.
QByteArray encode(const QString& text);

// Whether GBK holds the text exactly: encoding and decoding again gives it back unchanged.
// encode() never fails, so text that must arrive intact (published site data) is checked here.
bool canEncode(const QString& text);

// GBK bytes -> Unicode. Invalid byte sequences become U+FFFD; never throws.
QString decode(const QByteArray& bytes);

// How many bytes the text takes in GBK (a Chinese character counts two).
int byteLength(const QString& text);

// The longest prefix of `text` whose GBK form fits in `maxBytes`, never splitting a character.
QString truncateToBytes(const QString& text, int maxBytes);

} // namespace platform::gbk
