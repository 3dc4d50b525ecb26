/*
 * Checks platform::limitGbkBytes on a QLineEdit and on a QPlainTextEdit by feeding each of them
 * real key presses, input-method commits and clipboard pastes, then comparing the resulting text,
 * caret and selection. Box builds one limited editor in its own window and reads values back from
 * whichever editor it made. typeText turns a string into keystrokes and commits non-ASCII
 * characters through an input-method event. Byte counts follow GBK, where an ASCII character takes
 * one byte and a Chinese character takes two. The rows show what the limit lets through and where
 * a paste is cut, and that refused input leaves the selection and the undo history untouched.
 */
#include "platform/gbk_limit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using platform::limitGbkBytes;

namespace {

// One limited box of either kind, driven through real key events.
class Box {
public:
    // Builds one editor, a QPlainTextEdit when multiLine is set and a QLineEdit otherwise, as a
    // child of m_window so it goes away with the Box; the limit is attached before any text is
    // set.
    Box(bool multiLine, int maxBytes, const QString& refused) {
        if (multiLine) {
            m_plain = new QPlainTextEdit(&m_window);
            limitGbkBytes(m_plain, maxBytes, refused);
        } else {
            m_line = new QLineEdit(&m_window);
            limitGbkBytes(m_line, maxBytes, refused);
        }
        m_window.show();
        // The window is shown and the editor focused before any key arrives, as it would be for a
        // user.
        widget()->setFocus();
    }

    QWidget* widget() const {
        // Only one of the two pointers is ever set, so the non-null one is the editor.
        return m_plain ? static_cast<QWidget*>(m_plain) : static_cast<QWidget*>(m_line);
    }

    // Text set by the program, then the caret at `caret` with `selected` characters after
    // it selected.
    void start(const QString& text, int caret, int selected) {
        // A line edit takes a start and a length for its selection and needs a separate call when
        // nothing is selected.
        if (m_line) {
            m_line->setText(text);
            if (selected > 0)
                m_line->setSelection(caret, selected);
            else
                m_line->setCursorPosition(caret);
            return;
        }
        m_plain->setPlainText(text);
        QTextCursor cursor = m_plain->textCursor();
        // The anchor goes to caret and the position to caret + selected; with selected 0 the two
        // calls leave a plain caret and no selection.
        cursor.setPosition(caret);
        cursor.setPosition(caret + selected, QTextCursor::KeepAnchor);
        m_plain->setTextCursor(cursor);
    }

    QString text() const { return m_line ? m_line->text() : m_plain->toPlainText(); }
    int caret() const {
        return m_line ? m_line->cursorPosition() : m_plain->textCursor().position();
    }
    QString selectedText() const {
        return m_line ? m_line->selectedText() : m_plain->textCursor().selectedText();
    }

private:
    // Parent of the editor, which Qt deletes along with it when the Box ends.
    QWidget m_window;
    // Only one of m_line and m_plain is non-null; text, caret and selectedText pick the editor by
    // which one is set.
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
};

// Types `text` key by key; Chinese arrives as an input method commits it.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // ASCII characters, a backspace among them, go through QTest::keyClick, which takes a
        // single char; anything else is committed as an input-method string, one character per
        // event.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

} // namespace

// Each slot with a _data partner runs once for every row of that table.
class GbkLimitTest : public QObject {
    Q_OBJECT
private slots:
    void keystrokesAndPastes_data();
    void keystrokesAndPastes();
    void refusedReplacementKeepsTheSelection_data();
    void refusedReplacementKeepsTheSelection();
    void undoAfterRefusedInput();
};

