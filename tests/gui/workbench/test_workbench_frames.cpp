#include "lumarc/gui/site_editor/frame_permissions_dialog.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/gui/site_editor/site_editor.h"
#include "lumarc/app/app_context.h"
#include "lumarc/engine/playback.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "tests/engine/page_fixture.h"
#include "platform/grid_control.h"
#include "platform/screen_message_boxes.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/program_dir.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <sqlite3.h>

#include <deque>
#include <functional>

using namespace workbench;

namespace {

// The rows of 框架来源表 as "网站id|来源|允许", read outside the program's own layer.
QStringList frameRows(const QString& path) {
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select 网站id, 来源, 允许 from 框架来源表 order by 网站id, 来源",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << columns.join(QLatin1Char('|'));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

using BoxAnswer = std::function<void(QMessageBox&)>;

// A key goes where the platform sends it: to the widget with the focus.
void pressEscape(QMessageBox& box) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && box.isAncestorOf(focus) ? focus : &box, Qt::Key_Escape);
}
void closeBox(QMessageBox& box) {
    box.close(); // the title bar's close button
}
BoxAnswer clickButton(QMessageBox::StandardButton which) {
    return [which](QMessageBox& box) { QTest::mouseClick(box.button(which), Qt::LeftButton); };
}

} // namespace

