#include "platform/gbk_limit.h"

#include "platform/gbk_codec.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <algorithm>
#include <optional>

namespace platform {
namespace {

// One edit seen as "the `removed` characters at `start` gave way to `inserted` characters".
struct Change {
    qsizetype start = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};

// The change that turned `before` into `after`. The caret (`cursor`, -1 when unknown) usually
// sits at the end of what was inserted, which settles where a repeated character went in.
Change changeBetween(const QString& before, const QString& after, qsizetype cursor) {
    const qsizetype b = before.size();
    const qsizetype a = after.size();
    qsizetype suffix = -1;
    if (cursor >= 0 && cursor <= a && a - cursor <= b &&
        QStringView(before).endsWith(QStringView(after).mid(cursor)))
        suffix = a - cursor;
    qsizetype prefix = 0;
    const qsizetype common = std::min(a, b) - std::max<qsizetype>(suffix, 0);
    while (prefix < common && before.at(prefix) == after.at(prefix))
        ++prefix;
    if (suffix < 0) {
        suffix = 0;
        while (suffix < std::min(a, b) - prefix &&
               before.at(b - 1 - suffix) == after.at(a - 1 - suffix))
            ++suffix;
    }
    // A surrogate pair is one character: never split it between kept and changed text.
    if (prefix > 0 && prefix < a && after.at(prefix).isLowSurrogate())
        --prefix;
    if (suffix > 0 && suffix < a && after.at(a - suffix).isLowSurrogate())
        --suffix;
    return {prefix, b - suffix - prefix, a - suffix - prefix};
}

struct Fitted {
    QString text;
    qsizetype cursor = 0;
};

// What the limit lets through of the edit from `before` to `after`: the edit itself, or the
// inserted text without refused characters and cut to the bytes left. Nothing when none of
// the inserted text may enter: the edit is refused as a whole. Deleting is always allowed,
// even in a text that the program set past the limit.
std::optional<Fitted> fitEdit(const QString& before, const QString& after, qsizetype cursor,
                              int maxBytes, const QString& refused) {
    const Change change = changeBetween(before, after, cursor);
    const QString inserted = after.mid(change.start, change.inserted);
    QString kept = inserted;
    kept.removeIf([&refused](QChar c) { return refused.contains(c); });
    const int budget = maxBytes - gbk::byteLength(before) +
                       gbk::byteLength(before.mid(change.start, change.removed));
    if (kept == inserted && (inserted.isEmpty() || gbk::byteLength(inserted) <= budget))
        return Fitted{after, cursor};

    const QString fits = gbk::truncateToBytes(kept, budget);
    if (fits.isEmpty())
        return std::nullopt;
    return Fitted{before.left(change.start) + fits + before.mid(change.start + change.removed),
                  change.start + fits.size()};
}

// A plain-text box has no validator. A typed key that does not fit is stopped before the box
// sees it, as in an edit box with a length limit (a typed character merges into the undo step
// of the typing before it, so it could not be taken back cleanly afterwards). Everything else
// that inserts text (paste, drop, input method) is an edit block of its own: it is checked
// after the fact and put right within that block, so that one undo takes back both.
class PlainTextLimit : public QObject {
public:
    PlainTextLimit(QPlainTextEdit* edit, int maxBytes, const QString& refused)
        : QObject(edit), m_edit(edit), m_maxBytes(maxBytes), m_refused(refused),
          m_accepted(edit->toPlainText()) {
        connect(edit, &QPlainTextEdit::textChanged, this, &PlainTextLimit::check);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_edit || event->type() != QEvent::KeyPress || m_edit->isReadOnly())
            return false;
        const QString typed = insertedBy(*static_cast<QKeyEvent*>(event));
        if (typed.isEmpty())
            return false;
        QTextCursor cursor = m_edit->textCursor();
        QString kept = typed;
        kept.removeIf([this](QChar c) { return m_refused.contains(c); });
        const int budget = m_maxBytes - gbk::byteLength(m_edit->toPlainText()) +
                           gbk::byteLength(cursor.selectedText());
        const QString fits = gbk::truncateToBytes(kept, budget);
        if (fits == typed)
            return false;
        if (!fits.isEmpty())
            cursor.insertText(fits);
        return true; // refused, or entered in part
    }

private:
    // The text a key would put into the box; empty for keys that insert nothing.
    QString insertedBy(const QKeyEvent& key) const {
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
            return QStringLiteral("\n");
        // Shortcuts (Ctrl+Z, Ctrl+V...) are the box's own business.
        if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return QString();
        if (key.key() == Qt::Key_Tab && m_edit->tabChangesFocus())
            return QString();
        const QString text = key.text();
        if (text.isEmpty() || !(text.front().isPrint() || text.front() == u'\t'))
            return QString();
        return text;
    }

