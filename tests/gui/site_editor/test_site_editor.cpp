/*
 * Drives the site editor dialog, the site deletion routine and the frame permissions dialog
 * through Qt Test, and checks each against what a raw SQLite read of the database file shows. Each
 * test builds a Fixture: a temporary program directory with a database, a context whose message
 * boxes answer from a script, and a SiteCatalog on that database. seedSites inserts rows directly,
 * and Fixture::editor opens a shown SiteEditor whose saves are counted from the catalog's
 * siteAdded and siteChanged signals. Helpers find controls by object name, fill the three edit
 * boxes and click save. The checks then compare the scripted message texts, box contents, dialog
 * visibility and database rows.
 */
#include "lumarc/gui/site_editor/frame_permissions_dialog.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/gui/site_editor/site_editor.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/app/app_context.h"
#include "lumarc/store/database.h"
#include "platform/gbk_limit.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"
#include "tests/support/program_dir.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <memory>

using catalog::SiteEditor;
using catalog::SiteEditorMode;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// Registers these enums with Qt's meta-type system so QTest::addColumn and QFETCH can carry them
// as data columns; without this the _data functions that use them would not compile.
Q_DECLARE_METATYPE(SiteEditorMode)
Q_DECLARE_METATYPE(MessageAnswer)
Q_DECLARE_METATYPE(platform::FailureKind)

namespace {

// Object names the editor gives its three edit boxes. box() looks controls up by these names, so a
// renamed control stops the whole run with qFatal.
const QString kNameBox = QStringLiteral("网站名称_编辑框");
const QString kTypeBox = QStringLiteral("网站类型_编辑框");
const QString kAddressBox = QStringLiteral("注册地址_编辑框");
// The question names the site that goes.
QString deleteQuestion(const QString& name) {
    // Tests compare a scripted message text to this exact string, so any change to the routine's
    // wording or punctuation fails deleteAsksFirst and deleteIsAllOrNothing.
    return QStringLiteral("删除网站「") + name + QStringLiteral("」，将同时删除此网站所有帐户，是否删除？");
}

// Rows of a query as "a|b|c" lines, read with a raw handle so the test sees what the file
// holds, not what the program's own layer reads back.
QStringList rowsOf(const QString& path, const char* sql) {
    QStringList lines;
    sqlite3* db = nullptr;
    // Opened read-only, so a missing file gives the single <cannot open> line instead of a newly
    // created empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here before
        // returning; closing a null handle does nothing.
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt* stmt = nullptr;
    // A query that does not prepare, such as one on a dropped table, adds the <bad query> line and
    // leaves stmt null, so the loop below reads nothing. deleteAsksFirst expects exactly this line
    // once 框架来源表 is gone.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        lines << QStringLiteral("<bad query>");
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // A NULL column is spelled <null> so that it differs from an empty string in
            // comparisons.
            cells << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                          ? QStringLiteral("<null>")
                          : QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
        }
        lines << cells.join(u'|');
    }
    // sqlite3_finalize accepts a null statement, so the bad-query path needs no separate branch
    // here.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return lines;
}

// The whole site table in id order, one line per site: id, name, type, registration address.
QStringList sites(const QString& path) {
    return rowsOf(path,
                  "select 网站id, 网站名称, 网站类型, 网站注册地址 from 网站表 order by 网站id");
}

// Accounts in id order as username|site id; used to see which accounts a deletion took along with
// its site.
QStringList accountRows(const QString& path) {
    return rowsOf(path, "select 用户名, 网站id from 用户表 order by 用户id");
}

// Frame answers ordered by site and then origin, so comparisons do not depend on insertion order.
// The last column holds 1 for a true answer and 0 for a false one, as the checks in
// frameAnswersInAnOlderDatabase show.
QStringList frameRows(const QString& path) {
    return rowsOf(path, "select 网站id, 来源, 允许 from 框架来源表 order by 网站id, 来源");
}

// A program directory with dat.db and a context whose message boxes answer from a script.
struct Fixture {
    // Declared first, so it is destroyed last, after the catalog and context that use its path.
    testsupport::TempProgramDir dir;
    // Records every message shown, through texts() and shown(), and replies with answers queued by
    // queueAnswer. It must be declared before context, which is built from it.
    platform::ScriptedMessageBoxes messages;
    // Members initialise in declaration order, so this reference to messages is only valid because
    // messages comes first.
    core::AppContext context{messages};
    std::unique_ptr<catalog::SiteCatalog> catalog;
    // Counts stores reported by the catalog's signals. Each test expects either 0 or 1.
    int saves = 0;

    Fixture() {
        // Set before the catalog below is built from context.databasePath().
        context.programDir = dir.path();
        // The database file must exist before any test seeds or reads it.
        dir.createDatabase();
        catalog = std::make_unique<catalog::SiteCatalog>(context.databasePath());
    }
    // Path to the same dat.db, used for every raw read and write the tests make.
    QString db() const { return dir.databasePath(); }

    // Adds sites by name (type "综合", address "http://<n>.example/reg"); answers their ids.
    QStringList seedSites(const QStringList& names) {
        QStringList ids;
        for (const QString& name : names) {
            QString quoted = name;
            // Single quotes are doubled for the SQL literal, so a name containing an apostrophe is
            // stored as typed.
            quoted.replace(u'\'', QStringLiteral("''"));
            const QString sql = u"insert into 网站表(网站名称,网站类型,网站注册地址,网站排名,"
                                u"注册配置脚本) values('" +
                                quoted + u"','综合','http://" + QString::number(ids.size()) +
                                u".example/reg','100名','脚本')";
            // A failed seed aborts the run, since no later check would mean anything without the
            // rows.
            if (!testsupport::runSql(db(), sql))
                qFatal("cannot seed a site");
            // The largest id is taken as the row just inserted. If that read fails, value(0)
            // yields an empty string.
            ids << rowsOf(db(), "select max(网站id) from 网站表").value(0);
        }
        return ids;
    }

