/*
 * Tests both MessageBoxes implementations: ScriptedMessageBoxes records each request and answers
 * from a queue, while ScreenMessageBoxes shows a real QMessageBox. Because show blocks in the
 * box's modal loop, answerNextBox is called first. Its polling timer later finds the box, copies
 * what the box shows into a SeenBox and clicks a button or closes it. The checks cover queued and
 * fallback answers, the defaults of the seam, the mapping of each button set and icon, plain text,
 * application modality without a parent, and the answer given when a box is closed.
 */
#include "platform/screen_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageRecord;
using platform::ScreenMessageBoxes;
using platform::ScriptedMessageBoxes;

// Registers the enums so they can go in QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(platform::MessageAnswer)
Q_DECLARE_METATYPE(platform::MessageButtons)
Q_DECLARE_METATYPE(platform::MessageIcon)

namespace {

// What the box looked like when it was answered.
struct SeenBox {
    // Set only once the poll has found a visible box; it stays false if none appeared.
    bool found = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    // Starts true, so the no-parent check can pass only once a real box has been seen.
    bool hasParent = true;
    QStringList buttons;
};

// Waits, inside the box's own event loop, for the modal box to appear, notes what it shows,
// then lets `answer` close it.
void answerNextBox(SeenBox& seen, std::function<void(QMessageBox&)> answer) {
    // Parented to qApp so it lives across the blocking show call; deleteLater removes it once a
    // box has been handled.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    // seen is held by reference, so the caller's SeenBox must outlive the poll; each test keeps it
    // on the stack around show.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Not shown yet: keep polling on the next tick.
        if (box == nullptr || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen.found = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.modality = box->windowModality();
        seen.hasParent = box->parent() != nullptr;
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
        seen.buttons.sort();
        answer(*box);
    });
    poll->start();
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void scriptedRecordsAndAnswers();
    void scriptedAnswersWhenQueueEmpty_data();
    void scriptedAnswersWhenQueueEmpty();
    void screenBoxShowsAndAnswers_data();
    void screenBoxShowsAndAnswers();
    void screenBoxClosed_data();
    void screenBoxClosed();
};

void TestMessageBox::scriptedRecordsAndAnswers() {
    ScriptedMessageBoxes boxes;
    // Queued answers are used one per show, in the order they were queued.
    boxes.queueAnswer(MessageAnswer::No);
    boxes.queueAnswer(MessageAnswer::Cancel);

    QCOMPARE(boxes.show(QStringLiteral("确定删除？"), QStringLiteral("信息："),
                        MessageButtons::YesNoCancel, MessageIcon::Information),
             MessageAnswer::No);
    QCOMPARE(boxes.show(QStringLiteral("again?"), QStringLiteral("问"), MessageButtons::YesNoCancel,
                        MessageIcon::None),
             MessageAnswer::Cancel);
    platform::MessageBoxes& seam = boxes; // callers use the seam's defaults
    QCOMPARE(seam.show(QStringLiteral("用户名重复！")), MessageAnswer::Ok); // queue used up

    QCOMPARE(boxes.texts(), (QStringList{"确定删除？", "again?", "用户名重复！"}));
    // Three records, the one answered without a queued answer included.
    QCOMPARE(boxes.shown().size(), std::size_t(3));
    const MessageRecord& first = boxes.shown().front();
    QCOMPARE(first.caption, QStringLiteral("信息："));
    QVERIFY(first.buttons == MessageButtons::YesNoCancel);
    QVERIFY(first.icon == MessageIcon::Information);
    const MessageRecord& last = boxes.shown().back();
    QCOMPARE(last.caption, QStringLiteral("信息：")); // the default caption
    QVERIFY(last.buttons == MessageButtons::Ok);
    QVERIFY(last.icon == MessageIcon::None);

    boxes.clear();
    QVERIFY(boxes.texts().isEmpty());
}

void TestMessageBox::scriptedAnswersWhenQueueEmpty_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageAnswer>("expected");
    QTest::newRow("ok box") << MessageButtons::Ok << MessageAnswer::Ok;
    // With an empty queue, each button set gets its own fallback: Ok, Yes or Save.
    QTest::newRow("question") << MessageButtons::YesNoCancel << MessageAnswer::Yes;
    QTest::newRow("save question") << MessageButtons::SaveDiscardCancel << MessageAnswer::Save;
}

void TestMessageBox::scriptedAnswersWhenQueueEmpty() {
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageAnswer, expected);
    ScriptedMessageBoxes boxes;
    QCOMPARE(boxes.show(QStringLiteral("?"), QStringLiteral("信息："), buttons, MessageIcon::None),
             expected);
}

