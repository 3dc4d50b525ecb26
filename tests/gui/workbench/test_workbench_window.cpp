/*
 * Drives the workbench window end to end. A Qt Test class builds a WorkbenchWindow over a
 * temporary program directory and SQLite database, loads fixture pages served over local HTTP, and
 * works it with synthetic mouse and key events sent to the window handle. Helpers turn page
 * elements into window coordinates through JavaScript and the browser zoom, drag the probe icon
 * onto them, and read back the edit box, kind label, status text and stored script. init() makes a
 * fresh catalog and window for each test and cleanup() drops them, while the database, profile,
 * servers and scripted message boxes last the whole run, so rows one test inserts stay visible to
 * later tests.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "lumarc/gui/profile_page/profile_page.h"
#include "lumarc/gui/main_window/main_window.h"
#include "lumarc/gui/workbench/action_list_view.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/engine/playback.h"
#include "lumarc/gui/workbench/probe_icon.h"
#include "lumarc/engine/probe_session.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "tests/engine/page_fixture.h"
#include "platform/message_box.h"
#include "platform/grid_control.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/program_dir.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolTip>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <sqlite3.h>

#include <climits>

using namespace workbench;

// Registers the answer enum with Qt's meta-type system so data rows can carry it through addColumn
// and QFETCH.
Q_DECLARE_METATYPE(platform::MessageAnswer)

namespace {

// Returns the script column of the site row with id 3, or an empty string when the prepare fails
// or no row comes back; tests compare it with what the save button wrote.
QString storedScript(const QString& path) {
    sqlite3* db = nullptr;
    QString result;
    // Without SQLITE_OPEN_CREATE, a missing file is not created, so a wrong path shows up as an
    // empty result.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // The id is fixed at 3, the site initTestCase inserts, and only the first row is read.
    if (sqlite3_prepare_v2(db, "select 注册配置脚本 from 网站表 where 网站id=3", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // Both calls run on every path; sqlite3_finalize accepts a null statement, and the handle is
    // closed even when opening it failed.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// A paint device that keeps the texts drawn on it and where, so a test can tell whether a
// cell shows its whole text inside the cell.
class TextRecorder : public QPaintDevice {
public:
    // One run of text and the box it covers in device pixels, from the top of its ascent to the
    // bottom of its descent.
    struct Drawn {
        QString text;
        QRectF box;
    };
    // Filled in paint order, so joining the texts gives the string as drawn, run by run.
    QList<Drawn> drawn;

    // QPainter can only begin on a device that hands out an engine; this one is the recorder
    // below.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports a 2000 by 2000 pixel, 96 dpi, 32-bit device with a pixel ratio of 1, so recorded
    // boxes share the logical pixels of widget rectangles; 529 mm is 2000 px at 96 dpi (2000 / 96
    // × 25.4 ≈ 529).
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 529;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the ratio 1 times Qt's fixed scale factor, matching
            // PdmDevicePixelRatio.
            return int(devicePixelRatioFScale());
        }
        // Any metric not listed above reads as 0.
        return 0;
    }

private:
    // Drops everything drawn but text: pixmaps, paths and polygons are ignored, and state changes
    // are accepted without effect, so only text items reach the recording.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& device) : m_device(device) {}
        // Returning true lets QPainter become active on the device.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // The point is the start of the baseline; for example a baseline at y = 20 with ascent 12
        // and descent 3 gives a box from y = 8 to y = 23, as wide as the item.
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const qreal top = p.y() - item.ascent();
            m_device.drawn.append(
                {item.text(), QRectF(p.x(), top, item.width(), item.ascent() + item.descent())});
        }
        // A User type keeps Qt from treating this as one of its own engine kinds.
        Type type() const override { return User; }

    private:
        TextRecorder& m_device;
    };
    // Mutable because paintEngine() is const yet returns a writable engine; it is bound to this
    // device, so any painter on it must end before the device goes away.
    mutable Engine m_engine{*this};
};

} // namespace

// Members are built in declaration order and destroyed in reverse, which the fixture depends on.
class TestWorkbenchWindow : public QObject {
    Q_OBJECT

    testsupport::TempProgramDir m_dir;
    // Holds the answers a test queues for the next questions and records each question shown, with
    // its text and buttons.
    platform::ScriptedMessageBoxes m_messages;
    // Takes the message boxes declared just above; reordering these two members would hand the
    // context an object not yet constructed.
    core::AppContext m_context{m_messages};
    profile::CompanyProfile m_profile;
    // Rebuilt in init() and dropped in cleanup() for each test, after the window that refers to
    // it.
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    std::unique_ptr<workbenchtests::PageFixture> m_pages; // serves the fixture pages
    testsupport::LocalHttpServer m_otherPort;             // and again on a second origin
    // Declared last, so on destruction it goes before the catalog it holds a reference to.
    std::unique_ptr<WorkbenchWindow> m_window;

    // Looks the name up among all the window's descendants; a missing widget is reported by name,
    // and the null result is still returned.
    template <typename T> T* find(const char16_t* name) const {
        auto* w = m_window->findChild<T*>(QString::fromUtf16(name));
        if (!w)
            qWarning("missing %s", qPrintable(QString::fromUtf16(name)));
        return w;
    }
    QLineEdit* box() const { return find<QLineEdit>(u"元素名称_编辑框"); }
    QString kindLabel() const { return find<QLabel>(u"探测到的元素_透明标签")->text(); }
    ProbeIcon* icon() const { return find<ProbeIcon>(u"图片框_拖动图标"); }
    void click(const char16_t* button) const {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }
    // The text the window shows in its status label; most tests check outcomes through it.
    QString status() const { return m_window->statusText(); }

    // Runs the script in the current page and waits up to 5000 ms for its value.
    QVariant eval(const QString& script) const {
        return workbenchtests::evalInPage(m_window->browser()->page(), script, 5000);
    }
    // An element by id, or by a selector that starts with a space.
    static QString query(const QString& target) {
        // For example "user" becomes document.getElementById('user') and " body > input" becomes
        // document.querySelector('body > input'); the target sits inside single quotes, so
        // selectors quote attribute values with double quotes.
        return target.startsWith(QLatin1Char(' '))
                   ? QStringLiteral("document.querySelector('%1')").arg(target.trimmed())
                   : QStringLiteral("document.getElementById('%1')").arg(target);
    }
    QString background(const QString& target) const {
        return eval(query(target) + QStringLiteral(".style.backgroundColor")).toString();
    }
    // Where an element's centre is in the window, through the page's zoom.
    QPoint windowPointOf(const QString& target) const {
        // The centre comes back in CSS pixels of the top document.
        const QVariantList xy =
            eval(QStringLiteral("(() => { const r = %1.getBoundingClientRect();"
                                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                     .arg(query(target)))
                .toList();
        // CSS pixels times the zoom give view pixels: a centre at (100, 40) with zoom 1.5 lands at
        // (150, 60).
        const qreal zoom = m_window->browser()->zoomFactor();
        const QPoint inView(qRound(xy.value(0).toDouble() * zoom),
                            qRound(xy.value(1).toDouble() * zoom));
        // Mouse events enter at the window, so view coordinates are mapped into the window's.
        return m_window->browser()->mapTo(m_window.get(), inView);
    }
    // Where a point of an element's content box is in the window: a frame's content for a
    // field in a frame of any origin, a shadow host's box for a field in its shadow roots.
    QPoint windowPointIn(const QString& selector, QPointF inside) const {
        // The content box starts at the border box plus the border width (clientLeft, clientTop)
        // plus the padding; a point there is the origin of a frame's document or of a shadow
        // host's content.
        const QVariantList xy =
            eval(QStringLiteral("(() => { const el = document.querySelector('%1');"
                                " const r = el.getBoundingClientRect(), s = getComputedStyle(el);"
                                " return [r.left + el.clientLeft + parseFloat(s.paddingLeft),"
                                "         r.top + el.clientTop + parseFloat(s.paddingTop)]; })()")
                     .arg(selector))
                .toList();
        const qreal zoom = m_window->browser()->zoomFactor();
        // The offset is added in CSS pixels before zooming; with each frame field at (10, 10), 150
        // by 24, the offset (85, 22) falls inside it, since 85 lies in 10..160 and 22 in 10..34.
        const QPoint inView(qRound((xy.value(0).toDouble() + inside.x()) * zoom),
                            qRound((xy.value(1).toDouble() + inside.y()) * zoom));
        return m_window->browser()->mapTo(m_window.get(), inView);
    }
    // The leading space routes it through querySelector: an input of class f without an id,
    // directly under body.
    static inline const QString kAnonymous = QStringLiteral(" body > input.f:not([id])");

    // Mouse events enter at the window, as the platform delivers them, and Qt routes them: a
    // press on the icon keeps every move and the release for the icon.
    QWindow* screenWindow() const { return m_window->windowHandle(); }
    // The icon's centre in window coordinates, where every drag starts.
    QPoint iconCentre() const { return icon()->mapTo(m_window.get(), icon()->rect().center()); }
    // Each move waits for the probe, so the next check sees what this move found.
    void moveTo(const QPoint& p) {
        QTest::mouseMove(screenWindow(), p);
        settle();
    }
    // Releasing ends the drag; the wait lets the probe finish the field it records.
    void release(const QPoint& p) {
        QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, p);
        settle();
    }
    // Presses on the probe icon, moves over each point of the window, and (optionally) releases.
    void drag(const QList<QPoint>& points, bool andRelease = true) {
        // A press on the icon makes Qt send it the following moves and the release.
        QTest::mousePress(screenWindow(), Qt::LeftButton, {}, iconCentre());
        for (const QPoint& p : points)
            moveTo(p);
        // Without the release the probe stays mid-drag, so a test can check the highlight and the
        // empty icon before ending it.
        if (andRelease)
            release(points.last());
    }
    // If the probe is still busy after 5 s this only warns; the test goes on and its next
    // comparison reports the failure.
    void settle() const {
        if (!QTest::qWaitFor([this] { return !m_window->probe().isBusy(); }, 5000))
            qWarning("the probe did not settle");
        eval(QStringLiteral("0")); // every earlier page call has run
    }
    // The spy is made before the load starts so a fast loadFinished is not missed.
    void loadPage(const QString& name) {
        QSignalSpy loaded(m_window->browser(), &QWebEngineView::loadFinished);
        m_window->browser()->load(m_pages->url(name));
        QVERIFY(loaded.wait(20000));
    }

private slots:
    void initTestCase() {
        // The window and its catalog work inside the temporary directory.
        m_context.programDir = m_dir.path();
        // Anything the window picks at random always gets 0, so runs repeat exactly.
        m_context.randomBelow = [](int) { return 0; };
        // Created once for the whole run; every test after this sees the same tables.
        const QString db = m_dir.createDatabase();
        // Site 3 is the one the save, load and draft tests select.
        QVERIFY(testsupport::runSql(
            db, QStringLiteral("insert into 网站表(网站id,网站名称,网站类型,网站注册地址) "
                               "values(3,'甲','综合','http://a/');")));
        // Profile values playback puts in for placeholders; playsTheList expects 【公司名称】 to come
        // out as 华达.
        m_profile.alternateNames = {QStringLiteral("hd2024")};
        m_profile.companyName = QStringLiteral("华达");
        m_pages = std::make_unique<workbenchtests::PageFixture>();
        // The same fixture pages on a second port give the frame pages an origin other than the
        // main server's.
        workbenchtests::serveFixtures(m_otherPort);
        // The window's web service calls go to the fixture server.
        m_context.webServiceBase = m_pages->server().baseUrl();
    }
    void init() {
        // A new catalog over the shared database, so each test reads the rows earlier tests left.
        m_catalog = std::make_unique<catalog::SiteCatalog>(m_context.databasePath());
        // The profile link returns the fixture's profile as it is at each call.
        m_window = std::make_unique<WorkbenchWindow>(
            m_context,
            WorkbenchLinks{.profile = [this] { return m_profile; }, .catalog = *m_catalog});
        // The window must be exposed before any mouse event can reach its handle.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Every test starts on probe.html; tests that need another page load it themselves.
        loadPage(QStringLiteral("probe.html"));
    }
    // The window goes first because it holds a reference to the catalog.
    void cleanup() {
        m_window.reset();
        m_catalog.reset();
    }

    // Geometries are relative to each widget's parent, which is why controls inside the site
    // group, such as the search box at (66, 14), have small coordinates.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("address label") << "输入网址_标签" << QRect(1, 0, 60, 24);
        QTest::newRow("address box") << "网址_编辑框" << QRect(61, 0, 513, 24);
        // The button starts one pixel above its parent's top edge, hence y = -1.
        QTest::newRow("browse") << "跳转_按钮" << QRect(577, -1, 43, 25);
        QTest::newRow("copy address") << "复制网址_按钮" << QRect(624, -1, 62, 25);
        QTest::newRow("browser") << "互联网浏览器1" << QRect(1, 24, 686, 472);
        QTest::newRow("splitter") << "分隔条1" << QRect(687, 24, 4, 472);
        QTest::newRow("site group") << "分组框1" << QRect(690, 2, 196, 494);
        QTest::newRow("search box") << "站名_编辑框" << QRect(66, 14, 72, 20);
        QTest::newRow("add site") << "添网站_按钮" << QRect(142, 13, 48, 22);
        QTest::newRow("site list") << "工作台网站列表" << QRect(8, 37, 182, 323);
        QTest::newRow("account group") << "分组框3" << QRect(6, 365, 185, 93);
        QTest::newRow("current site") << "标签7" << QRect(8, 15, 128, 20);
        QTest::newRow("manage") << "管理_按钮" << QRect(139, 12, 40, 23);
        QTest::newRow("user names") << "用户名_组合框" << QRect(59, 38, 120, 20);
        QTest::newRow("password") << "密码_编辑框" << QRect(59, 65, 77, 21);
        QTest::newRow("save account") << "保存帐户_按钮" << QRect(139, 64, 40, 23);
        QTest::newRow("register") << "注册帐户_按钮" << QRect(7, 461, 64, 28);
        QTest::newRow("previous") << "上一个_按钮" << QRect(78, 461, 56, 28);
        QTest::newRow("next") << "下一个_按钮" << QRect(135, 461, 56, 28);
        QTest::newRow("action list") << "高级表格1" << QRect(0, 500, 484, 170);
        QTest::newRow("fill group") << "自动填表设置_分组框" << QRect(488, 501, 200, 170);
        QTest::newRow("draft") << "自动识别_按钮" << QRect(112, 88, 82, 21);
        QTest::newRow("probe icon") << "图片框_拖动图标" << QRect(692, 517, 195, 153);
        QTest::newRow("status") << "状态文本_标签" << QRect(2, 676, 296, 13);
        QTest::newRow("progress") << "进度条" << QRect(302, 673, 98, 18);
    }
    // Each data row checks one widget's rectangle and then checks the whole window again, buttons,
    // size, title and list columns included.
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        auto* w = m_window->findChild<QWidget*>(name);
        QVERIFY(w);
        // No button is a default button: Enter in a box never presses one.
        for (auto* button : m_window->findChildren<QPushButton*>())
            QVERIFY2(!button->autoDefault() && !button->isDefault(),
                     qPrintable(button->objectName()));
        QCOMPARE(w->geometry(), rect);
        QCOMPARE(m_window->size(), QSize(895, 716));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("半自动注册网站帐户："));
        auto* list = find<QTableWidget>(u"高级表格1");
        // 20 + 446 = 466 of the list's 484 pixels go to the two columns.
        QCOMPARE(list->columnWidth(0), 20);
        QCOMPARE(list->columnWidth(1), 446);
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("填表动作列表"));
        QCOMPARE(find<QLineEdit>(u"延时秒数_编辑框")->text(), QStringLiteral("1"));
        // When idle the icon shows its picture; probesAField checks it empties during a drag.
        QVERIFY(!icon()->pixmap().isNull());
    }

    // Each kind of field under the mouse: its label, the edit box, and the red it gets.
    void probesAField_data() {
        // The box reads name=value: a select gives its option's index and text, a radio its name
        // and value, other fields an empty value.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("boxText");
        QTest::newRow("text") << "user"
                              << "文本框"
                              << "user=";
        QTest::newRow("password") << "pass"
                                  << "密码框"
                                  << "pass=";
        QTest::newRow("email as text") << "mail"
                                       << "文本框"
                                       << "mail=";
        QTest::newRow("tel as text") << "phone"
                                     << "文本框"
                                     << "phone=";
        QTest::newRow("select") << "province"
                                << "列表框"
                                << "province=3,北京";
        QTest::newRow("radio") << "sex1"
                               << "单选框"
                               << "sex=1";
        QTest::newRow("textarea") << "memo"
                                  << "多行文本框"
                                  << "memo=";
        QTest::newRow("id only: recorded by id") << "idonly"
                                                 << "文本框"
                                                 << "idonly=";
    }
    void probesAField() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, boxText);
        // Held over the field without releasing, so the highlight and icon can be checked
        // mid-drag.
        drag({windowPointOf(id)}, false);
        QCOMPARE(background(id), QStringLiteral("red"));
        QCOMPARE(kindLabel(), label);
        QCOMPARE(box()->text(), boxText);
        // The icon's picture is gone while the drag lasts.
        QVERIFY(icon()->pixmap().isNull());
        release(windowPointOf(id));
        // An empty string means the inline background was taken off again.
        QCOMPARE(background(id), QString());
        QVERIFY(!icon()->pixmap().isNull());
        // The release leaves the probe holding a handle to the field it recorded.
        QVERIFY(!m_window->probe().handle().isEmpty());
        // Only the radio row checks that the release also ticked the field on the page.
        if (id == QLatin1String("sex1"))
            QCOMPARE(eval("document.getElementById('sex1').checked").toBool(), true);
    }

    // A check box is recorded ticked, and left as it is on the page; one without a name or id
    // only turns red, the box keeps its text.
    void fieldsWithoutAnAction() {
        // Passing over user and stopping on the check box: only the last field stays red.
        drag({windowPointOf("user"), windowPointOf("agree")}, false);
        QCOMPARE(kindLabel(), QStringLiteral("复选框"));
        QCOMPARE(box()->text(), QStringLiteral("agree=checked"));
        // The box says checked while the page's check box stays unticked.
        QCOMPARE(eval("document.getElementById('agree').checked").toBool(), false);
        QCOMPARE(background("agree"), QStringLiteral("red"));
        QCOMPARE(background("user"), QString());

        // A field with no name or id is highlighted, but the label and box keep what the check box
        // set.
        moveTo(windowPointOf(kAnonymous));
        QCOMPARE(background(kAnonymous), QStringLiteral("red"));
        QCOMPARE(kindLabel(), QStringLiteral("复选框"));
        QCOMPARE(box()->text(), QStringLiteral("agree=checked"));
        // The probe records no name for it.
        QVERIFY(m_window->probe().name().isEmpty());

        // Plain text changes nothing: the field found last stays red.
        moveTo(windowPointOf("para"));
        QCOMPARE(background(kAnonymous), QStringLiteral("red"));
        // The release clears the last highlight even though the mouse ended over plain text.
        release(windowPointOf("para"));
        QCOMPARE(background(kAnonymous), QString());
    }

    // A → B → A repaints and rewrites; the release gives back an element's own colour.
    void followsTheMouseAcrossFields() {
        // Moving off user gives it back its empty inline background.
        drag({windowPointOf("user"), windowPointOf("styled")}, false);
        QCOMPARE(background("user"), QString());
        QCOMPARE(background("styled"), QStringLiteral("red"));
        QCOMPARE(box()->text(), QStringLiteral("styled="));
        moveTo(windowPointOf("user"));
        // Leaving styled restores its own inline blue instead of clearing it.
        QCOMPARE(background("styled"), QStringLiteral("rgb(0, 0, 255)"));
        QCOMPARE(box()->text(), QStringLiteral("user="));
        moveTo(windowPointOf("styled"));
        release(windowPointOf("styled"));
        QCOMPARE(background("styled"), QStringLiteral("rgb(0, 0, 255)"));
        // The field under the release point is the one recorded.
        QCOMPARE(m_window->probe().name(), QStringLiteral("styled"));
        // Without a drag, moves over the icon do nothing.
        moveTo(iconCentre());
        moveTo(windowPointOf("user"));
        // Still styled: moves without a press on the icon are not probed.
        QCOMPARE(m_window->probe().name(), QStringLiteral("styled"));
    }

    // On a zoomed page the mouse still finds the field under it.
    void zoomedPage() {
        // windowPointOf multiplies by this factor, so the page must report the same zoom before
        // probing.
        m_window->browser()->setZoomFactor(1.5);
        // The zoom reaches the page asynchronously; devicePixelRatio shows when it has.
        QTRY_COMPARE(eval("window.devicePixelRatio").toDouble(), 1.5);
        drag({windowPointOf("memo")});
        QCOMPARE(box()->text(), QStringLiteral("memo="));
        drag({windowPointOf("province")});
        QCOMPARE(box()->text(), QStringLiteral("province=3,北京"));
        m_window->browser()->setZoomFactor(1.0);
    }

    // The probe finds fields in frames of every kind and in nested shadow roots, through the
    // frames' borders and padding and the page's zoom; each frame page puts its field at
    // (10, 10), 150 by 24.
    void probesFieldsInFrames_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QString>("boxText");
        // The second server's port goes in the query, from which the page builds its cross-origin
        // frame.
        const QString frames = QStringLiteral("frames/index.html?port=%1").arg(m_otherPort.port());
        QTest::newRow("same-origin frame")
            << frames << "#same" << QPointF(85, 22) << 1.0 << "same_field=";
        QTest::newRow("cross-origin frame")
            << frames << "#cross" << QPointF(85, 22) << 1.0 << "cross_field=";
        QTest::newRow("cross-origin frame, zoomed")
            << frames << "#cross" << QPointF(85, 22) << 1.5 << "cross_field=";
        // 72 instead of 22 reaches a field lower in the same frame's content.
        QTest::newRow("frame in a cross-origin frame")
            << frames << "#cross" << QPointF(85, 72) << 1.0 << "nested_field=";
        QTest::newRow("frame inside a frame")
            << frames << "#outer" << QPointF(85, 22) << 1.0 << "inner_field=";
        QTest::newRow("srcdoc frame")
            << frames << "#srcdoc" << QPointF(85, 22) << 1.0 << "srcdoc_field=";
        QTest::newRow("frame added after load")
            << frames << "#late" << QPointF(85, 22) << 1.0 << "late_field=";
        // The select inside the shadow roots records option index 0.
        QTest::newRow("select in nested shadow roots")
            << frames << "#host" << QPointF(85, 22) << 1.0 << "shadow_select=0,北京";
        QTest::newRow("text area in nested shadow roots")
            << frames << "#host" << QPointF(85, 70) << 1.0 << "shadow_memo=";
        QTest::newRow("frameset") << "frames/frameset.html"
                                  << "frame[name=right]" << QPointF(85, 22) << 1.0
                                  << "frameset_field=";
    }
    void probesFieldsInFrames() {
        QFETCH(QString, page);
        QFETCH(QString, container);
        QFETCH(QPointF, inside);
        QFETCH(qreal, zoom);
        QFETCH(QString, boxText);
        loadPage(page);
        // Each row sets its own zoom; windowPointIn reads the same factor.
        m_window->browser()->setZoomFactor(zoom);
        QTRY_COMPARE(eval("window.devicePixelRatio").toDouble(), zoom);
        // Waits for the container too, since one row's frame is added after load.
        QTRY_VERIFY(eval(QStringLiteral("!!document.querySelector('%1')").arg(container)).toBool());
        // The frames' own pages (a frameset's load waits for its frames).
        QTRY_VERIFY(eval("document.readyState === 'complete' && [...document.querySelectorAll("
                         "'iframe')].every((f) => loadedFrames.has(f))")
                        .toBool());
        // A full drag, released over the field, so a handle is recorded.
        drag({windowPointIn(container, inside)});
        QCOMPARE(box()->text(), boxText);
        QVERIFY(!m_window->probe().handle().isEmpty());
        m_window->browser()->setZoomFactor(1.0);
    }

    // A frame of another site is filled only once the user allowed its origin for the site;
    // a yes or no is kept with the site and asked once, a dismissed question asked again.
    void asksBeforeFillingAFrameOfAnotherSite_data() {
        // Each row uses its own site id, because answers stay in the shared database and would
        // otherwise leak between rows.
        QTest::addColumn<int>("siteId");
        QTest::addColumn<platform::MessageAnswer>("answer");
        QTest::addColumn<QString>("summary");
        QTest::newRow("allowed") << 40 << platform::MessageAnswer::Yes
                                 << "填表完成：2 项已填，0 项未找到";
        QTest::newRow("refused") << 41 << platform::MessageAnswer::No
                                 << "填表完成：1 项已填，0 项未找到，1 项框架未允许";
        QTest::newRow("dismissed") << 42 << platform::MessageAnswer::Cancel
                                   << "填表完成：1 项已填，0 项未找到，1 项框架未允许";
    }
    void asksBeforeFillingAFrameOfAnotherSite() {
        QFETCH(int, siteId);
        QFETCH(platform::MessageAnswer, answer);
        QFETCH(QString, summary);
        // insert or ignore lets the insert succeed when a site row with this id already exists.
        QVERIFY(testsupport::runSql(
            m_context.databasePath(),
            QStringLiteral("insert or ignore into 网站表(网站id,网站名称,网站类型,网站注册地址) "
                           "values(%1,'框架%1','综合','http://a/');")
                .arg(siteId)));
        loadPage(QStringLiteral("frames/othersite.html"));
        // Answers about frames are kept per site, so the window must have this site current.
        m_window->setCurrentSiteId(catalog::SiteId{siteId});
        // Two rows to fill; the summaries show the second is counted only when the frame's origin
        // is allowed.
        m_window->actionRows().replaceAll(
            {QStringLiteral("<name='user' type='text' value='u'/>"),
             QStringLiteral("<name='email' type='text' value='【公司名称】'/>")});
        // The question must show the pages server's origin.
        const QString origin = QStringLiteral("http://localhost:%1").arg(m_pages->server().port());
        const bool dismissed = answer == platform::MessageAnswer::Cancel;
        // Two runs: the second shows whether the first answer was kept.
        for (int run = 0; run < 2; ++run) {
            m_messages.clear();
            // An answer is queued only where a question is expected; on a second run after Yes or
            // No none is queued and none may be shown.
            if (run == 0 || dismissed)
                m_messages.queueAnswer(answer);
            QSignalSpy done(&m_window->playback(), &Playback::finished);
            click(u"执行动作_按钮");
            QVERIFY(done.wait(15000));
            QCOMPARE(status(), summary);
            // Asked on the first run only, with the origin shown; a dismissed question again.
            QCOMPARE(m_messages.shown().size(), run == 0 || dismissed ? size_t(1) : size_t(0));
            if (!m_messages.shown().empty()) {
                QVERIFY(m_messages.texts().first().contains(origin));
                QCOMPARE(m_messages.shown().front().buttons, platform::MessageButtons::YesNoCancel);
            }
        }
        using Answers = std::vector<catalog::SiteCatalog::FrameAnswer>;
        // Cancel keeps nothing; Yes or No keeps one entry, the origin with true for Yes and false
        // for No.
        const Answers kept = dismissed ? Answers{}
                                       : Answers{{origin, answer == platform::MessageAnswer::Yes}};
        QCOMPARE(m_catalog->frameAnswers(catalog::SiteId{siteId}).value(), kept);
    }

    // The summary counts each kind of result.
    void summaryCountsEachKind() {
        loadPage(QStringLiteral("kinds.html"));
        // Five rows, one for each count in the summary; the last value holds an apostrophe.
        m_window->actionRows().replaceAll(
            {QStringLiteral("<name='company' type='text' value='【公司名称】'/>"),
             QStringLiteral("<name='code' type='text' value='abc'/>"),
             QStringLiteral("<name='city' type='SELECT' value='5,x'/>"),
             QStringLiteral("<name='nope' type='text' value='x'/>"),
             QStringLiteral("<name='co' type='text' value='O'Brien'/>")});
        // The select's option never comes; it is waited for a second here.
        m_window->playback().setPageWait(1000);
        QSignalSpy done(&m_window->playback(), &Playback::finished);
        click(u"执行动作_按钮");
        QVERIFY(done.wait(15000));
        // Back to the default for any later run on this window.
        m_window->playback().setPageWait(Playback::kDefaultPageWaitMs);
        QCOMPARE(status(), QStringLiteral("填表完成：1 项已填，1 项未找到，1 项值不符，"
                                          "1 项无法读取，1 项选项缺失"));
        // Playback leaves the cursor at 1.
        QCOMPARE(m_window->actionRows().cursor(), 1);
    }

    // Probe, bind through the menu, insert; the refusals and their messages.
    void recordsActions() {
        // The user field is recorded before binding a profile value to it.
        drag({windowPointOf("user")});
        auto* menu = m_window->findChild<QMenu*>(QStringLiteral("绑定模板列表"));
        QVERIFY(menu);
        // The cursor is put at a known place so the menu's position can be checked against it.
        QCursor::setPos(m_window->mapToGlobal(QPoint(300, 300)));
        click(u"绑定企业资料_按钮");
        QTRY_VERIFY(menu->isVisible());
        // The menu opens 40 pixels right of and 110 above the cursor.
        QCOMPARE(menu->pos(), QCursor::pos() + QPoint(40, -110));
        // The first entry binds the profile placeholder shown in the box.
        menu->actions().first()->trigger();
        menu->hide();
        QCOMPARE(box()->text(), QStringLiteral("user=【用户名】"));
        click(u"插入动作_按钮");
        find<QLineEdit>(u"延时秒数_编辑框")->setText(QStringLiteral("3"));
        // A delay row takes the seconds from its edit box, here 3.
        click(u"加延时_按钮");
        QCOMPARE(m_window->actionRows().lines(),
                 (QStringList{"<name='user' type='text' value='【用户名】'/>",
                              "<name='延时' type='delay' value='3'/>"}));
        auto* list = find<QTableWidget>(u"高级表格1");
        // Column 0 numbers rows from 1, so table row 1 shows 2.
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("2"));

        // A name with an empty value is refused with a status message.
        box()->setText(QStringLiteral("user="));
        click(u"插入动作_按钮");
        QCOMPARE(status(), QStringLiteral("无法插入动作，不支持此动作！"));

        // A click on row 1 puts the cursor there; insertion goes above, deletion takes it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0, 1)).center());
        QCOMPARE(m_window->actionRows().cursor(), 1);
        box()->setText(QStringLiteral("user=x"));
        click(u"插入动作_按钮");
        QCOMPARE(m_window->actionRows().text(1),
                 QStringLiteral("<name='user' type='text' value='x'/>"));
        // Three rows now, the last numbered 3.
        QCOMPARE(list->item(2, 0)->text(), QStringLiteral("3"));
        // Deletion takes the row at the cursor, the one just inserted, leaving two.
        click(u"删除动作_按钮");
        QCOMPARE(m_window->actionRows().count(), 2);
        QCOMPARE(m_window->actionRows().cursor(), 1);

        // Binding to a select leaves the box; to an element without a name is refused.
        drag({windowPointOf("province")});
        // Binding to a select leaves its recorded index and text as they were.
        m_window->findChild<QMenu*>(QStringLiteral("绑定模板列表"))->actions().first()->trigger();
        QCOMPARE(box()->text(), QStringLiteral("province=3,北京"));
        // The unnamed input is probed, then binding to it is refused.
        drag({windowPointOf(kAnonymous)});
        menu->actions().first()->trigger();
        QCOMPARE(status(), QStringLiteral("当前元素为空，无法识别，置动作失败！"));
    }

    // A form built with Element Plus: its fields have no name and ids drawn anew at every
    // load, its drop-down no native select. Probed with the mouse, each field is named by the
    // text beside it; played on a fresh load, every value reaches the page's model.
    void recordsALibraryFormWithTheMouse() {
        // Lists the model's non-empty keys, sorted, as key=value joined by spaces.
        const QString model = QStringLiteral(
            "Object.keys(model).sort().filter((k) => model[k])"
            ".map((k) => k + '=' + model[k]).join(' ')");
        loadPage(QStringLiteral("ui/element_form.html"));
        // Waits until the library has rendered its inputs.
        QTRY_VERIFY(eval("document.querySelectorAll('form input').length").toInt() >= 4);
        // Set in the model directly, standing for a choice already made in the page.
        eval("model.province = '浙江省'"); // the user chose it in the page
        // Each value is appended to what the probe put in the box; the drop-down's is empty
        // because the probe already gives index and text.
        const QList<std::pair<QString, QString>> fields{
            {" .el-form-item:nth-child(1) input", "华达"},
            {" .el-form-item:nth-child(3) .el-select__wrapper", ""},
            {" .el-form-item:nth-child(5) input", "13800000000"}};
        for (const auto& [selector, value] : fields) {
            drag({windowPointOf(selector)});
            box()->setText(box()->text() + value);
            click(u"插入动作_按钮");
        }
        // Fields without names are recorded by the label or placeholder text beside them.
        QCOMPARE(m_window->actionRows().lines(),
                 (QStringList{"<name='@label:公司名称' type='text' value='华达'/>",
                              "<name='@label:所在省份' type='SELECT' value='2,浙江省'/>",
                              "<name='@placeholder:手机号码' type='text' value='13800000000'/>"}));

        // A fresh load draws new ids, so playback must find the fields by that text.
        loadPage(QStringLiteral("ui/element_form.html"));
        QTRY_VERIFY(eval("document.querySelectorAll('form input').length").toInt() >= 4);
        QSignalSpy done(&m_window->playback(), &Playback::finished);
        click(u"执行动作_按钮");
        QVERIFY(done.wait(30000));
        QCOMPARE(status(), QStringLiteral("填表完成：3 项已填，0 项未找到"));
        QCOMPARE(eval(model).toString(),
                 QStringLiteral("company=华达 mobile=13800000000 province=浙江省"));
    }

    void savesTheScript() {
        // No site is current yet, so the first save is refused.
        m_window->actionRows().replaceAll({QStringLiteral("<name='a' type='text' value='b'/>")});
        click(u"保存配置_按钮");
        QCOMPARE(status(), QStringLiteral("保存配置失败,请选择网站！"));
        m_window->setCurrentSiteId(catalog::SiteId{3});
        click(u"保存配置_按钮");
        QCOMPARE(status(), QStringLiteral("保存配置成功！"));
        // Each line is stored followed by CRLF, the last included.
        QCOMPARE(storedScript(m_context.databasePath()),
                 QStringLiteral("<name='a' type='text' value='b'/>\r\n"));
        // Emptied first, so the one row afterwards comes from the database.
        m_window->actionRows().replaceAll({});
        m_window->loadFillScript(catalog::SiteId{3});
        QCOMPARE(m_window->actionRows().count(), 1);
    }

    // "测试动作" plays the list on the page and sums the run up; a second press waits its turn.
    void playsTheList() {
        m_window->actionRows().replaceAll(
            {QStringLiteral("<name='user' type='text' value='【公司名称】'/>"),
             QStringLiteral("<name='nope' type='text' value='x'/>"),
             QStringLiteral("<name='sex' type='radio' value='1'/>")});
        QSignalSpy done(&m_window->playback(), &Playback::finished);
        // The second click lands while the first run is still going.
        click(u"执行动作_按钮");
        click(u"执行动作_按钮");
        // The running message shows while the first run plays.
        QCOMPARE(status(), QStringLiteral("正在执行动作，请稍候！"));
        QVERIFY(done.wait(15000));
        // nope matches no field on the page; the other two rows fill.
        QCOMPARE(status(), QStringLiteral("填表完成：2 项已填，1 项未找到"));
        QCOMPARE(eval("document.getElementById('user').value").toString(), QStringLiteral("华达"));
        QCOMPARE(eval("document.getElementById('sex1').checked").toBool(), true);
        // One finished signal: the second click started no run.
        QCOMPARE(done.size(), 1);
        // On purpose: a while in which a second run would end; there is none.
        QTest::qWait(500);
        QCOMPARE(done.size(), 1);
    }

    // What no line can carry is refused with a reason; stored lines that cannot be read show
    // as such and are stored back as they were.
    void refusesWhatALineCannotCarry() {
        loadPage(QStringLiteral("odd_names.html"));
        drag({windowPointOf("user")});
        QCOMPARE(box()->text(), QStringLiteral("user="));
        // A name with a space cannot be written into a line; the box is cleared and the status
        // gives the reason.
        drag({windowPointOf(QStringLiteral(" input[name=\"first name\"]"))});
        QCOMPARE(box()->text(), QString());
        QCOMPARE(status(), QStringLiteral("无法记录：元素名称含空格、引号或 />"));
        drag({windowPointOf("lastName")});
        QCOMPARE(box()->text(), QStringLiteral("lastName="));

        m_window->actionRows().replaceAll({});
        // A value with an apostrophe is refused on insert, and the list stays empty.
        box()->setText(QStringLiteral("lastName=O'Brien"));
        click(u"插入动作_按钮");
        QCOMPARE(status(), QStringLiteral("无法插入动作：值中不能有 ' 或 />"));
        QCOMPARE(m_window->actionRows().count(), 0);

        const QString good = QStringLiteral("<name='user' type='text' value='【用户名】'/>");
        const QString apostrophe = QStringLiteral("<name='n' type='text' value='O'Brien'/>");
        const QString spaced = QStringLiteral("<name='first name' type='text' value='x'/>");
        // Stored as the save button writes it, CRLF after every line.
        const QString stored = good + "\r\n" + apostrophe + "\r\n" + spaced + "\r\n";
        QVERIFY(testsupport::runSql(
            m_context.databasePath(),
            QStringLiteral("update 网站表 set 注册配置脚本='%1' where 网站id=3;")
                .arg(QString(stored).replace("'", "''"))));
        m_window->setCurrentSiteId(catalog::SiteId{3});
        m_window->loadFillScript(catalog::SiteId{3});
        auto* list = find<QTableWidget>(u"高级表格1");
        // All three stored lines get a row, the two unreadable ones included.
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->item(0, 1)->toolTip(), good);
        for (int row : {1, 2}) {
            // Unreadable rows carry the note at the start of their tool tip and a different text
            // colour from the readable row.
            QVERIFY(list->item(row, 1)->toolTip().startsWith(ActionListView::unreadableNote()));
            QVERIFY(list->item(row, 1)->foreground() != list->item(0, 1)->foreground());
        }
        QCOMPARE(list->item(2, 1)->text(), spaced);
        click(u"保存配置_按钮");
        QCOMPARE(status(), QStringLiteral("保存配置成功！"));
        // The save writes the unreadable lines back as they were, so the stored text comes back
        // identical.
        QCOMPARE(storedScript(m_context.databasePath()), stored);
    }

    // Row numbers from 10 up show whole, every line shows whole in its row (a long one
    // wrapped), and the mouse over a row shows its line.
    void actionListIsReadable() {
        const QString longLine =
            QStringLiteral("<name='ctl00$ContentPlaceHolder1$txtCompanyIntroduction' "
                           "type='TEXTAREA' value='%1【公司简介】'/>")
                .arg(QString(120, QLatin1Char('x')));
        QStringList lines;
        // 120 rows, so numbers of one, two and three digits appear; row 100 holds the long line.
        for (int i = 1; i <= 120; ++i)
            lines << (i == 100 ? longLine
                               : QStringLiteral("<name='f%1' type='text' value='v'/>").arg(i));
        m_window->actionRows().replaceAll(lines);
        auto* list = find<QTableWidget>(u"高级表格1");

        // Paints one cell through its column's delegate into the recorder and returns the joined
        // text, or the first run drawn outside the cell, prefixed with a marker.
        const auto drawnIn = [list](int row, int col) -> QString {
            const QModelIndex index = list->model()->index(row, col);
            // Scrolling first makes the cell's visual rectangle valid for painting.
            list->scrollTo(index);
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.widget = list;
            option.font = list->font();
            option.rect = list->visualRect(index);
            TextRecorder device;
            QPainter painter(&device);
            list->itemDelegateForColumn(col)->paint(&painter, option, index);
            painter.end();
            // Half a pixel of slack takes in text boxes that fall on fractional coordinates.
            const QRectF cell = QRectF(option.rect).adjusted(-0.5, -0.5, 0.5, 0.5);
            QString text;
            for (const TextRecorder::Drawn& d : device.drawn) {
                if (!cell.contains(d.box))
                    return QStringLiteral("outside its cell: ") + d.text;
                text += d.text;
            }
            return text;
        };
        // Rows 8, 9, 99 and 119 must show 9, 10, 100 and 120 in full.
        for (int number : {9, 10, 100, 120})
            QCOMPARE(drawnIn(number - 1, 0), QString::number(number));
        // Wrapped over several lines; the spaces it breaks at are not drawn.
        QVERIFY(list->rowHeight(99) > 2 * list->rowHeight(0));
        // Spaces are removed on both sides because the wrap drops the spaces it breaks at.
        QCOMPARE(drawnIn(99, 1).remove(QLatin1Char(' ')), QString(longLine).remove(' '));
        QCOMPARE(drawnIn(0, 1), lines.first());

        // Scrolled into view before the mouse moves over it, so the tool tip can show.
        const QModelIndex tenth = list->model()->index(9, 1);
        list->scrollTo(tenth);
        QTest::mouseMove(list->viewport(), list->visualRect(tenth).center());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), lines[9]);
    }

    // A long site name gives way in its middle inside its label, never under "管理"; the
    // whole name is the label's tool tip.
    void currentSiteNameIsReadable() {
        // Long enough not to fit in the label beside the manage button.
        const QString name = QStringLiteral("跨站(框架)F08改跨站(框架)F08改");
        QVERIFY(testsupport::runSql(
            m_context.databasePath(),
            QStringLiteral("insert into 网站表(网站id,网站名称,网站类型,网站注册地址) "
                           "values(4,'%1','综合','http://b.example/');")
                .arg(name)));
        // Reloads the list so the new row appears.
        m_window->refreshSiteList();
        platform::GridControl& sites = m_window->sites().grid();
        // Earlier tests leave sites of their own in the list; find this one's row.
        int row = 1;
        // Rows are searched from 1; the list shows each name followed by "(0)".
        while (row < sites.rows() && sites.cellText(row, 1) != name + QStringLiteral("(0)"))
            ++row;
        QVERIFY(row < sites.rows());
        // A double click makes the site current and writes its name into the label.
        testsupport::doubleClickCell(sites, row, 1);
        auto* label = find<QLabel>(u"标签7");
        QCOMPARE(label->text(), QStringLiteral("当前网站：") + name);
        QCOMPARE(label->toolTip(), name);
        // The label ends before the manage button begins.
        QVERIFY(label->geometry().right() < find<QPushButton>(u"管理_按钮")->geometry().left());

        TextRecorder device;
        // Renders the label into the recorder to see which text is drawn and where.
        label->render(&device);
        QString drawn;
        for (const TextRecorder::Drawn& d : device.drawn) {
            QVERIFY2(QRectF(label->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(d.box),
                     qPrintable(d.text));
            drawn += d.text;
        }
        QVERIFY2(drawn.startsWith(QStringLiteral("当前网站：跨站")), qPrintable(drawn));
        // The name is cut in its middle: the start and end stay, with the ellipsis character
        // U+2026 between.
        QVERIFY2(drawn.contains(QChar(0x2026)) && drawn.endsWith(QStringLiteral("08改")),
                 qPrintable(drawn));
        // The row is removed so later tests do not find this site.
        QVERIFY(testsupport::runSql(m_context.databasePath(),
                                    QStringLiteral("delete from 网站表 where 网站id=4;")));
    }

    // Tab walks the window's controls in reading order and never into the page; F6 goes into
    // the page and back to the address box.
    void keyboardWalksTheControls() {
        // The window must be active for key events to move focus.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* address = find<QLineEdit>(u"网址_编辑框");
        address->setFocus(Qt::TabFocusReason);
        const auto inPage = [this] {
            QWidget* focus = QApplication::focusWidget();
            return focus == m_window->browser() || m_window->browser()->isAncestorOf(focus);
        };
        QStringList visited;
        // At most 40 steps, so a walk that never gets back to the address box still ends.
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!inPage());
            // Coming back to the address box closes the cycle.
            if (QApplication::focusWidget() == address)
                break;
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited,
                 (QStringList{"跳转_按钮", "复制网址_按钮", "站名_编辑框", "添网站_按钮",
                              "工作台网站列表", "管理_按钮", "用户名_组合框", "密码_编辑框",
                              "保存帐户_按钮", "注册帐户_按钮", "上一个_按钮", "下一个_按钮",
                              "高级表格1", "元素名称_编辑框", "绑定企业资料_按钮",
                              "插入动作_按钮", "删除动作_按钮", "自动识别_按钮",
                              "延时秒数_编辑框", "加延时_按钮", "保存配置_按钮",
                              "执行动作_按钮"}));
        auto* search = find<QLineEdit>(u"站名_编辑框");
        search->setFocus(Qt::TabFocusReason);
        // Shift+Tab from the search box goes to the copy button, skipping the browser.
        QTest::keyClick(search, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("复制网址_按钮"));

        // F6 moves focus into the page, and F6 again brings it back to the address box.
        QTest::keyClick(address, Qt::Key_F6);
        QTRY_VERIFY(inPage());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_VERIFY(address->hasFocus());
    }

    // A layui form: the probe dragged onto the boxes layui draws records the hidden native
    // select, radio and agreement box behind them; "测试动作" clicks those boxes, and layui's
    // form holds every value, its boxes showing each.
    void recordsAndPlaysALayuiForm() {
        loadPage(QStringLiteral("ui/layui_form.html"));
        // Waits up to 10 s for the page to set its ready flag once layui is set up.
        QTRY_VERIFY_WITH_TIMEOUT(eval("window.layuiReady === true").toBool(), 10000);
        // The user picks the industry in layui's list first.
        eval("document.querySelector('select[name=industry] + div dd[lay-value=wj]').click()");
        // The targets are layui's drawn boxes just after the hidden native fields, which the probe
        // records instead.
        const QList<std::pair<QString, QString>> fields{
            {" select[name=industry] + .layui-form-select", "industry=2,五金工具"},
            {" input[value=foreign] + .layui-form-radio", "kind=foreign"},
            {" input[name=agree] + .layui-form-checkbox", "agree=checked"},
        };
        for (const auto& [target, boxText] : fields) {
            drag({windowPointOf(target)});
            QCOMPARE(box()->text(), boxText);
            click(u"插入动作_按钮");
        }
        QCOMPARE(m_window->actionRows().lines(),
                 (QStringList{"<name='industry' type='SELECT' value='2,五金工具'/>",
                              "<name='kind' type='radio' value='foreign'/>",
                              "<name='agree' type='checkbox' value='checked'/>"}));

        // A fresh load, so the values played come from the recorded lines alone.
        loadPage(QStringLiteral("ui/layui_form.html"));
        QTRY_VERIFY_WITH_TIMEOUT(eval("window.layuiReady === true").toBool(), 10000);
        QSignalSpy done(&m_window->playback(), &Playback::finished);
        click(u"执行动作_按钮");
        QVERIFY(done.wait(15000));
        QCOMPARE(status(), QStringLiteral("填表完成：3 项已填，0 项未找到"));
        // layui's form returns the played values; fields that had no line stay empty.
        QCOMPARE(eval("JSON.stringify(layui.form.val('reg'))").toString(),
                 QStringLiteral(R"({"company":"","province":"","city":"","industry":"wj",)"
                                R"("kind":"foreign","agree":"on"})"));
        QCOMPARE(eval("document.querySelector('select[name=industry] + div input').value")
                     .toString(),
                 QStringLiteral("五金工具"));
        // One check box and one radio show layui's checked look.
        QCOMPARE(eval("document.querySelectorAll('.layui-form-checked, .layui-form-radioed')"
                      ".length")
                     .toInt(),
                 2);
    }

    // "自动识别" fills the list with a draft of the page's fields and stores nothing.
    void draftsTheList() {
        loadPage(QStringLiteral("register.html"));
        m_window->setCurrentSiteId(catalog::SiteId{3});
        // Read beforehand to show the draft stores nothing.
        const QString stored = storedScript(m_context.databasePath());
        // A recorded script is replaced only when the user says so.
        const QStringList recorded{"<name='tel' type='text' value='【区号】-【电话号码】'/>",
                                   "<name='province' type='SELECT' value='2,上海'/>"};
        m_window->actionRows().replaceAll(recorded);
        m_messages.clear();
        // No keeps the recorded lines.
        m_messages.queueAnswer(platform::MessageAnswer::No);
        click(u"自动识别_按钮");
        // The question shows how many actions would be replaced.
        QCOMPARE(m_messages.texts(), QStringList{"替换当前的 2 个动作？"});
        QCOMPARE(m_messages.shown().front().buttons, platform::MessageButtons::YesNo);
        // On purpose: a while in which a refused draft would reach the list; it does not.
        QTest::qWait(300);
        QCOMPARE(m_window->actionRows().lines(), recorded);
        // Yes lets the draft replace the list.
        m_messages.queueAnswer(platform::MessageAnswer::Yes);
        click(u"自动识别_按钮");
        // The earlier question is still recorded, hence two texts.
        QCOMPARE(m_messages.texts().size(), 2);
        // The draft arrives asynchronously, so the list is polled until it changes.
        QVERIFY(QTest::qWaitFor([this] { return m_window->actionRows().count() != 2; }, 5000));
        QCOMPARE(m_window->actionRows().lines(),
                 (QStringList{"<name='username' type='text' value='【用户名】'/>",
                              "<name='pwd' type='password' value='【密码】'/>",
                              "<name='company' type='text' value='【公司名称】'/>",
                              "<name='contact' type='text' value='【真实姓名】'/>",
                              "<name='email' type='text' value='【电子邮箱】'/>",
                              "<name='intro' type='TEXTAREA' value='【公司简介】'/>"}));
        QCOMPARE(status(), QStringLiteral("自动识别：6 个动作，请检查后保存配置"));
        QCOMPARE(storedScript(m_context.databasePath()), stored);
    }

    // "半自动注册" opens the workbench modally; playback types the profile page's texts as
    // they stand, unsaved edits included.
    void openedFromTheMainWindow() {
        // Only the workbench opened from the main window should exist.
        m_window.reset();
        shell::MainWindow main(m_context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // An edit left unsaved on the profile page, which playback must still type.
        main.profilePage()
            ->findChild<QLineEdit*>(QStringLiteral("公司名称_编辑框"))
            ->setText(QStringLiteral("未保存公司"));

        QString typed;
        bool wasModal = false;
        // The workbench opens modally, so the click below does not return until it closes; this
        // timer runs inside its modal loop to drive it.
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            // Nothing to do until the workbench is the active modal widget.
            auto* workbench = qobject_cast<WorkbenchWindow*>(QApplication::activeModalWidget());
            if (!workbench)
                return;
            // Stopped at once so the slot runs only once.
            poll.stop();
            wasModal = workbench->isModal() &&
                       workbench->windowTitle() == QStringLiteral("半自动注册网站帐户：");
            QSignalSpy loaded(workbench->browser(), &QWebEngineView::loadFinished);
            workbench->browser()->load(m_pages->url(QStringLiteral("probe.html")));
            // Nested waits inside the slot keep the modal loop's events flowing.
            if (loaded.wait(20000)) {
                workbench->actionRows().replaceAll(
                    {QStringLiteral("<name='user' type='text' value='【公司名称】'/>")});
                QSignalSpy played(&workbench->playback(), &Playback::finished);
                workbench->findChild<QPushButton*>(QStringLiteral("执行动作_按钮"))->click();
                if (played.wait(15000))
                    typed = played.first().first().value<QList<ActionResult>>().value(0).value;
            }
            // Closing ends the modal loop, so the mouse click below returns.
            workbench->close();
        });
        poll.start();
        // Opens the workbench; the timer has already started and finds it.
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("半自动注册_按钮")),
                          Qt::LeftButton);
        QVERIFY(wasModal);
        QCOMPARE(typed, QStringLiteral("未保存公司"));
    }
};

QTEST_MAIN(TestWorkbenchWindow)
#include "test_workbench_window.moc"