    // An empty id becomes SiteId -1. Both counting connections use the dialog as their context
    // object, so they end when the dialog is destroyed, and a second editor in the same test does
    // not count saves twice.
    std::unique_ptr<SiteEditor> editor(SiteEditorMode mode, const QString& siteId = {}) {
        const catalog::SiteId site{siteId.isEmpty() ? -1 : siteId.toLongLong()};
        auto dialog = std::make_unique<SiteEditor>(context, *catalog, mode, site);
        // A save is what the catalog says was stored.
        QObject::connect(catalog.get(), &catalog::SiteCatalog::siteAdded, dialog.get(),
                         [this] { ++saves; });
        QObject::connect(catalog.get(), &catalog::SiteCatalog::siteChanged, dialog.get(),
                         [this] { ++saves; });
        // Shown so that isVisible checks and mouse clicks work. show() returns at once even for a
        // modal dialog, unlike exec().
        dialog->show();
        return dialog;
    }
};

// A missing box stops the run here, so callers never dereference null.
QLineEdit* box(QWidget* editor, const QString& name) {
    auto* edit = editor->findChild<QLineEdit*>(name);
    if (edit == nullptr)
        qFatal("no edit box %s", qPrintable(name));
    return edit;
}

// Sets all three boxes in one call; an empty string leaves that box empty, which emptyBoxRefused
// uses.
void fill(QWidget* editor, const QString& name, const QString& type, const QString& address) {
    box(editor, kNameBox)->setText(name);
    box(editor, kTypeBox)->setText(type);
    box(editor, kAddressBox)->setText(address);
}

// Current box texts in name, type, address order, the same order fill takes and the expected lists
// use.
QStringList texts(QWidget* editor) {
    return {box(editor, kNameBox)->text(), box(editor, kTypeBox)->text(),
            box(editor, kAddressBox)->text()};
}

// The save button is found by its object name 按钮1 and clicked with the mouse, so the dialog's own
// click handling runs rather than a direct call.
void clickSave(QWidget* editor) {
    auto* button = editor->findChild<QPushButton*>(QStringLiteral("按钮1"));
    if (button == nullptr)
        qFatal("no save button");
    QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the byte limit of the box's GbkByteLimitValidator, or -1 when the box has no validator
// of that type. controlsAtTheirPlaces uses -1 for boxes without a limit.
int gbkLimit(QLineEdit* edit) {
    const auto* limit = qobject_cast<const platform::GbkByteLimitValidator*>(edit->validator());
    return limit != nullptr ? limit->maxBytes() : -1;
}

// The main window's list of the catalog: the names of its rows, top to bottom.
QStringList names(const catalog::SiteListModel& list) {
    QStringList result;
    // Rows whose siteIdAt is invalid are skipped, so a row without a site adds no name;
    // deleteWithoutSiteAsksNothing deletes through such a row.
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.siteIdAt(row).isValid())
            result << list.siteNameAt(row);
    return result;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with a _data function is run once
// for each row that function adds.
class TestSiteEditor : public QObject {
    Q_OBJECT

private slots:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void windowByMode_data();
    void windowByMode();
    void editLoadsTheSite();
    void duplicateNames_data();
    void duplicateNames();
    void emptyBoxRefused_data();
    void emptyBoxRefused();
    void addStoresExactly_data();
    void addStoresExactly();
    void editStoresOnlyThatSite();
    void failedSaveKeepsEditorOpen_data();
    void failedSaveKeepsEditorOpen();
    void editOfVanishedSiteFails();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteWithoutSiteAsksNothing();
    void deleteIsAllOrNothing_data();
    void deleteIsAllOrNothing();
    void frameAnswersInAnOlderDatabase();
    void framePermissionsFromTheEditor();
    void framePermissionsChangedAndForgotten();
    void screenshots();
};

// Each row names a control by object name, its parent's object name (empty for a direct child of
// the dialog), its exact geometry in parent coordinates, its expected text and its GBK byte limit.
void TestSiteEditor::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("gbkBytes"); // -1: no byte limit

    const QString group = QStringLiteral("分组框1");
    QTest::newRow("group") << group << QString() << QRect(7, 8, 405, 208)
                           << QStringLiteral("添加网站：") << -1;
    QTest::newRow("label 1") << QStringLiteral("标签1") << group << QRect(16, 29, 56, 24)
                             << QStringLiteral("网站名称：") << -1;
    QTest::newRow("name box") << kNameBox << group << QRect(80, 27, 310, 25) << QString() << 18;
    QTest::newRow("label 2") << QStringLiteral("标签2") << group << QRect(16, 74, 56, 24)
                             << QStringLiteral("网站类型：") << -1;
    QTest::newRow("type box") << kTypeBox << group << QRect(80, 73, 310, 25) << QString() << 16;
    QTest::newRow("label 3") << QStringLiteral("标签3") << group << QRect(16, 122, 56, 24)
                             << QStringLiteral("注册地址：") << -1;
    QTest::newRow("address box") << kAddressBox << group << QRect(80, 120, 310, 25) << QString()
                                 << -1;
    QTest::newRow("save button") << QStringLiteral("按钮1") << group << QRect(80, 160, 80, 32)
                                 << QStringLiteral("保存") << -1;
    QTest::newRow("web pane") << QStringLiteral("互联网浏览器1") << QString()
                              << QRect(8, 224, 402, 114) << QString() << -1;
}