    void check() {
        if (m_correcting)
            return;
        const QString now = m_edit->toPlainText();
        // Text set by the program (which starts a new undo history) is taken as it is: what
        // was stored is shown whole, never cut on the way in.
        if (!m_edit->document()->isUndoAvailable()) {
            m_accepted = now;
            return;
        }
        const int caret = m_edit->textCursor().position();
        const std::optional<Fitted> fitted = fitEdit(m_accepted, now, caret, m_maxBytes, m_refused);
        if (fitted && fitted->text == now) {
            m_accepted = now;
            return;
        }
        QString target;
        qsizetype anchor = 0;
        qsizetype position = 0;
        if (fitted) {
            target = fitted->text;
            anchor = position = fitted->cursor;
        } else {
            // Refused: the text as it was, with the caret (or selection) where it was.
            const Change change = changeBetween(m_accepted, now, caret);
            target = m_accepted;
            anchor = change.start;
            position = change.start + change.removed;
        }
        replace(now, target);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(static_cast<int>(anchor));
        cursor.setPosition(static_cast<int>(position), QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
        m_accepted = m_edit->toPlainText();
    }

    // Rewrites only the part of the document that differs, joined to the edit being put
    // right, so that one undo takes back both.
    void replace(const QString& now, const QString& target) {
        const Change change = changeBetween(now, target, -1);
        m_correcting = true;
        QTextCursor cursor(m_edit->document());
        cursor.joinPreviousEditBlock();
        cursor.setPosition(static_cast<int>(change.start));
        cursor.setPosition(static_cast<int>(change.start + change.removed),
                           QTextCursor::KeepAnchor);
        cursor.insertText(target.mid(change.start, change.inserted));
        cursor.endEditBlock();
        m_correcting = false;
    }

    QPlainTextEdit* m_edit;
    int m_maxBytes;
    QString m_refused;
    QString m_accepted;
    bool m_correcting = false;
};

} // namespace

GbkByteLimitValidator::GbkByteLimitValidator(int maxBytes, QLineEdit* edit, const QString& refused)
    : QValidator(edit), m_edit(edit), m_maxBytes(maxBytes), m_refused(refused),
      m_accepted(edit->text()) {
    // The line edit validates the changed text before it reports it, so this holds the
    // text that the change started from.
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_accepted = text; });
}

QValidator::State GbkByteLimitValidator::validate(QString& input, int& pos) const {
    // Text set by the program starts a new undo history and is taken as it is: what was
    // stored is shown whole, never cut on the way in.
    if (!m_edit->isUndoAvailable())
        return Acceptable;
    const std::optional<Fitted> fitted = fitEdit(m_accepted, input, pos, m_maxBytes, m_refused);
    if (!fitted)
        return Invalid; // the line edit restores the text and the caret
    input = fitted->text;
    pos = static_cast<int>(fitted->cursor);
    return Acceptable;
}

void limitGbkBytes(QLineEdit* edit, int maxBytes, const QString& refused) {
    edit->setValidator(new GbkByteLimitValidator(maxBytes, edit, refused));
}

void limitWholeNumber(QLineEdit* edit, int maxDigits) {
    const QRegularExpression digits(QStringLiteral("[0-9]{0,%1}").arg(maxDigits));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

void limitGbkBytes(QPlainTextEdit* edit, int maxBytes, const QString& refused) {
    new PlainTextLimit(edit, maxBytes, refused);
}

} // namespace platform