// The question about a frame of another site and the answers the user keeps, changes and
// forgets, driven as a user does: the program's real message boxes answered with the keyboard
// and the mouse, the site editor reached through "设置", the real engine on local pages.
class TestWorkbenchFrames : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_pages;
    testsupport::TempProgramDir m_dir;
    platform::ScreenMessageBoxes m_boxes;
    core::AppContext m_context{m_boxes};
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    std::unique_ptr<WorkbenchWindow> m_window;
    catalog::SiteId m_siteId;
    QString m_origin; // the frame's origin: the same server under another host name

    // Every message box that opens is answered by the next queued answer (Esc when none is
    // queued) and its text kept.
    QTimer m_answerer;
    std::deque<BoxAnswer> m_answers;
    QStringList m_asked;

    // Runs `act` on the next modal window of type T, from the event loop.
    template <typename T> void onNextModal(std::function<void(T*)> act) {
        auto* poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [poll, act] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (modal == nullptr)
                return;
            poll->stop();
            poll->deleteLater();
            act(modal);
        });
        poll->start();
    }

    // One "注册帐户" with `answers` for the questions it asks; answers the summary.
    QString play(std::deque<BoxAnswer> answers = {}) {
        m_answers = std::move(answers);
        m_asked.clear();
        QSignalSpy done(&m_window->playback(), &Playback::finished);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("注册帐户_按钮")),
                          Qt::LeftButton);
        if (!done.wait(20000))
            return QStringLiteral("<no end>");
        return m_window->statusText();
    }

    // "设置" on the site's row, "框架权限…" in the site editor, `act` in the frame permissions
    // and "关闭"; then Esc closes the editor. Answers the rows the dialog showed first.
    QStringList inFramePermissions(std::function<void(catalog::FramePermissionsDialog*)> act) {
        QStringList shown;
        bool editorSeen = false;
        onNextModal<catalog::SiteEditor>([&](catalog::SiteEditor* editor) {
            editorSeen = true;
            onNextModal<catalog::FramePermissionsDialog>(
                [&](catalog::FramePermissionsDialog* dialog) {
                    auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("框架来源_列表"));
                    for (int row = 0; row < list->rowCount(); ++row)
                        shown << list->item(row, 0)->text() + u'|' + list->item(row, 1)->text();
                    act(dialog);
                    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("关闭_按钮")),
                                      Qt::LeftButton);
                });
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("框架权限_按钮")),
                              Qt::LeftButton);
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        testsupport::clickCell(m_window->sites().grid(), 1, 2);
        if (!editorSeen)
            shown << QStringLiteral("<no editor>");
        return shown;
    }

    // A row of the permissions list, clicked as a user does; then a button of the dialog.
    static void clickRowThen(catalog::FramePermissionsDialog* dialog, int row,
                             const QString& button) {
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("框架来源_列表"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        m_pages = std::make_unique<workbenchtests::PageFixture>();
        m_pages->server().serve(QStringLiteral("/webapi/gj_index.html"),
                                QByteArray("<html><body>start</body></html>"), 200,
                                QStringLiteral("text/html; charset=utf-8"));
        m_origin = QStringLiteral("http://localhost:%1").arg(m_pages->server().port());
        m_context.programDir = m_dir.path();
        m_context.webServiceBase = m_pages->server().baseUrl();
        m_context.randomBelow = [](int) { return 0; };
        m_dir.createDatabase();
        // A page with a field of its own and one in a frame of another site.
        QVERIFY(testsupport::runSql(
            m_dir.databasePath(),
            QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址,注册配置脚本) "
                           "values('别站框架','综合','%1',"
                           "'<name=''user'' type=''text'' value=''u''/>' || char(13,10) || "
                           "'<name=''email'' type=''text'' value=''x@y.cn''/>' || char(13,10));")
                .arg(m_pages->url(QStringLiteral("frames/othersite.html")).toString())));
        m_siteId = catalog::SiteId{1};

        m_answerer.setInterval(20);
        connect(&m_answerer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            m_asked << box->text();
            BoxAnswer answer = m_answers.empty() ? BoxAnswer(pressEscape) : m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            answer(*box);
        });
        m_answerer.start();

        m_catalog = std::make_unique<catalog::SiteCatalog>(m_context.databasePath());
        m_window = std::make_unique<WorkbenchWindow>(
            m_context, WorkbenchLinks{.profile = [] { return profile::CompanyProfile{}; },
                                      .catalog = *m_catalog});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        testsupport::doubleClickCell(m_window->sites().grid(), 1, 1);
        QCOMPARE(m_window->currentSiteId(), m_siteId);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_window->browser()->url().path() == QStringLiteral("/frames/othersite.html") &&
                       !m_window->browser()->page()->isLoading();
            },
            20000));
    }
    void cleanupTestCase() {
        m_answerer.stop();
        m_window.reset();
        m_catalog.reset();
    }

    // Esc or the close button is no answer: nothing is kept and the next run asks again. Yes
    // and No are kept and never asked again.
    void dismissedQuestionAsksAgain() {
        const QString refused = QStringLiteral("填表完成：1 项已填，0 项未找到，1 项框架未允许");
        QCOMPARE(play({pressEscape}), refused);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().contains(m_origin));
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{});

        QCOMPARE(play({closeBox}), refused);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{});

        QCOMPARE(play({clickButton(QMessageBox::No)}), refused);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{u"1|" + m_origin + u"|0"});
        QCOMPARE(play(), refused);
        QCOMPARE(m_asked, QStringList{});
    }

    // The refusal, changed in the site editor's frame permissions, is respected by the next
    // run; forgotten, the next run asks again.
    void permissionChangedAndForgotten() {
        QCOMPARE(inFramePermissions([](catalog::FramePermissionsDialog* dialog) {
                     clickRowThen(dialog, 0, QStringLiteral("允许_按钮"));
                 }),
                 QStringList{m_origin + u"|拒绝"});
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{u"1|" + m_origin + u"|1"});
        QCOMPARE(play(), QStringLiteral("填表完成：2 项已填，0 项未找到"));
        QCOMPARE(m_asked, QStringList{});

        QCOMPARE(inFramePermissions([](catalog::FramePermissionsDialog* dialog) {
                     clickRowThen(dialog, 0, QStringLiteral("拒绝_按钮"));
                 }),
                 QStringList{m_origin + u"|允许"});
        QCOMPARE(play(), QStringLiteral("填表完成：1 项已填，0 项未找到，1 项框架未允许"));
        QCOMPARE(m_asked, QStringList{});

        QCOMPARE(inFramePermissions([](catalog::FramePermissionsDialog* dialog) {
                     clickRowThen(dialog, 0, QStringLiteral("忘记_按钮"));
                 }),
                 QStringList{m_origin + u"|拒绝"});
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{});
        QCOMPARE(play({clickButton(QMessageBox::Yes)}),
                 QStringLiteral("填表完成：2 项已填，0 项未找到"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{u"1|" + m_origin + u"|1"});
    }

    // Answers that cannot be read are no answers: the run fills no frame of another site,
    // asks nothing (a new answer could overturn a refusal) and says why.
    void unreadableAnswersAreNotAskedAgain() {
        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{u"1|" + m_origin + u"|1"});
        sqlite3* other = nullptr;
        const auto closeOther = qScopeGuard([&other] { sqlite3_close(other); });
        QVERIFY(sqlite3_open_v2(m_dir.databasePath().toUtf8().constData(), &other,
                                SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
        QVERIFY(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK);
        QCOMPARE(play({clickButton(QMessageBox::No)}),
                 QStringLiteral("填表完成：1 项已填，0 项未找到，1 项框架未允许"
                                "；框架权限未能读取，其他网站的框架未填。"
                                "数据库正被其他程序使用，请稍后再试。"));
        QCOMPARE(m_asked, QStringList{});
        QVERIFY(sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr) == SQLITE_OK);

        QCOMPARE(frameRows(m_dir.databasePath()), QStringList{u"1|" + m_origin + u"|1"});
        QCOMPARE(play(), QStringLiteral("填表完成：2 项已填，0 项未找到"));
        QCOMPARE(m_asked, QStringList{});
    }
};

QTEST_MAIN(TestWorkbenchFrames)
#include "test_workbench_frames.moc"