void TestSiteEditor::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, gbkBytes);

    // Edit mode with a seeded site, so the group title checked is the one shown while editing.
    Fixture f;
    auto editor = f.editor(SiteEditorMode::Edit, f.seedSites({QStringLiteral("阿里巴巴")})[0]);
    auto* control = editor->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // For a direct child of the dialog, parentWidget() is the dialog itself, whose object name the
    // rows expect to be empty.
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    QCOMPARE(control->geometry(), geometry);
    // isVisible is true only if every ancestor is shown too, so a hidden group box fails this for
    // all of its children.
    QVERIFY(control->isVisible());

    // Each kind of control is checked on the one property it carries; a control of any other kind
    // fails the row.
    if (auto* group = qobject_cast<QGroupBox*>(control))
        QCOMPARE(group->title(), text); // the same title in mode Edit
    else if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(gbkLimit(edit), gbkBytes);
    else if (auto* pane = qobject_cast<platform::WebPane*>(control))
        QVERIFY(pane->url().isEmpty()); // never navigated
    else
        QFAIL("unexpected kind of control");
}

void TestSiteEditor::windowByMode_data() {
    QTest::addColumn<SiteEditorMode>("mode");
    QTest::addColumn<QString>("caption");
    QTest::newRow("add") << SiteEditorMode::Add << QStringLiteral("添加网站：");
    QTest::newRow("edit") << SiteEditorMode::Edit << QStringLiteral("编辑网站：");
}

void TestSiteEditor::windowByMode() {
    QFETCH(SiteEditorMode, mode);
    QFETCH(QString, caption);

    Fixture f;
    // A site id is passed in both modes, so the Add row also checks that Add ignores the id it is
    // given.
    const QString id = f.seedSites({QStringLiteral("阿里巴巴")})[0];
    auto editor = f.editor(mode, id);
    QCOMPARE(editor->windowTitle(), caption);
    QVERIFY(editor->isModal());
    // Minimum size equal to maximum size means the window cannot be resized.
    QCOMPARE(editor->size(), QSize(418, 342));
    QCOMPARE(editor->minimumSize(), editor->maximumSize());
    QCOMPARE(editor->pos(), QPoint(50, 50));
    if (mode == SiteEditorMode::Add) // an id given in mode Add loads nothing
        QCOMPARE(texts(editor.get()), QStringList({QString(), QString(), QString()}));
}

void TestSiteEditor::editLoadsTheSite() {
    Fixture f;
    // Two sites are seeded and the second is edited, so loading the wrong row would show the first
    // site's texts.
    const QStringList ids = f.seedSites({QStringLiteral("阿里巴巴"), QStringLiteral("慧聪网")});

    auto editor = f.editor(SiteEditorMode::Edit, ids[1]);
    QCOMPARE(texts(editor.get()), QStringList({QStringLiteral("慧聪网"), QStringLiteral("综合"),
                                               QStringLiteral("http://1.example/reg")}));

    // A site that is gone leaves the boxes empty; the caption stays.
    auto missing = f.editor(SiteEditorMode::Edit, QStringLiteral("999"));
    QCOMPARE(missing->windowTitle(), QStringLiteral("编辑网站："));
    QCOMPARE(texts(missing.get()), QStringList({QString(), QString(), QString()}));
    // No message box is shown for a missing site.
    QVERIFY(f.messages.shown().empty());
}

// The rows expect a new name to count as taken when it occurs inside an existing name, compared
// with letter case, but not when an existing name occurs inside it. Edit mode leaves out only the
// edited site's own row, and Add mode leaves out none, even when it is given an id.
void TestSiteEditor::duplicateNames_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<SiteEditorMode>("mode");
    QTest::addColumn<int>("siteIndex"); // which existing site's id the editor gets; -1 none
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");

    const QString alibaba = QStringLiteral("阿里巴巴");
    const QString alibabaCn = QStringLiteral("阿里巴巴中文站");
    const QString hc = QStringLiteral("慧聪网");
    const auto add = SiteEditorMode::Add;
    const auto edit = SiteEditorMode::Edit;

    QTest::newRow("new name inside an existing one")
        << QStringList{alibabaCn} << add << -1 << alibaba << true;
    QTest::newRow("existing name inside the new one")
        << QStringList{alibaba} << add << -1 << alibabaCn << false;
    QTest::newRow("same name") << QStringList{alibaba} << add << -1 << alibaba << true;
    QTest::newRow("letter case differs") << QStringList{QStringLiteral("MadeInChina")} << add << -1
                                         << QStringLiteral("madeinchina") << false;
    QTest::newRow("empty catalog") << QStringList{} << add << -1 << alibaba << false;
    QTest::newRow("edit keeps its own name")
        << QStringList{alibaba, hc} << edit << 0 << alibaba << false;
    QTest::newRow("edit takes part of another's name")
        << QStringList{alibaba, hc} << edit << 0 << QStringLiteral("慧聪") << true;
    // Both sites contain the name. Leaving out the edited site at index 1 still leaves the site at
    // index 0, so the name is taken.
    QTest::newRow("edit excludes only itself")
        << QStringList{alibabaCn, alibaba} << edit << 1 << alibaba << true;
    QTest::newRow("add excludes no site, whatever id it got")
        << QStringList{alibabaCn} << add << 0 << alibaba << true;
}

void TestSiteEditor::duplicateNames() {
    QFETCH(QStringList, existing);
    QFETCH(SiteEditorMode, mode);
    QFETCH(int, siteIndex);
    QFETCH(QString, name);
    QFETCH(bool, taken);

    Fixture f;
    const QStringList ids = f.seedSites(existing);
    const QStringList before = sites(f.db());
    // A siteIndex of -1 passes an empty id, which Fixture::editor turns into SiteId -1.
    auto editor = f.editor(mode, siteIndex >= 0 ? ids[siteIndex] : QString());
    fill(editor.get(), name, QStringLiteral("行业"), QStringLiteral("http://new.example/"));
    clickSave(editor.get());

    // A refused name keeps the dialog open with the typed texts, so nothing has to be typed again,
    // and leaves the table and the save count untouched.
    if (taken) {
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("网站名可能重复！")});
        QCOMPARE(f.messages.shown().front().caption, QStringLiteral("信息："));
        QVERIFY(editor->isVisible());
        QCOMPARE(texts(editor.get()), QStringList({name, QStringLiteral("行业"),
                                                   QStringLiteral("http://new.example/")}));
        QCOMPARE(sites(f.db()), before);
        QCOMPARE(f.saves, 0);
    } else {
        QCOMPARE(f.messages.texts(),
                 QStringList{mode == SiteEditorMode::Add ? QStringLiteral("添加成功！")
                                                         : QStringLiteral("修改成功！")});
        QCOMPARE(f.saves, 1);
        // The joined lines are searched because in Add the new row's id is not known here, and in
        // Edit the changed row keeps its old id.
        QVERIFY(sites(f.db()).join(u'\n').contains(name + u"|行业|http://new.example/"));
    }
}

