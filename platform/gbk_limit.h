#pragma once

#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

namespace platform {

// Refuses input whose GBK form would exceed a number of bytes (a Chinese character counts
// two), as the edit boxes of the original interface counted their limits.
class GbkByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    GbkByteLimitValidator(int maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    int maxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};

// Limits a line edit to `maxBytes` GBK bytes.
void limitGbkBytes(QLineEdit* edit, int maxBytes);
// Limits a line edit to a whole number of at most `maxDigits` digits.
void limitWholeNumber(QLineEdit* edit, int maxDigits);
// Limits a multi-line box to `maxBytes` GBK bytes: text past the limit is cut off as typed
// or pasted, never splitting a character.
void limitGbkBytes(QPlainTextEdit* edit, int maxBytes);

} // namespace platform