void GbkLimitTest::keystrokesAndPastes_data() {
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed");  // keys typed one by one
    QTest::addColumn<QString>("pasted"); // then this text pasted with the paste shortcut
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");

    // An empty string in the typed or pasted column skips that step.
    const QString none;
    const QString a1500(1500, u'a');
    // Each row runs on a line edit and on a multi-line box.
    for (const bool multi : {false, true}) {
        const char* kind = multi ? "multi-line" : "line";
        // Names each row after the editor kind and puts multiLine first, returning the row so the
        // remaining columns can be streamed on.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", kind, name) << multi;
        };
        // 1500 'a' fill a 1500-byte limit exactly, so X, Y and Z are each refused and the caret
        // stays at 0.
        row("full box refuses keys, caret stays")
            << 1500 << none << a1500 << 0 << 0 << QStringLiteral("XYZ") << none << a1500 << 0;
        // With 3 of 5 bytes used, X and Y fill the box at the caret and Z is refused: "aXYbc",
        // caret 1 + 2 = 3.
        row("typing fills up to the limit")
            << 5 << none << QStringLiteral("abc") << 1 << 0 << QStringLiteral("XYZ") << none
            << QStringLiteral("aXYbc") << 3;
        // 4 of 5 bytes are used and 中 needs 2, so it is refused and the caret stays at 2.
        row("two-byte character refused with one byte left")
            << 5 << none << QStringLiteral("abcd") << 2 << 0 << QStringLiteral("中") << none
            << QStringLiteral("abcd") << 2;
        // 6 of 10 bytes used leaves 4, room for two of the three two-byte characters: "abc中文def",
        // caret 3 + 2 = 5.
        row("paste cut to what fits, at a character boundary")
            << 10 << none << QStringLiteral("abcdef") << 3 << 0 << none << QStringLiteral("中文字")
            << QStringLiteral("abc中文def") << 5;
        // Replacing "bcd" leaves "aef" at 3 of 6 bytes, so only one two-byte character fits:
        // "a中ef", caret 2.
        row("paste over a selection counts the freed bytes")
            << 6 << none << QStringLiteral("abcdef") << 1 << 3 << none << QStringLiteral("中文字")
            << QStringLiteral("a中ef") << 2;
        // "abcd" already fills the 4 bytes, so no part of "xy" fits.
        row("paste that does not fit at all changes nothing")
            << 4 << none << QStringLiteral("abcd") << 2 << 0 << none << QStringLiteral("xy")
            << QStringLiteral("abcd") << 2;
        row("refused character typed")
            << 20 << QStringLiteral("|") << QStringLiteral("ab") << 1 << 0 << QStringLiteral("|")
            << none << QStringLiteral("ab") << 1;
        // Both '|' are dropped and "cd" is inserted at 2, leaving the caret at 4.
        row("refused characters left out of a paste")
            << 20 << QStringLiteral("|") << QStringLiteral("ab") << 2 << 0 << none
            << QStringLiteral("c|d|") << QStringLiteral("abcd") << 4;
        // The program put 6 bytes into a 4-byte box; a backspace still removes one, leaving 5.
        row("text set past the limit can still be shortened")
            << 4 << none << QStringLiteral("abcdef") << 6 << 0 << QStringLiteral("\b") << none
            << QStringLiteral("abcde") << 5;
    }
    // Only for the multi-line box: ab, newline, cd and newline take 6 of 10 bytes, so 中文 fits and
    // 字 does not; the caret counts 8 characters.
    QTest::newRow("multi-line: pasted lines cut at the limit")
        << true << 10 << none << QString() << 0 << 0 << none << QStringLiteral("ab\ncd\n中文字")
        << QStringLiteral("ab\ncd\n中文") << 8;
}

void GbkLimitTest::keystrokesAndPastes() {
    QFETCH(bool, multiLine);
    QFETCH(int, maxBytes);
    QFETCH(QString, refused);
    QFETCH(QString, initial);
    QFETCH(int, caret);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);

    Box box(multiLine, maxBytes, refused);
    box.start(initial, caret, selected);
    if (!typed.isEmpty())
        typeText(box.widget(), typed);
    if (!pasted.isEmpty()) {
        // Each paste sets the clipboard text just before the paste shortcut is sent.
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(box.widget(), QKeySequence::Paste);
    }
    QCOMPARE(box.text(), expected);
    QCOMPARE(box.caret(), expectedCaret);
}

void GbkLimitTest::refusedReplacementKeepsTheSelection_data() {
    QTest::addColumn<bool>("multiLine");
    QTest::newRow("line") << false;
    QTest::newRow("multi-line") << true;
}

// A one-byte selection cannot make room for a two-byte character: the keystroke is refused
// and the selection is still there to be typed over.
void GbkLimitTest::refusedReplacementKeepsTheSelection() {
    QFETCH(bool, multiLine);
    // Limit 4 with "abcd" and "b" selected: replacing b frees 1 byte, giving 3 + 2 = 5 bytes, more
    // than 4.
    Box box(multiLine, 4, QString());
    box.start(QStringLiteral("abcd"), 1, 1);
    typeText(box.widget(), QStringLiteral("中"));
    QCOMPARE(box.text(), QStringLiteral("abcd"));
    QCOMPARE(box.selectedText(), QStringLiteral("b"));
    // The selection survived the refusal, so x replaces b.
    typeText(box.widget(), QStringLiteral("x"));
    QCOMPARE(box.text(), QStringLiteral("axcd"));
}

// Undo takes back the last real edit: a refused keystroke left nothing to undo, and a paste
// that was cut short goes back as a whole.
void GbkLimitTest::undoAfterRefusedInput() {
    Box box(true, 4, QString());
    box.start(QStringLiteral("ab"), 2, 0);
    // c and d fill the 4 bytes and X is refused; the test expects one undo to take back both typed
    // characters.
    typeText(box.widget(), QStringLiteral("cdX"));
    QCOMPARE(box.text(), QStringLiteral("abcd"));
    QTest::keySequence(box.widget(), QKeySequence::Undo);
    QCOMPARE(box.text(), QStringLiteral("ab"));

    QApplication::clipboard()->setText(QStringLiteral("中文"));
    // With "ab" at 2 of 4 bytes, only 中 of the pasted 中文 fits.
    QTest::keySequence(box.widget(), QKeySequence::Paste);
    QCOMPARE(box.text(), QStringLiteral("ab中"));
    QTest::keySequence(box.widget(), QKeySequence::Undo);
    QCOMPARE(box.text(), QStringLiteral("ab"));
    QTest::keySequence(box.widget(), QKeySequence::Redo);
    QCOMPARE(box.text(), QStringLiteral("ab中"));
}

// QTEST_MAIN supplies main and creates the QApplication that the widgets need.
QTEST_MAIN(GbkLimitTest)
#include "test_gbk_limit.moc"