void TestSiteEditor::emptyBoxRefused_data() {
    QTest::addColumn<SiteEditorMode>("mode");
    QTest::addColumn<int>("emptyBox"); // 0 name, 1 type, 2 address

    // Every mode is paired with every box left empty; 0, 1 and 2 index the values list in the
    // test.
    for (const auto mode : {SiteEditorMode::Add, SiteEditorMode::Edit}) {
        const char* modeName = mode == SiteEditorMode::Add ? "add" : "edit";
        QTest::addRow("%s, no name", modeName) << mode << 0;
        QTest::addRow("%s, no type", modeName) << mode << 1;
        QTest::addRow("%s, no address", modeName) << mode << 2;
    }
}

void TestSiteEditor::emptyBoxRefused() {
    QFETCH(SiteEditorMode, mode);
    QFETCH(int, emptyBox);

    Fixture f;
    const QString id = f.seedSites({QStringLiteral("阿里巴巴")})[0];
    const QStringList before = sites(f.db());
    auto editor = f.editor(mode, id);
    QStringList values{QStringLiteral("慧聪网"), QStringLiteral("综合"),
                       QStringLiteral("http://hc.example/")};
    // Only the chosen value is cleared; the other two stay filled, so the refusal can only come
    // from that one box.
    values[emptyBox].clear();
    fill(editor.get(), values[0], values[1], values[2]);
    clickSave(editor.get());

    // An empty box is refused with no message box at all, unlike a taken name.
    QVERIFY(f.messages.shown().empty());
    QVERIFY(editor->isVisible());
    QCOMPARE(texts(editor.get()), values);
    QCOMPARE(sites(f.db()), before);
    QCOMPARE(f.saves, 0);
}

// Texts with quotes, SQL comment marks, LIKE wildcards, a bracketed word and surrounding spaces;
// the test expects each to come back from the file exactly as typed.
void TestSiteEditor::addStoresExactly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("address");

    QTest::newRow("plain") << QStringLiteral("阿里巴巴") << QStringLiteral("综合")
                           << QStringLiteral("http://www.alibaba.com/reg.htm");
    QTest::newRow("apostrophes") << QStringLiteral("O'Neil商城") << QStringLiteral("'综合'")
                                 << QStringLiteral("http://x.example/reg?a='1';--");
    QTest::newRow("placeholder and SQL text taken literally")
        << QStringLiteral("[网站类型]") << QStringLiteral("%_;") << QStringLiteral(" 空格 ");
}

void TestSiteEditor::addStoresExactly() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, address);

    Fixture f;
    f.seedSites({QStringLiteral("慧聪网")});
    // These locals are captured by reference in the slot below. dialog is set before any save can
    // emit siteAdded.
    bool openDuringAfterSave = false;
    QStringList storedDuringAfterSave;
    SiteEditor* dialog = nullptr;
    auto editor = std::make_unique<SiteEditor>(f.context, *f.catalog, SiteEditorMode::Add,
                                               catalog::SiteId{});
    // Connected here instead of through Fixture::editor, so that at the moment siteAdded fires it
    // can record whether the dialog is still visible and what the file holds.
    QObject::connect(f.catalog.get(), &catalog::SiteCatalog::siteAdded, editor.get(), [&] {
        openDuringAfterSave = dialog->isVisible();
        storedDuringAfterSave = sites(f.db());
    });
    dialog = editor.get();
    editor->show();
    fill(editor.get(), name, type, address);
    clickSave(editor.get());

    // The seeded site comes first with its generated address, then the added site as id 2 with its
    // three texts unchanged.
    const QStringList expected{QStringLiteral("1|慧聪网|综合|http://0.example/reg"),
                               u"2|" + name + u'|' + type + u'|' + address};
    QCOMPARE(sites(f.db()), expected);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("添加成功！")});
    // The boxes are emptied after the add, even though the dialog then closes.
    QCOMPARE(texts(editor.get()), QStringList({QString(), QString(), QString()}));
    // The list refresh runs while the editor is still open, and sees the new site.
    QVERIFY(openDuringAfterSave);
    QCOMPARE(storedDuringAfterSave, expected);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->result(), int(QDialog::Accepted));
}

void TestSiteEditor::editStoresOnlyThatSite() {
    Fixture f;
    const QStringList ids = f.seedSites({QStringLiteral("阿里巴巴"), QStringLiteral("慧聪网")});
    auto editor = f.editor(SiteEditorMode::Edit, ids[0]);
    // Quotes in all three texts check again that what is stored is what was typed.
    fill(editor.get(), QStringLiteral("阿里巴巴'中国"), QStringLiteral("综合'"),
         QStringLiteral("https://ali.example/?x='1'"));
    clickSave(editor.get());

    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("修改成功！")});
    // Only the edited row changes; the second row keeps its seeded values.
    QCOMPARE(sites(f.db()),
             QStringList({QStringLiteral("1|阿里巴巴'中国|综合'|https://ali.example/?x='1'"),
                          QStringLiteral("2|慧聪网|综合|http://1.example/reg")}));
    // Rank and script are not the editor's to change.
    QCOMPARE(rowsOf(f.db(), "select 网站排名, 注册配置脚本 from 网站表 where 网站id=1"),
             QStringList{QStringLiteral("100名|脚本")});
    QCOMPARE(f.saves, 1);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->result(), int(QDialog::Accepted));
}

