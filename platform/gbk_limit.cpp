#include "platform/gbk_limit.h"

#include "platform/gbk_codec.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>

namespace platform {

GbkByteLimitValidator::GbkByteLimitValidator(int maxBytes, QObject* parent)
    : QValidator(parent), m_maxBytes(maxBytes) {}

QValidator::State GbkByteLimitValidator::validate(QString& input, int&) const {
    return gbk::byteLength(input) <= m_maxBytes ? Acceptable : Invalid;
}

void GbkByteLimitValidator::fixup(QString& input) const {
    input = gbk::truncateToBytes(input, m_maxBytes);
}

void limitGbkBytes(QLineEdit* edit, int maxBytes) {
    edit->setValidator(new GbkByteLimitValidator(maxBytes, edit));
}

void limitWholeNumber(QLineEdit* edit, int maxDigits) {
    const QRegularExpression digits(QStringLiteral("[0-9]{0,%1}").arg(maxDigits));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

void limitGbkBytes(QPlainTextEdit* edit, int maxBytes) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes] {
        const QString text = edit->toPlainText();
        if (gbk::byteLength(text) <= maxBytes)
            return;
        const QString cut = gbk::truncateToBytes(text, maxBytes);
        const QSignalBlocker block(edit);
        edit->setPlainText(cut);
        edit->moveCursor(QTextCursor::End);
    });
}

} // namespace platform
