/*
 * Qt Test suite for the action-editing helpers. It checks how a probed element's tag and type
 * become a kind, a label and a recordable flag, and how a name=value box text becomes a script
 * line or a refusal message. It also checks how a profile placeholder is bound into the box, what
 * the binding menu holds, and how ActionRows inserts and removes rows around its cursor. Each
 * data-driven slot pairs an x_data table with a slot x that fetches one row and compares results,
 * and runActionEditingTests hands the object to QTest::qExec.
 */
#include "lumarc/script/action_editing.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/script/element_kinds.h"
#include "tests/workbench/workbench_core_tests.h"

#include <QSignalSpy>
#include <QTest>

using namespace workbench;

namespace {

// Expected from prepareAction whenever the box text yields no name together with a value: an empty
// box, a text without "=", or nothing after the "=".
const QString kUnsupported = QStringLiteral("无法插入动作，不支持此动作！");
// Expected from bindProfileField when a text kind has no element name, or when no kind was probed
// at all; in both cases the box text is left as it was.
const QString kNoElement = QStringLiteral("当前元素为空，无法识别，置动作失败！");

// Rows L1 .. Ln with the cursor on a row (0: none).
void fill(ActionRows& rows, int n, int cursor) {
    // With n = 0 the list stays empty, so replaceAll gets no rows and the cursor can only end at
    // 0.
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("L%1").arg(i);
    rows.replaceAll(lines);
    // The cursor is set after replaceAll because loading rows resets it to 0 (see
    // loadingRemovesTheCursor); the other order would always leave no cursor.
    rows.setCursor(cursor);
}

} // namespace