void TestSiteEditor::failedSaveKeepsEditorOpen_data() {
    QTest::addColumn<SiteEditorMode>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << SiteEditorMode::Add << QStringLiteral("添加失败！");
    QTest::newRow("edit") << SiteEditorMode::Edit << QStringLiteral("修改失败！");
}

void TestSiteEditor::failedSaveKeepsEditorOpen() {
    QFETCH(SiteEditorMode, mode);
    QFETCH(QString, message);

    Fixture f;
    const QString id = f.seedSites({QStringLiteral("阿里巴巴")})[0];
    auto editor = f.editor(mode, id);
    // The file is removed after the editor has opened, so Edit mode could still load the site and
    // only the save meets the missing database.
    QVERIFY(QFile::remove(f.db()));
    const QStringList values{QStringLiteral("慧聪网"), QStringLiteral("综合"),
                             QStringLiteral("http://hc.example/")};
    fill(editor.get(), values[0], values[1], values[2]);
    clickSave(editor.get());

    QCOMPARE(f.messages.texts(), QStringList{message});
    QVERIFY(editor->isVisible());
    QCOMPARE(texts(editor.get()), values);
    QCOMPARE(f.saves, 0);
    QVERIFY(!QFile::exists(f.db())); // a missing database is never created
}

void TestSiteEditor::editOfVanishedSiteFails() {
    Fixture f;
    const QStringList ids = f.seedSites({QStringLiteral("阿里巴巴"), QStringLiteral("慧聪网")});
    auto editor = f.editor(SiteEditorMode::Edit, ids[0]);
    // The row is deleted behind the editor's back, so the update finds no row to change.
    QVERIFY(testsupport::runSql(f.db(), u"delete from 网站表 where 网站id=" + ids[0]));
    box(editor.get(), kNameBox)->setText(QStringLiteral("阿里巴巴国际站"));
    clickSave(editor.get());

    // The update matched no row: nothing was stored, so no success is claimed.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("修改失败！")});
    QCOMPARE(sites(f.db()), QStringList{QStringLiteral("2|慧聪网|综合|http://1.example/reg")});
    QVERIFY(editor->isVisible());
    QCOMPARE(box(editor.get(), kNameBox)->text(), QStringLiteral("阿里巴巴国际站"));
    QCOMPARE(f.saves, 0);
}

void TestSiteEditor::deleteAsksFirst_data() {
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("frameTable"); // false: a database made before 框架来源表
    // Only Yes deletes. No and Cancel both leave all three tables as they were.
    QTest::newRow("yes") << MessageAnswer::Yes << true << true;
    QTest::newRow("yes, database without the frame table") << MessageAnswer::Yes << true << false;
    QTest::newRow("no") << MessageAnswer::No << false << true;
    QTest::newRow("cancel") << MessageAnswer::Cancel << false << true;
}

void TestSiteEditor::deleteAsksFirst() {
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, deleted);
    QFETCH(bool, frameTable);

    Fixture f;
    const QStringList ids = f.seedSites({QStringLiteral("阿里巴巴"), QStringLiteral("慧聪网")});
    // Accounts hold 网站id both quoted and unquoted, as the two ways of adding them write it.
    QVERIFY(testsupport::runSql(
        f.db(), u"insert into 用户表(用户名,密码,网站id) values('a1','p','" + ids[0] +
                    u"'),('a2','p'," + ids[0] + u"),('h1','p'," + ids[1] + u")"));
    // Both sites' answers for frames of other sites; only the deleted site's go with it.
    QVERIFY(testsupport::runSql(
        f.db(), frameTable ? u"insert into 框架来源表(网站id,来源,允许) values(" + ids[0] +
                                 u",'http://ad.example',0),(" + ids[0] +
                                 u",'http://pay.example',1),(" + ids[1] +
                                 u",'http://ad.example',1)"
                           : QStringLiteral("drop table 框架来源表")));
    const QStringList sitesBefore = sites(f.db());
    const QStringList accountsBefore = accountRows(f.db());
    const QStringList framesBefore = frameRows(f.db());

    // After refresh, row 0 holds the second seeded site and row 1 the first, as the names check
    // shows, so row 1 is the site that gets deleted.
    catalog::SiteListModel list(*f.catalog, catalog::SiteListModel::Kind::Main);
    QVERIFY(list.refresh());
    QCOMPARE(names(list), QStringList({QStringLiteral("慧聪网"), QStringLiteral("阿里巴巴")}));
    // Queued before deleteSite, which asks its question once and takes this answer.
    f.messages.queueAnswer(answer);
    const platform::Status done =
        catalog::deleteSite(f.context, *f.catalog, list.siteIdAt(1), list.siteNameAt(1));
    QCOMPARE(done.ok(), deleted);
    // Any answer but yes is the user's no, not a failure.
    if (!deleted)
        QCOMPARE(done.kind(), platform::FailureKind::Declined);

    // Exactly one message, the question itself; a successful delete adds no second message.
    QCOMPARE(f.messages.shown().size(), size_t(1));
    const platform::MessageRecord& asked = f.messages.shown().front();
    QCOMPARE(asked.text, deleteQuestion(QStringLiteral("阿里巴巴")));
    QCOMPARE(asked.caption, QStringLiteral("信息："));
    QCOMPARE(asked.buttons, MessageButtons::YesNoCancel);
    QCOMPARE(asked.icon, MessageIcon::Information);

    if (deleted) {
        QCOMPARE(sites(f.db()), QStringList{QStringLiteral("2|慧聪网|综合|http://1.example/reg")});
        // Both the quoted and the unquoted account of the deleted site are gone; the other site's
        // account stays.
        QCOMPARE(accountRows(f.db()), QStringList{u"h1|" + ids[1]});
        // With the table dropped, rowsOf reports <bad query>, and the delete has still succeeded.
        QCOMPARE(frameRows(f.db()), frameTable ? QStringList{ids[1] + u"|http://ad.example|1"}
                                               : QStringList{QStringLiteral("<bad query>")});
        // The list follows the catalog at once.
        QCOMPARE(names(list), QStringList{QStringLiteral("慧聪网")});
        QCOMPARE(list.siteIdAt(0).value, ids[1].toLongLong());
    } else {
        QCOMPARE(sites(f.db()), sitesBefore);
        QCOMPARE(accountRows(f.db()), accountsBefore);
        QCOMPARE(frameRows(f.db()), framesBefore);
        QCOMPARE(names(list), QStringList({QStringLiteral("慧聪网"), QStringLiteral("阿里巴巴")}));
    }
}