void TestMessageBox::screenBoxShowsAndAnswers_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageIcon>("icon");
    // Held as an int and cast back to StandardButton inside the answer lambda.
    QTest::addColumn<int>("click"); // QMessageBox::StandardButton
    QTest::addColumn<MessageAnswer>("expected");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<int>("qtIcon");

    const QStringList ok{"OK"};
    const QStringList ync = QStringList{"Yes", "No", "Cancel"};
    QTest::newRow("ok, warning") << MessageButtons::Ok << MessageIcon::Warning
                                 << int(QMessageBox::Ok) << MessageAnswer::Ok << ok
                                 << int(QMessageBox::Warning);
    QTest::newRow("ok, no icon") << MessageButtons::Ok << MessageIcon::None << int(QMessageBox::Ok)
                                 << MessageAnswer::Ok << ok << int(QMessageBox::NoIcon);
    QTest::newRow("yes") << MessageButtons::YesNoCancel << MessageIcon::Information
                         << int(QMessageBox::Yes) << MessageAnswer::Yes << ync
                         << int(QMessageBox::Information);
    QTest::newRow("no") << MessageButtons::YesNoCancel << MessageIcon::Information
                        << int(QMessageBox::No) << MessageAnswer::No << ync
                        << int(QMessageBox::Information);
    QTest::newRow("cancel") << MessageButtons::YesNoCancel << MessageIcon::Warning
                            << int(QMessageBox::Cancel) << MessageAnswer::Cancel << ync
                            << int(QMessageBox::Warning);
    const QStringList sdc{"保存", "不保存", "取消"};
    QTest::newRow("save") << MessageButtons::SaveDiscardCancel << MessageIcon::Question
                          << int(QMessageBox::Save) << MessageAnswer::Save << sdc
                          << int(QMessageBox::Question);
    QTest::newRow("discard") << MessageButtons::SaveDiscardCancel << MessageIcon::Question
                             << int(QMessageBox::Discard) << MessageAnswer::Discard << sdc
                             << int(QMessageBox::Question);
    QTest::newRow("cancel saving") << MessageButtons::SaveDiscardCancel << MessageIcon::Question
                                   << int(QMessageBox::Cancel) << MessageAnswer::Cancel << sdc
                                   << int(QMessageBox::Question);
}

void TestMessageBox::screenBoxShowsAndAnswers() {
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageIcon, icon);
    QFETCH(int, click);
    QFETCH(MessageAnswer, expected);
    QFETCH(QStringList, buttonTexts);
    QFETCH(int, qtIcon);

    SeenBox seen;
    // Set up before show, because show does not return until the poll's click closes the box.
    answerNextBox(seen, [click](QMessageBox& box) {
        QAbstractButton* button = box.button(QMessageBox::StandardButton(click));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    ScreenMessageBoxes boxes;
    // The text holds a line break and HTML tags; the check on seen.text shows it reaches the box
    // exactly as given.
    const MessageAnswer answer = boxes.show(QStringLiteral("新增帐户成功！\n<b>not markup</b>"),
                                            QStringLiteral("信息："), buttons, icon);

    QVERIFY(seen.found);
    QCOMPARE(answer, expected);
    QCOMPARE(seen.caption, QStringLiteral("信息："));
    QCOMPARE(seen.text, QStringLiteral("新增帐户成功！\n<b>not markup</b>"));
    QCOMPARE(int(seen.icon), qtIcon);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(!seen.hasParent);
    QStringList sortedTexts = buttonTexts;
    sortedTexts.sort();
    QCOMPARE(seen.buttons, sortedTexts);
}

void TestMessageBox::screenBoxClosed_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageAnswer>("expected");
    QTest::newRow("ok box closed") << MessageButtons::Ok << MessageAnswer::Ok;
    // Closing a box without a button gives Cancel where the set has one, and Ok for the Ok box.
    QTest::newRow("question closed") << MessageButtons::YesNoCancel << MessageAnswer::Cancel;
    QTest::newRow("save question closed")
        << MessageButtons::SaveDiscardCancel << MessageAnswer::Cancel;
}

void TestMessageBox::screenBoxClosed() {
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageAnswer, expected);

    SeenBox seen;
    // Closes the box without pressing any of its buttons.
    answerNextBox(seen, [](QMessageBox& box) { box.close(); });
    ScreenMessageBoxes boxes;
    const MessageAnswer answer =
        boxes.show(QStringLiteral("关闭"), QStringLiteral("错误"), buttons, MessageIcon::Warning);
    QVERIFY(seen.found);
    QCOMPARE(answer, expected);
}

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
