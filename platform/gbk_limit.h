#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

namespace platform {

// Keeps a line edit within a number of GBK bytes (a Chinese character counts two) and,
// optionally, free of some characters, the way an edit box with a length limit behaves: a
// keystroke that does not fit is refused (text and caret stay as they were); a paste or drop
// enters as much of itself as fits, cut at a character boundary, with the refused characters
// left out. Text set by the program is not checked.
class GbkByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    GbkByteLimitValidator(int maxBytes, QLineEdit* edit, const QString& refused = QString());
    State validate(QString& input, int& pos) const override;
    int maxBytes() const { return m_maxBytes; }
    const QString& refusedCharacters() const { return m_refused; }

private:
    QLineEdit* m_edit;
    int m_maxBytes;
    QString m_refused;
    QString m_accepted; // the edit's text before the change being validated
};

// Limits a line edit to `maxBytes` GBK bytes; the characters of `refused` never enter
// (typed, pasted or dropped).
void limitGbkBytes(QLineEdit* edit, int maxBytes, const QString& refused = QString());
// Limits a line edit to a whole number of at most `maxDigits` digits.
void limitWholeNumber(QLineEdit* edit, int maxDigits);
// The same limits for a multi-line box; a line break counts one byte, as in the text that is
// stored. Text set by the program (setPlainText) is not checked either.
void limitGbkBytes(QPlainTextEdit* edit, int maxBytes, const QString& refused = QString());

} // namespace platform