void TestSiteEditor::deleteWithoutSiteAsksNothing() {
    Fixture f;
    const QString id = f.seedSites({QStringLiteral("阿里巴巴")})[0];
    QVERIFY(
        testsupport::runSql(f.db(), u"insert into 用户表(用户名,网站id) values('a1'," + id + u")"));
    catalog::SiteListModel list(*f.catalog, catalog::SiteListModel::Kind::Main);
    QVERIFY(list.refresh());
    // An empty row below the sites: no site to delete, nothing to ask about.
    const platform::Status done =
        catalog::deleteSite(f.context, *f.catalog, list.siteIdAt(1), QString());
    // Reported as Declined, the same kind a user's no gives, and no question is shown.
    QCOMPARE(done.kind(), platform::FailureKind::Declined);
    QVERIFY(f.messages.texts().isEmpty());
    // The list is unchanged: still the one site.
    QCOMPARE(names(list), QStringList{QStringLiteral("阿里巴巴")});
    QCOMPARE(sites(f.db()).size(), 1);
    QCOMPARE(accountRows(f.db()).size(), 1);
}

void TestSiteEditor::deleteIsAllOrNothing_data() {
    // Each row names a way to break the database, the failure kind deleteSite must report, and the
    // message shown after the question; Busy and Missing append an explanation to 删除失败！.
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<platform::FailureKind>("kind");
    QTest::addColumn<QString>("message");
    const QString failed = QStringLiteral("删除失败！");
    QTest::newRow("accounts table gone")
        << QStringLiteral("no accounts table") << platform::FailureKind::Other << failed;
    QTest::newRow("frame answers cannot be deleted")
        << QStringLiteral("frame answers kept") << platform::FailureKind::Other << failed;
    QTest::newRow("database locked")
        << QStringLiteral("locked") << platform::FailureKind::Busy
        << failed + QStringLiteral("数据库正被其他程序使用，请稍后再试。");
    QTest::newRow("database missing") << QStringLiteral("missing") << platform::FailureKind::Missing
                                      << failed + QStringLiteral("数据库文件或这个网站已不存在。");
}

void TestSiteEditor::deleteIsAllOrNothing() {
    QFETCH(QString, breakage);
    QFETCH(platform::FailureKind, kind);
    QFETCH(QString, message);

    Fixture f;
    const QString id = f.seedSites({QStringLiteral("阿里巴巴")})[0];
    QVERIFY(
        testsupport::runSql(f.db(), u"insert into 用户表(用户名,网站id) values('a1'," + id + u")"));
    QVERIFY(testsupport::runSql(
        f.db(), u"insert into 框架来源表(网站id,来源,允许) values(" + id + u",'http://ad.example',1)"));
    catalog::SiteListModel list(*f.catalog, catalog::SiteListModel::Kind::Main);
    QVERIFY(list.refresh());

    // Another writer holding the file: the deletion gives up after the busy time-out.
    store::DbConnection other;
    // Declared outside the branches so the other connection's transaction stays open while
    // deleteSite runs. It is reset after the call, before the connection is closed.
    std::unique_ptr<store::Transaction> otherWrite;
    if (breakage == u"no accounts table") {
        // The site delete succeeds, the accounts delete fails: neither may stay.
        QVERIFY(
            testsupport::runSql(f.db(), QStringLiteral("alter table 用户表 rename to 旧用户表")));
    } else if (breakage == u"frame answers kept") {
        // The site and its accounts go, the answers cannot: none of them may go.
        QVERIFY(testsupport::runSql(
            f.db(), QStringLiteral("create trigger keep before delete on 框架来源表 "
                                   "begin select raise(abort, 'kept'); end")));
    } else if (breakage == u"locked") {
        QVERIFY(other.open(f.db()));
        otherWrite = std::make_unique<store::Transaction>(other);
        // isActive confirms that the other connection's transaction has begun before the delete is
        // tried.
        QVERIFY(otherWrite->isActive());
    } else {
        // With the file removed, deleteSite must report Missing, and the check below confirms the
        // file is not recreated.
        QVERIFY(QFile::remove(f.db()));
    }

    const platform::Status done =
        catalog::deleteSite(f.context, *f.catalog, list.siteIdAt(0), list.siteNameAt(0));
    // Released in this order, the transaction before its connection, so that the raw reads below
    // can open the file.
    otherWrite.reset();
    other.close();

    // A failed Status converts to false.
    QVERIFY(!done);
    QCOMPARE(done.kind(), kind);
    // The question is still asked first; the failure message follows it.
    QCOMPARE(f.messages.texts(),
             QStringList({deleteQuestion(QStringLiteral("阿里巴巴")), message}));
    QCOMPARE(names(list), QStringList{QStringLiteral("阿里巴巴")});
    if (breakage == u"missing") {
        QVERIFY(!QFile::exists(f.db()));
    } else {
        // Everything is back as before: the site, its account (read from the renamed table where
        // it was renamed) and its frame answer.
        QCOMPARE(sites(f.db()),
                 QStringList{QStringLiteral("1|阿里巴巴|综合|http://0.example/reg")});
        const char* accountsSql = breakage == u"no accounts table"
                                      ? "select 用户名, 网站id from 旧用户表"
                                      : "select 用户名, 网站id from 用户表";
        QCOMPARE(rowsOf(f.db(), accountsSql), QStringList{u"a1|" + id});
        QCOMPARE(frameRows(f.db()), QStringList{id + u"|http://ad.example|1"});
    }
}

