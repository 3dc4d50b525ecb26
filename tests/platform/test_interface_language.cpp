/*
 * Checks that after useChineseInterface the standard texts Qt puts on message box buttons and on a
 * line edit's context menu read in Chinese, and saves a screenshot of each. initTestCase switches
 * the language once for the whole run. The message box is answered from a zero-delay timer, which
 * fires inside the box's own event loop while show is blocked.
 */
#include "platform/interface_language.h"
#include "platform/screen_message_boxes.h"
#include "tests/support/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// "是(&Y)" -> "是": the text a user reads.
QString readable(QString text) {
    // The mnemonic in parentheses is removed first, then any other '&', then the blanks around the
    // text.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&')).trimmed();
}

} // namespace

// Run with LANG=C.UTF-8: Qt's own texts are Chinese all the same.
class TestInterfaceLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::useChineseInterface(*qApp); }

    void messageBoxButtons_data() {
        QTest::addColumn<platform::MessageButtons>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("yes, no, cancel")
            << platform::MessageButtons::YesNoCancel << QStringList{"是", "否", "取消"};
        QTest::newRow("ok") << platform::MessageButtons::Ok << QStringList{"确定"};
    }
    void messageBoxButtons() {
        QFETCH(platform::MessageButtons, buttons);
        QFETCH(QStringList, texts);
        QStringList seen;
        QString shot;
        // The timer fires once show's modal loop is running; QTRY_VERIFY polls until the box is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            for (QAbstractButton* button : box->buttons())
                seen << readable(button->text());
            shot = testsupport::saveScreenshot(
                *box, QStringLiteral("chinese_box_%1.png").arg(texts.size()));
            // One button means the Ok box; otherwise Cancel ends the three-button box.
            box->button(box->buttons().size() == 1 ? QMessageBox::Ok : QMessageBox::Cancel)
                ->click();
        });
        platform::ScreenMessageBoxes boxes;
        boxes.show(QStringLiteral("确定删除该网站？"), QStringLiteral("信息："), buttons,
                   platform::MessageIcon::Question);
        // Both lists are sorted so the order the style gives the buttons does not matter.
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
        QCOMPARE(shot, QString());
    }

    void editMenu() {
        QLineEdit edit(QStringLiteral("华达五金"));
        edit.selectAll();
        // createStandardContextMenu hands ownership to the caller, so unique_ptr deletes the menu.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList seen;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                seen << readable(action->text()).section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(seen, (QStringList{"撤消", "重做", "剪切", "复制", "粘贴", "删除", "全选"}));
        menu->adjustSize();
        QCOMPARE(testsupport::saveScreenshot(*menu, QStringLiteral("chinese_edit_menu.png")),
                 QString());
    }
};

QTEST_MAIN(TestInterfaceLanguage)
#include "test_interface_language.moc"