// QTest runs each private slot as a test function, and a slot named x_data supplies the rows for
// slot x.
class ActionEditingTest : public QObject {
    Q_OBJECT
private slots:
    // INPUT types email, tel and number fold into the kind "text", while other INPUT types keep
    // their type as the kind. SELECT and TEXTAREA take the tag as their kind with an empty type.
    // Only submit, image and file are expected to be unrecordable, and file alone has an empty
    // label.
    void kinds_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("recordable");
        QTest::newRow("text") << "INPUT"
                              << "text"
                              << "text"
                              << "文本框" << true;
        QTest::newRow("email as text") << "INPUT"
                                       << "email"
                                       << "text"
                                       << "文本框" << true;
        QTest::newRow("tel as text") << "INPUT"
                                     << "tel"
                                     << "text"
                                     << "文本框" << true;
        QTest::newRow("number as text") << "INPUT"
                                        << "number"
                                        << "text"
                                        << "文本框" << true;
        QTest::newRow("password") << "INPUT"
                                  << "password"
                                  << "password"
                                  << "密码框" << true;
        QTest::newRow("radio") << "INPUT"
                               << "radio"
                               << "radio"
                               << "单选框" << true;
        QTest::newRow("checkbox") << "INPUT"
                                  << "checkbox"
                                  << "checkbox"
                                  << "复选框" << true;
        QTest::newRow("submit") << "INPUT"
                                << "submit"
                                << "submit"
                                << "提交按钮" << false;
        QTest::newRow("image") << "INPUT"
                               << "image"
                               << "image"
                               << "图片" << false;
        QTest::newRow("file") << "INPUT"
                              << "file"
                              << "file"
                              << "" << false;
        QTest::newRow("select") << "SELECT"
                                << ""
                                << "SELECT"
                                << "列表框" << true;
        QTest::newRow("textarea") << "TEXTAREA"
                                  << ""
                                  << "TEXTAREA"
                                  << "多行文本框" << true;
    }
    void kinds() {
        QFETCH(QString, tag);
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(bool, recordable);
        // Label and recordable flag are checked against the expected kind rather than
        // elementKind's result, so a wrong kind fails only this first comparison.
        QCOMPARE(elementKind(tag, type), kind);
        QCOMPARE(kindLabel(kind), label);
        QCOMPARE(isRecordableKind(kind), recordable);
    }

    // A success gives a line and an empty message, and a refusal gives a message and no line. Some
    // rows ("two =", "no name", submit, nothing probed) expect neither, so prepareAction can also
    // decline without a message.
    void insertAction_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("bound text") << "user=【用户名】"
                                    << "text"
                                    << "<name='user' type='text' value='【用户名】'/>"
                                    << "";
        // Spaces in the value, even a trailing one, are removed rather than refused: "abc def "
        // gives 'abcdef'.
        QTest::newRow("spaces removed") << "user=abc def "
                                        << "text"
                                        << "<name='user' type='text' value='abcdef'/>"
                                        << "";
        QTest::newRow("select") << "province=3,北京"
                                << "SELECT"
                                << "<name='province' type='SELECT' value='3,北京'/>"
                                << "";
        QTest::newRow("radio") << "sex=1"
                               << "radio"
                               << "<name='sex' type='radio' value='1'/>"
                               << "";
        QTest::newRow("textarea") << "memo=x"
                                  << "TEXTAREA"
                                  << "<name='memo' type='TEXTAREA' value='x'/>"
                                  << "";
        QTest::newRow("name only") << "user="
                                   << "text"
                                   << "" << kUnsupported;
        QTest::newRow("no =") << "user"
                              << "text"
                              << "" << kUnsupported;
        QTest::newRow("empty box") << ""
                                   << "text"
                                   << "" << kUnsupported;
        // A space in the name is refused with its own message, unlike a space in the value, which
        // is dropped.
        QTest::newRow("name with a space") << "first name=【真实姓名】"
                                           << "text"
                                           << ""
                                           << "无法插入动作：元素名称含空格、引号或 />";
        QTest::newRow("value with an apostrophe") << "n=O'Brien"
                                                  << "text"
                                                  << ""
                                                  << "无法插入动作：值中不能有 ' 或 />";
        QTest::newRow("two =") << "user=a=b"
                               << "text"
                               << ""
                               << "";
        QTest::newRow("no name") << "=abc"
                                 << "text"
                                 << ""
                                 << "";
        QTest::newRow("check box, ticked")
            << "agree=checked"
            << "checkbox"
            << "<name='agree' type='checkbox' value='checked'/>"
            << "";
        // For a checkbox only the value "checked" is accepted; "1" gets the checkbox message
        // rather than kUnsupported.
        QTest::newRow("check box, another value") << "agree=1"
                                                  << "checkbox"
                                                  << ""
                                                  << "无法插入动作：复选框的值只能是 checked";
        QTest::newRow("submit") << "go=1"
                                << "submit"
                                << ""
                                << "";
        QTest::newRow("nothing probed") << "user=abc"
                                        << ""
                                        << ""
                                        << "";
    }
    void insertAction() {
        QFETCH(QString, box);
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QFETCH(QString, message);
        // Comparing both fields of PreparedAction proves a success carries no message and a
        // refusal carries no line.
        const PreparedAction prepared = prepareAction(box, kind);
        QCOMPARE(prepared.line, line);
        QCOMPARE(prepared.message, message);
    }

    // For a text kind with a name, the placeholder is appended to the box and changed is set.
    // SELECT, radio and button leave the box alone with no message. Only an empty name on a text
    // kind, or an empty kind, gives kNoElement.
    void bind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << "text"
                              << "user"
                              << "user=" << true << "user=【用户名】"
                              << "";
        // Binding does not deduplicate: a box already holding the placeholder gets it a second
        // time.
        QTest::newRow("appends") << "text"
                                 << "user"
                                 << "user=【用户名】" << true << "user=【用户名】【用户名】"
                                 << "";
        QTest::newRow("select untouched") << "SELECT"
                                          << "p"
                                          << "p=3,北京" << false << "p=3,北京"
                                          << "";
        // An empty name is not an error for SELECT, whereas the same empty name on a text kind
        // ("no name") yields kNoElement.
        QTest::newRow("select without name") << "SELECT"
                                             << ""
                                             << "" << false << ""
                                             << "";
        QTest::newRow("no name") << "text"
                                 << ""
                                 << "x" << false << "x" << kNoElement;
        QTest::newRow("nothing probed") << ""
                                        << ""
                                        << "" << false << "" << kNoElement;
        QTest::newRow("radio") << "radio"
                               << "sex"
                               << "sex=1" << false << "sex=1"
                               << "";
        QTest::newRow("button") << "button"
                                << "b"
                                << "" << false << ""
                                << "";
    }
    void bind() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(bool, changed);
        QFETCH(QString, result);
        QFETCH(QString, message);
        // Every row binds the same placeholder, so each expected result can be read as the box
        // text plus 【用户名】.
        const BoundField bound = bindProfileField(kind, name, box, QStringLiteral("【用户名】"));
        QCOMPARE(bound.changed, changed);
        QCOMPARE(bound.boxText, result);
        QCOMPARE(bound.message, message);
    }

    // Sixteen field items under their headings, in menu order, then the English group of its
    // own after a separator.
    void bindingMenuHoldsTheSixteenFields() {
        // Menu entries with sub-items contribute those items and entries without contribute their
        // caption, so field captions and empty-caption separators end up in one flat list; the
        // English group is held apart.
        QStringList items;
        QStringList english;
        for (const BindingMenuEntry& e : bindingMenu()) {
            if (e.caption == QStringLiteral("【=英文资料=】"))
                english = e.items;
            else
                items << (e.items.isEmpty() ? QStringList{e.caption} : e.items);
        }
        // The last text gathered before the English group is an empty separator; takeLast checks
        // it and drops it so the count below covers fields only.
        QCOMPARE(items.takeLast(), QString()); // the separator before the English group
        // Any other separators inside the list are removed too, leaving exactly the field texts.
        items.removeAll(QString());
        QCOMPARE(items.size(), 16);
        QCOMPARE(items.first(), QStringLiteral("【用户名】"));
        QVERIFY(items.contains(QStringLiteral("【分机号吗】")));
        // 【分机号吗】 is offered and 【座机电话】 is not, the same spellings the placeholder tests treat as a
        // field and as no field.
        QVERIFY(!items.contains(QStringLiteral("【座机电话】")));
        QCOMPARE(bindingMenu().back().caption, QStringLiteral("【=英文资料=】"));
        QCOMPARE(english.size(), 12);
        QVERIFY(english.contains(QStringLiteral("【国际区号】")));
    }

    // The cursor is a 1-based row number with 0 meaning none. Insertion goes at the cursor row and
    // pushes that row down, and the cursor number stays put, so it now points at the new row.
    // Without a cursor the new row is appended and the cursor stays 0.
    void insertRows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("cursor on row 2 of 4")
            << 4 << 2 << QStringList{"L1", "N", "L2", "L3", "L4"} << 2;
        QTest::newRow("no cursor appends")
            << 4 << 0 << QStringList{"L1", "L2", "L3", "L4", "N"} << 0;
        QTest::newRow("empty list") << 0 << 0 << QStringList{"N"} << 0;
    }
    void insertRows() {
        QFETCH(int, count);
        QFETCH(int, cursor);
        QFETCH(QStringList, after);
        QFETCH(int, cursorAfter);
        ActionRows rows;
        fill(rows, count, cursor);
        rows.insertAtCursor(QStringLiteral("N"));
        QCOMPARE(rows.lines(), after);
        QCOMPARE(rows.cursor(), cursorAfter);
    }

    // A second insertion without a click goes above the first.
    void secondInsertGoesAbove() {
        // Trace: rows L1, L2 with the cursor on 2; A lands at row 2, giving L1, A, L2 with the
        // cursor still 2; B then lands at row 2, giving L1, B, A, L2.
        ActionRows rows;
        fill(rows, 2, 2);
        rows.insertAtCursor(QStringLiteral("A"));
        rows.insertAtCursor(QStringLiteral("B"));
        QCOMPARE(rows.lines(), (QStringList{"L1", "B", "A", "L2"}));
    }

    // Removing the last row moves the cursor up to the new last row (4 of 4 leaves 3). Removing a
    // middle row keeps the number, which now points at the next row (2 stays 2, on L3). Removing
    // the only row leaves 0, and with no cursor nothing is removed.
    void deleteRows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("row 4 of 4") << 4 << 4 << QStringList{"L1", "L2", "L3"} << 3;
        QTest::newRow("row 2 of 4") << 4 << 2 << QStringList{"L1", "L3", "L4"} << 2;
        QTest::newRow("the only row") << 1 << 1 << QStringList{} << 0;
        QTest::newRow("no cursor") << 3 << 0 << QStringList{"L1", "L2", "L3"} << 0;
    }
    void deleteRows() {
        QFETCH(int, count);
        QFETCH(int, cursor);
        QFETCH(QStringList, after);
        QFETCH(int, cursorAfter);
        ActionRows rows;
        fill(rows, count, cursor);
        rows.removeAtCursor();
        QCOMPARE(rows.lines(), after);
        QCOMPARE(rows.cursor(), cursorAfter);
        // A second removal checks that the cursor left behind is usable. Row 4 of 4 leaves cursor
        // 3, and removing again leaves two rows (3 - 1); with cursor 0 the count stays unchanged.
        rows.removeAtCursor();
        QCOMPARE(rows.count(), cursorAfter == 0 ? after.size() : after.size() - 1);
    }

    void loadingRemovesTheCursor() {
        ActionRows rows;
        fill(rows, 3, 2);
        // Replacing all rows clears the cursor even though row 2 existed before.
        rows.replaceAll({QStringLiteral("X")});
        QCOMPARE(rows.cursor(), 0);
        // A cursor past the single row is not accepted, so the cursor reads 0.
        rows.setCursor(5);
        QCOMPARE(rows.cursor(), 0);
    }
};

// qExec runs every private slot in declaration order and returns 0 when all tests pass.
int workbenchtests::runActionEditingTests(int argc, char** argv) {
    ActionEditingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_action_editing.moc"