// A database made before 框架来源表 has no answers and takes the first one; an answer is
// kept only for a site that exists, so none outlives its site.
void TestSiteEditor::frameAnswersInAnOlderDatabase() {
    Fixture f;
    const QString id = f.seedSites({QStringLiteral("阿里巴巴")})[0];
    const catalog::SiteId site{id.toLongLong()};
    // Dropping the table gives the shape of a database made before frame answers existed.
    QVERIFY(testsupport::runSql(f.db(), QStringLiteral("drop table 框架来源表")));
    // Reading answers succeeds with an empty list, and forgetting an answer succeeds, although the
    // table does not exist.
    QVERIFY(f.catalog->frameAnswers(site));
    QVERIFY(f.catalog->frameAnswers(site)->empty());
    QVERIFY(f.catalog->forgetFrameAnswer(site, QStringLiteral("http://ad.example")));

    // The first set succeeds on the tableless database. A set for the id one past the only site
    // fails, and the row check shows nothing was stored for it.
    QVERIFY(f.catalog->setFrameAnswer(site, QStringLiteral("http://ad.example"), true));
    QVERIFY(!f.catalog->setFrameAnswer(catalog::SiteId{site.value + 1},
                                       QStringLiteral("http://ad.example"), true));
    QCOMPARE(frameRows(f.db()), QStringList{id + u"|http://ad.example|1"});
    // Read back through the catalog as the origin with a true answer.
    QCOMPARE(f.catalog->frameAnswers(site).value(),
             (std::vector<catalog::SiteCatalog::FrameAnswer>{{"http://ad.example", true}}));
}

// "框架权限…" in mode Edit opens the frame answers of the edited site; a new site has none.
void TestSiteEditor::framePermissionsFromTheEditor() {
    Fixture f;
    const QStringList ids = f.seedSites({QStringLiteral("阿里巴巴"), QStringLiteral("慧聪网")});
    // Only the second site has an answer, so the dialog for that site must show exactly that
    // answer and nothing of the first site.
    QVERIFY(f.catalog->setFrameAnswer(catalog::SiteId{ids[1].toLongLong()},
                                      QStringLiteral("http://ad.example"), false));
    // The temporary Add editor is destroyed at the end of this statement; only Edit mode is
    // expected to have the button.
    QVERIFY(f.editor(SiteEditorMode::Add)->findChild<QPushButton*>(
                QStringLiteral("框架权限_按钮")) == nullptr);

    auto editor = f.editor(SiteEditorMode::Edit, ids[1]);
    auto* button = editor->findChild<QPushButton*>(QStringLiteral("框架权限_按钮"));
    QVERIFY(button != nullptr);
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("分组框1"));
    QVERIFY(button->isVisible());
    QStringList seen;
    // The frame dialog runs modally inside the button's click. A timer therefore polls every 20 ms
    // for it, reads its texts and rows, and presses Escape to close it; the mouseClick below
    // returns only after that.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog =
            qobject_cast<catalog::FramePermissionsDialog*>(QApplication::activeModalWidget());
        // The editor is itself modal, so the active modal widget is cast, and anything other than
        // the frame dialog is passed over until the next poll.
        if (dialog == nullptr)
            return;
        // Stopped first so that no further poll runs against the dialog that Escape is closing.
        poll.stop();
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("框架来源_列表"));
        seen << dialog->windowTitle()
             << dialog->findChild<QLabel*>(QStringLiteral("说明_标签"))->text();
        // Each row is read as origin|answer, where the answer column shows 允许 or 拒绝.
        for (int row = 0; list != nullptr && row < list->rowCount(); ++row)
            seen << list->item(row, 0)->text() + u'|' + list->item(row, 1)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(seen, (QStringList{QStringLiteral("框架权限："),
                                QStringLiteral("「慧聪网」页面中其他网站的框架，是否允许填入资料："),
                                QStringLiteral("http://ad.example|拒绝")}));
    QVERIFY(editor->isVisible()); // the editor stays open behind it
}

// Each answer shown, changed and forgotten with the mouse; the buttons act on the chosen
// origin only, and a write that fails says so and changes nothing.
void TestSiteEditor::framePermissionsChangedAndForgotten() {
    Fixture f;
    const QStringList ids = f.seedSites({QStringLiteral("阿里巴巴"), QStringLiteral("慧聪网")});
    const catalog::SiteId site{ids[0].toLongLong()};
    // The first site's answers are inserted in reverse order of origin, and the rows expected
    // below come in origin order. The second site's answer must not appear at all.
    QVERIFY(f.catalog->setFrameAnswer(site, QStringLiteral("http://b.example:8080"), false));
    QVERIFY(f.catalog->setFrameAnswer(site, QStringLiteral("http://a.example"), true));
    QVERIFY(f.catalog->setFrameAnswer(catalog::SiteId{ids[1].toLongLong()},
                                      QStringLiteral("http://a.example"), false));

    catalog::FramePermissionsDialog dialog(f.context, *f.catalog, site, QStringLiteral("阿里巴巴"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("框架来源_列表"));
    // Buttons are looked up by object name each time they are used.
    auto button = [&](const char16_t* name) {
        return dialog.findChild<QPushButton*>(QString::fromUtf16(name));
    };
    auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < list->rowCount(); ++row)
            rows << list->item(row, 0)->text() + u'|' + list->item(row, 1)->text();
        return rows;
    };
    // Clicks the centre of the row's first cell in the viewport, selecting the row as a user
    // would.
    auto clickRow = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    };
    QCOMPARE(shown(), (QStringList{"http://a.example|允许", "http://b.example:8080|拒绝"}));
    // Nothing chosen, nothing to act on.
    QVERIFY(!button(u"允许_按钮")->isEnabled());
    QVERIFY(!button(u"忘记_按钮")->isEnabled());

    // Selecting row 1 makes its origin the one the buttons act on.
    clickRow(1);
    QCOMPARE(dialog.selectedOrigin(), QStringLiteral("http://b.example:8080"));
    QTest::mouseClick(button(u"允许_按钮"), Qt::LeftButton);
    QCOMPARE(shown(), (QStringList{"http://a.example|允许", "http://b.example:8080|允许"}));
    // Only the chosen origin's row changes to 1; the other site's answer for the same origin stays
    // 0.
    QCOMPARE(frameRows(f.db()), (QStringList{ids[0] + u"|http://a.example|1",
                                             ids[0] + u"|http://b.example:8080|1",
                                             ids[1] + u"|http://a.example|0"}));
    // The choice stays on the same origin after the list is read again.
    QCOMPARE(dialog.selectedOrigin(), QStringLiteral("http://b.example:8080"));

    // Row 0 is chosen and refused, and then forgotten while it is still chosen.
    clickRow(0);
    QTest::mouseClick(button(u"拒绝_按钮"), Qt::LeftButton);
    QCOMPARE(shown(), (QStringList{"http://a.example|拒绝", "http://b.example:8080|允许"}));
    QTest::mouseClick(button(u"忘记_按钮"), Qt::LeftButton);
    QCOMPARE(shown(), QStringList{"http://b.example:8080|允许"});
    QCOMPARE(frameRows(f.db()), (QStringList{ids[0] + u"|http://b.example:8080|1",
                                             ids[1] + u"|http://a.example|0"}));
    // After forgetting, nothing is selected, so the answer buttons are disabled again.
    QVERIFY(dialog.selectedOrigin().isEmpty());
    QVERIFY(!button(u"拒绝_按钮")->isEnabled());

    // Another program holds the file: "修改失败！", the answer stays as stored and shown.
    clickRow(0);
    {
        store::DbConnection other;
        QVERIFY(other.open(f.db()));
        store::Transaction write(other);
        QVERIFY(write.isActive());
        QTest::mouseClick(button(u"拒绝_按钮"), Qt::LeftButton);
    }
    // The failed write is reported with 修改失败！, and the row still shows 允许, not the refused answer.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("修改失败！")});
    QCOMPARE(shown(), QStringList{"http://b.example:8080|允许"});
    QCOMPARE(frameRows(f.db()), (QStringList{ids[0] + u"|http://b.example:8080|1",
                                             ids[1] + u"|http://a.example|0"}));

    // The close button hides the dialog.
    QTest::mouseClick(button(u"关闭_按钮"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestSiteEditor::screenshots() {
    Fixture f;
    const QString id = f.seedSites({QStringLiteral("阿里巴巴中文站")})[0];
    // The stored type and address are replaced with the texts the edit picture is checked against.
    QVERIFY(testsupport::runSql(f.db(), u"update 网站表 set 网站类型='综合', "
                                        u"网站注册地址='https://login.1688.com/member/reg.htm' "
                                        u"where 网站id=" +
                                            id));

    // What each picture shows: an empty editor to add, the stored site's texts to edit.
    struct Shot {
        SiteEditorMode mode;
        const char* file;
        QStringList texts; // name, type, address
    };
    // Both pictures are taken with the same site id; Add ignores it and shows empty boxes.
    for (const Shot& shot :
         {Shot{SiteEditorMode::Add, "site_editor_add.png", {"", "", ""}},
          Shot{SiteEditorMode::Edit, "site_editor_edit.png",
               {"阿里巴巴中文站", "综合", "https://login.1688.com/member/reg.htm"}}}) {
        auto editor = f.editor(shot.mode, id);
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QStringList texts;
        for (const QString& box : {kNameBox, kTypeBox, kAddressBox})
            texts << editor->findChild<QLineEdit*>(box)->text();
        // The texts are checked before the picture is saved, so the picture shows what the rows
        // expect.
        QCOMPARE(texts, shot.texts);
        // The test expects an empty answer from saveScreenshot; any other text fails it.
        QCOMPARE(testsupport::saveScreenshot(*editor, QString::fromLatin1(shot.file)), QString());
    }

    const catalog::SiteId site{id.toLongLong()};
    // One refused and one allowed answer, so both answer texts appear in the frame permissions
    // picture.
    QVERIFY(f.catalog->setFrameAnswer(site, QStringLiteral("https://ad.example.net"), false));
    QVERIFY(f.catalog->setFrameAnswer(site, QStringLiteral("https://pay.alipay.com"), true));
    catalog::FramePermissionsDialog frames(f.context, *f.catalog, site,
                                           QStringLiteral("阿里巴巴中文站"));
    frames.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frames));
    auto* list = frames.findChild<QTableWidget*>(QStringLiteral("框架来源_列表"));
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->item(row, 0)->text() + u'|' + list->item(row, 1)->text();
    // Rows appear in origin order, each with its answer text.
    QCOMPARE(rows, (QStringList{"https://ad.example.net|拒绝", "https://pay.alipay.com|允许"}));
    QCOMPARE(testsupport::saveScreenshot(frames, QStringLiteral("frame_permissions.png")),
             QString());
}

int main(int argc, char** argv) {
    // The editor holds a web pane; the engine needs shared GL contexts before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // qExec runs every private slot of the test object and returns non-zero when any of them
    // fails, which becomes the program's exit code.
    TestSiteEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_site_editor.moc"
