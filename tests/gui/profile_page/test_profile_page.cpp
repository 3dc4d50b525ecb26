/*
 * Drives ProfilePage over a real dat.db in a temporary program directory, checking the layout, the
 * control names, input limits, the alternate-names list with its add mode, and how edits reach
 * CurrentProfile and the database. Fixture builds directory, database, profile and page in member
 * order and shows the page; tests then type into boxes or click named buttons. Results are read
 * back three ways: through the page, through profile::fieldValue, and straight from the file with
 * rawValue, which goes around the program's database layer. Save-and-reload tests build a second
 * CurrentProfile and ProfilePage on the same file to play the next start. Message boxes are
 * scripted, so every box shown can be inspected without blocking.
 */
#include "lumarc/gui/profile_page/profile_page.h"
#include "lumarc/profile/profile_fields.h"
#include "platform/message_box.h"
#include "tests/support/program_dir.h"
#include "tests/support/screenshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using platform::ScriptedMessageBoxes;
using profile::ProfilePage;

namespace {

// Reads one value straight from the file, outside the program's database layer.
// NULL and "no row" give an invalid QVariant.
QVariant rawValue(const QString& path, const QString& sql) {
    // Opened read-only, so a missing file is never created: the open fails and the result stays
    // invalid.
    sqlite3* db = nullptr;
    QVariant result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // sqlite3_finalize accepts the null left by a failed prepare, so it runs whether or not a
        // statement was made.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            // Every column is read as text, so count(*) comes back as a string such as "1" and
            // callers convert with toInt; the byte count sets the length.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    // Called outside the if because sqlite3_open_v2 can hand back a connection even when it fails,
    // and sqlite3_close on null does nothing.
    sqlite3_close(db);
    return result;
}

QVariant profileColumn(const QString& path, const QString& column) {
    // Reads only the row with 企业id=1; column is pasted into the SQL as it stands, so callers pass
    // plain column names.
    return rawValue(path, QStringLiteral("select %1 from 企业资料表 where 企业id=1").arg(column));
}

int profileRows(const QString& path) {
    // Counts rows of every id; an unreadable file gives an invalid QVariant and so 0.
    return rawValue(path, QStringLiteral("select count(*) from 企业资料表")).toInt();
}

// A program directory with dat.db and one page working on it.
struct Fixture {
    // Member order matters: dir must exist before createDatabase fills db, profile takes db, and
    // page takes profile and messages; destruction runs in reverse, so the page goes before what
    // it refers to.
    testsupport::TempProgramDir dir;
    QString db = dir.createDatabase();
    ScriptedMessageBoxes messages;
    profile::CurrentProfile profile{db};
    ProfilePage page{profile, messages};

    // Shown at once, so the isVisible checks in the tests see the page's own state rather than an
    // unshown window's.
    Fixture() { page.show(); }

    // Stores `names` as the profile row's 用户名 and loads the page from it.
    void loadNames(const QString& stored) {
        // Inserts row 1 with the given text as 用户名, then load must succeed before the test goes
        // on.
        QVERIFY(testsupport::runSql(
            db,
            QStringLiteral("insert into 企业资料表(企业id,用户名) values (1,'%1')").arg(stored)));
        QVERIFY(page.load());
    }

    // A missing control aborts the whole run through qFatal, since every later step would
    // dereference the pointer.
    template <typename T> T* get(const QString& name) const {
        T* widget = page.findChild<T*>(name);
        if (widget == nullptr)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QListWidget* names() const { return get<QListWidget>(QStringLiteral("备选用户名_列表框")); }
    QLineEdit* entry() const { return get<QLineEdit>(QStringLiteral("用户名_编辑框")); }
    QPushButton* button(const char* name) const {
        return get<QPushButton>(QString::fromUtf8(name));
    }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Each mode is checked on all five controls at once, so a control left in the wrong state by a
    // switch fails the check; isHidden reads the widget's own flag, independent of its parents.
    bool inListMode() const {
        return !names()->isHidden() && entry()->isHidden() &&
               get<QLabel>(QStringLiteral("用户名_标签"))->isHidden() &&
               button("保存添加用户名_按钮")->isHidden() &&
               button("取消保存添加用户名_按钮1")->isHidden() &&
               button("删除用户名_按钮")->isEnabled();
    }
    bool inAddMode() const {
        return names()->isHidden() && !entry()->isHidden() &&
               !get<QLabel>(QStringLiteral("用户名_标签"))->isHidden() &&
               !button("保存添加用户名_按钮")->isHidden() &&
               !button("取消保存添加用户名_按钮1")->isHidden() &&
               !button("删除用户名_按钮")->isEnabled();
    }

    // Finds the box by the field's control name; a QPlainTextEdit gets setPlainText, anything else
    // is taken as a QLineEdit.
    void setField(const QString& field, const QString& text) const {
        QWidget* control = get<QWidget>(profile::controlNameOf(field));
        if (auto* box = qobject_cast<QPlainTextEdit*>(control))
            box->setPlainText(text);
        else
            qobject_cast<QLineEdit*>(control)->setText(text);
    }
};

// Types `text` as a user would: Latin characters as key presses, Chinese ones as input
// method commits, each passing through the box's input limit on its own.
void typeText(QWidget* widget, const QString& text) {
    // Characters below 0x80 go as key clicks of their Latin-1 code; every other character is
    // committed alone, so a limit counting two bytes per Chinese character is checked at each step
    // rather than once for the whole text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

QStringList allFieldNames() {
    QStringList names;
    // Field names in kProfileFields order, decoded from UTF-8.
    for (const profile::ProfileField& f : profile::kProfileFields)
        names.append(QString::fromUtf8(f.name));
    return names;
}

// The fifteen fields held by a box of their own (all but the alternate names).
QStringList boxFieldNames() {
    QStringList names = allFieldNames();
    // 用户名 holds the alternate-names list, which has no box of its own.
    names.removeAll(QStringLiteral("用户名"));
    return names;
}

// The English view's boxes by their placeholder names.
QStringList englishFieldNames() {
    QStringList names;
    for (const profile::EnglishField& f : profile::kEnglishFields)
        names.append(QString::fromUtf8(f.name));
    return names;
}

} // namespace

class TestProfilePage : public QObject {
    Q_OBJECT

private slots:
    // Rows give an object name, a button text and a geometry in page coordinates; unnamed labels
    // have an empty name and are found by their text.
    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("names list") << "备选用户名_列表框"
                                    << "" << QRect(7, 50, 168, 56);
        QTest::newRow("name entry") << "用户名_编辑框"
                                    << "" << QRect(7, 82, 168, 25);
        QTest::newRow("add") << "添加用户名_按钮"
                             << "添加" << QRect(183, 48, 72, 27);
        QTest::newRow("delete") << "删除用户名_按钮"
                                << "删除" << QRect(183, 81, 72, 27);
        QTest::newRow("save name") << "保存添加用户名_按钮"
                                   << "保存" << QRect(80, 51, 48, 24);
        QTest::newRow("cancel name") << "取消保存添加用户名_按钮1"
                                     << "取消" << QRect(128, 51, 48, 24);
        QTest::newRow("password") << "密码_编辑框"
                                  << "" << QRect(7, 131, 248, 25);
        QTest::newRow("area code") << "区号_编辑框"
                                   << "" << QRect(6, 341, 57, 25);
        QTest::newRow("phone") << "电话号码_编辑框"
                               << "" << QRect(79, 341, 102, 25);
        QTest::newRow("extension") << "分机号_编辑框"
                                   << "" << QRect(197, 342, 57, 25);
        QTest::newRow("question") << "密码提示问题_编辑框11"
                                  << "" << QRect(263, 164, 248, 25);
        QTest::newRow("description") << "公司简介_编辑框"
                                     << "" << QRect(263, 276, 454, 91);
        QTest::newRow("products") << "主营产品_编辑框"
                                  << "" << QRect(520, 164, 195, 25);
        // Labels without a given name are found by their text.
        QTest::newRow("names label") << ""
                                     << "备选注册用户名：" << QRect(7, 26, 104, 24);
        QTest::newRow("limit hint") << ""
                                    << "最多4个备选用户名" << QRect(112, 32, 143, 13);
        QTest::newRow("entry label") << ""
                                     << "用户名：" << QRect(7, 57, 80, 16);
        QTest::newRow("phone format") << ""
                                      << "格式：区号-电话号码-分机号" << QRect(78, 316, 160, 20);
        QTest::newRow("answer label") << ""
                                      << "密码提示答案：" << QRect(264, 195, 128, 24);
    }
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        Fixture f;
        // The page's fixed 723 by 376 size is checked first, since all places below are measured
        // on it.
        QCOMPARE(f.page.size(), QSize(723, 376));
        QWidget* control = nullptr;
        if (name.isEmpty()) {
            // The loop keeps the last label with matching text, so with two such labels the later
            // one is the one measured.
            for (QLabel* label : f.page.findChildren<QLabel*>()) {
                if (label->text() == text)
                    control = label;
            }
        } else {
            control = f.page.findChild<QWidget*>(name);
        }
        QVERIFY2(control != nullptr, qPrintable(name + text));
        // Places are the page's (the view holding the control covers the page).
        QCOMPARE(QRect(control->mapTo(&f.page, QPoint(0, 0)), control->size()), geometry);
        // Only buttons have their text compared; for the other rows the text column serves only to
        // find labels.
        if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(button->text(), text);
    }

    void everyControlIsNamed() {
        Fixture f;
        const QStringList named{
            "备选用户名_列表框",     "用户名_编辑框",       "添加用户名_按钮",
            "删除用户名_按钮",       "保存添加用户名_按钮", "取消保存添加用户名_按钮1",
            "密码_编辑框",           "电子邮箱_编辑框",     "手机号码_编辑框",
            "真实姓名_编辑框",       "区号_编辑框",         "电话号码_编辑框",
            "分机号_编辑框",         "公司名称_编辑框",     "公司地址_编辑框",
            "密码提示问题_编辑框11", "密码提示答案_编辑框", "公司简介_编辑框",
            "公司网址_编辑框",       "邮政编码_编辑框",     "主营产品_编辑框"};
        for (const QString& name : named)
            QVERIFY2(f.page.findChild<QWidget*>(name) != nullptr, qPrintable(name));
        // Every field's control name must be one of the listed names, so a field pointing at a
        // control outside the list fails here.
        for (const profile::ProfileField& field : profile::kProfileFields) {
            const QString control = QString::fromUtf8(field.controlName);
            QVERIFY2(named.contains(control), qPrintable(control));
        }
        // English controls are only required to exist, since none of them is in the list above.
        for (const profile::EnglishField& field : profile::kEnglishFields) {
            const QString control = QString::fromUtf8(field.controlName);
            QVERIFY2(f.page.findChild<QWidget*>(control) != nullptr, qPrintable(control));
        }
        // The labels carry names of their own, none twice.
        QSet<QString> labelNames;
        // The Chinese panel holds exactly twenty labels.
        QCOMPARE(f.get<QWidget>(QStringLiteral("中文资料_面板"))->findChildren<QLabel*>().size(),
                 20);
        const QList<QLabel*> labels = f.page.findChildren<QLabel*>();
        for (QLabel* label : labels) {
            QVERIFY2(!label->objectName().isEmpty(), qPrintable(label->text()));
            labelNames.insert(label->objectName());
        }
        // A set as large as the list means no two labels share a name, and the loop above has
        // already ruled out empty names.
        QCOMPARE(labelNames.size(), labels.size());
        // The password box shows its text in Normal echo mode.
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("密码_编辑框"))->echoMode(), QLineEdit::Normal);
    }

    // Each field gets a value tagged with its own name, so a field that reads another field's box
    // returns the wrong tag.
    void fieldTextReadsEachFieldsOwnBox() {
        Fixture f;
        for (const QString& field : boxFieldNames() + englishFieldNames())
            f.setField(field, QStringLiteral("值:") + field);
        for (const QString& field : boxFieldNames() + englishFieldNames())
            QCOMPARE(profile::fieldValue(f.page.currentProfile(), field),
                     QStringLiteral("值:") + field);
        // The field 分机号吗 fills 分机号_编辑框, and its value is stored in the column 分机号, as
        // profileRoundTrip shows.
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("分机号_编辑框"))->text(),
                 QStringLiteral("值:分机号吗"));
        QCOMPARE(f.page.password(), QStringLiteral("值:密码"));
        // Column names and the names list are no box fields.
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("用户名")), QString());
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("分机号")), QString());
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("座机电话")),
                 QString());
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QString()), QString());
    }

    // The page is the profile's editor: every edit (a box, a name added or deleted) reaches
    // the profile at once, unsaved, and whatever the profile loads the page shows.
    void editsReachTheProfile() {
        Fixture f;
        f.loadNames(QStringLiteral("n1|n2"));
        QCOMPARE(f.profile.profile().alternateNames, (QStringList{"n1", "n2"}));
        for (const QString& field : boxFieldNames() + englishFieldNames()) {
            f.setField(field, field + QStringLiteral("值"));
            QCOMPARE(profile::fieldValue(f.profile.profile(), field), field + QStringLiteral("值"));
        }
        f.click("添加用户名_按钮");
        f.entry()->setText(QStringLiteral("n3"));
        // Typing into the entry alone changes nothing; only the save button appends the name.
        QCOMPARE(f.profile.profile().alternateNames, (QStringList{"n1", "n2"})); // not yet
        f.click("保存添加用户名_按钮");
        QCOMPARE(f.profile.profile().alternateNames, (QStringList{"n1", "n2", "n3"}));
        f.names()->setCurrentRow(0);
        f.click("删除用户名_按钮");
        QCOMPARE(f.profile.profile().alternateNames, (QStringList{"n2", "n3"}));
        QCOMPARE(f.profile.profile(), f.page.currentProfile());

        // A load puts the stored profile back, in the page and in the profile alike.
        QVERIFY(f.profile.load());
        // profile.load reads back the stored row and drops the unsaved edits: n3 added and n1
        // deleted since the last load are gone from both page and profile.
        QCOMPARE(f.page.alternateNames(), (QStringList{"n1", "n2"}));
        QCOMPARE(f.profile.profile(), f.page.currentProfile());
    }

    void profileRoundTrip() {
        Fixture f;
        // The row has to exist for save to write into it.
        QVERIFY(f.page.load()); // creates the row
        QHash<QString, QString> values;
        for (const QString& field : boxFieldNames() + englishFieldNames())
            values.insert(field, QStringLiteral("'%1' 的'值").arg(field));
        // Values carry apostrophes and, for the description, a newline, so a save that mishandled
        // quoting or line breaks would not read them back equal.
        values[QStringLiteral("公司简介")] = QStringLiteral("第一行'\n第二行 O'Neil");
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            f.setField(it.key(), it.value());
        // Names with quotes, Chinese characters and a single letter, each added through the add
        // mode.
        const QStringList names{"o'brien", "张'三", "x"};
        for (const QString& name : names) {
            f.click("添加用户名_按钮");
            f.entry()->setText(name);
            f.click("保存添加用户名_按钮");
        }
        QCOMPARE(f.page.alternateNames(), names);
        QVERIFY(f.page.save());

        ScriptedMessageBoxes messages;
        profile::CurrentProfile stored(f.db);
        ProfilePage fresh(stored, messages);
        QVERIFY(fresh.load());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(profile::fieldValue(fresh.currentProfile(), it.key()), it.value());
        QCOMPARE(fresh.alternateNames(), names);
        // Still one row after the save: it updates row 1 rather than adding another.
        QCOMPARE(profileRows(f.db), 1);

        // Company name and mobile number sit in each other's column.
        QCOMPARE(profileColumn(f.db, QStringLiteral("公司名称")).toString(),
                 values.value(QStringLiteral("手机号码")));
        QCOMPARE(profileColumn(f.db, QStringLiteral("手机号码")).toString(),
                 values.value(QStringLiteral("公司名称")));
        QCOMPARE(profileColumn(f.db, QStringLiteral("分机号")).toString(),
                 values.value(QStringLiteral("分机号吗")));
        // The names are stored joined by "|" in list order.
        QCOMPARE(profileColumn(f.db, QStringLiteral("用户名")).toString(),
                 QStringLiteral("o'brien|张'三|x"));
        // The remaining box fields are stored in columns of their own names.
        const QStringList sameNamedColumns{"密码",         "电子邮箱", "真实姓名", "区号",
                                           "电话号码",     "公司地址", "公司简介", "密码提示问题",
                                           "密码提示答案", "公司网址", "主营产品", "邮政编码"};
        for (const QString& column : sameNamedColumns)
            QCOMPARE(profileColumn(f.db, column).toString(), values.value(column));
    }

    void loadWithoutProfileRowRecreatesIt_data() {
        QTest::addColumn<QString>("seed");
        // Seeds without row 1: an empty table, a row 2 with values, and rows 2 and 3.
        QTest::newRow("empty table") << "";
        QTest::newRow("only row 2")
            << "insert into 企业资料表(企业id,公司名称,用户名) values (2,'别家','a|b');";
        QTest::newRow("rows 2 and 3") << "insert into 企业资料表(企业id,密码) values (2,'x');"
                                         "insert into 企业资料表(企业id,密码) values (3,'y');";
    }
    void loadWithoutProfileRowRecreatesIt() {
        QFETCH(QString, seed);
        Fixture f;
        if (!seed.isEmpty())
            QVERIFY(testsupport::runSql(f.db, seed));
        // load on a table without row 1 leaves exactly one row, id 1, so the seeded rows 2 and 3
        // are gone.
        QVERIFY(f.page.load());
        QCOMPARE(profileRows(f.db), 1);
        QCOMPARE(rawValue(f.db, QStringLiteral("select 企业id from 企业资料表")).toInt(), 1);
        // coalesce gives NULL only when all four columns are NULL, and rawValue turns that into an
        // invalid QVariant.
        QVERIFY(!rawValue(f.db, QStringLiteral("select coalesce(用户名,密码,公司名称,手机号码) "
                                               "from 企业资料表"))
                     .isValid());
        for (const QString& field : boxFieldNames())
            QCOMPARE(profile::fieldValue(f.page.currentProfile(), field), QString());
        QVERIFY(f.page.alternateNames().isEmpty());

        // The next start finds the row and leaves the table alone.
        QVERIFY(f.page.load());
        // The second load finds row 1 and keeps the count at one.
        QCOMPARE(profileRows(f.db), 1);
    }

    void loadLeavesOtherRowsBesideTheProfile() {
        Fixture f;
        // Row 1 already exists here, so load keeps row 2 beside it and the count stays 2.
        QVERIFY(testsupport::runSql(
            f.db,
            QStringLiteral("insert into 企业资料表(企业id,公司名称,真实姓名) values (2,'x','y');"
                           "insert into 企业资料表(企业id,公司名称,真实姓名) values "
                           "(1,'13800138000','王五');")));
        QVERIFY(f.page.load());
        QCOMPARE(profileRows(f.db), 2);
        // The 13800138000 stored in row 1's 公司名称 column shows as 手机号码 in the page, while 公司名称
        // reads empty because that row's 手机号码 column is NULL.
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("手机号码")),
                 QStringLiteral("13800138000"));
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("真实姓名")),
                 QStringLiteral("王五"));
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("公司名称")),
                 QString());
    }

    void alternateNamesSplitAndJoin_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("savedAgain");
        // The rows follow a split at every "|", with one final empty piece dropped, and a join
        // with "|": "a||" splits into a, "", "" and loses the last, giving a and "", saved as
        // "a|"; "|" gives one empty name saved as the empty text; the empty text gives no names.
        QTest::newRow("empty text, no names") << "" << QStringList{} << "";
        QTest::newRow("one") << "张三" << QStringList{"张三"} << "张三";
        QTest::newRow("two in order") << "b|a" << QStringList{"b", "a"} << "b|a";
        QTest::newRow("empty piece between kept") << "a||b" << QStringList{"a", "", "b"} << "a||b";
        QTest::newRow("empty piece after last dropped") << "a|b|" << QStringList{"a", "b"} << "a|b";
        QTest::newRow("empty piece first kept") << "|a" << QStringList{"", "a"} << "|a";
        QTest::newRow("lone separator") << "|" << QStringList{""} << "";
        QTest::newRow("two trailing separators") << "a||" << QStringList{"a", ""} << "a|";
    }
    void alternateNamesSplitAndJoin() {
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        QFETCH(QString, savedAgain);
        Fixture f;
        f.loadNames(stored);
        QCOMPARE(f.page.alternateNames(), names);
        QVERIFY(f.page.save());
        QCOMPARE(profileColumn(f.db, QStringLiteral("用户名")).toString(), savedAgain);
    }

    void deleteRemovesOnlyTheSelectedName() {
        Fixture f;
        f.loadNames(QStringLiteral("x|y|z"));
        // With no row selected nothing is removed.
        f.click("删除用户名_按钮"); // no selection
        QCOMPARE(f.page.alternateNames(), (QStringList{"x", "y", "z"}));
        f.names()->setCurrentRow(1);
        f.click("删除用户名_按钮");
        QCOMPARE(f.page.alternateNames(), (QStringList{"x", "z"}));
        // Removing row 1 leaves no selection, so the third click removes nothing.
        f.click("删除用户名_按钮"); // the removal leaves nothing selected
        QCOMPARE(f.page.alternateNames(), (QStringList{"x", "z"}));

        // An emptied list is stored as the empty text, not as NULL.
        for (int i = 0; i < 2; ++i) {
            f.names()->setCurrentRow(0);
            f.click("删除用户名_按钮");
        }
        QVERIFY(f.page.alternateNames().isEmpty());
        QVERIFY(f.page.save());
        // typeof must be text: the emptied list is written as an empty string, and profileColumn
        // then reads it as the empty text.
        QCOMPARE(rawValue(f.db, QStringLiteral("select typeof(用户名) from 企业资料表")).toString(),
                 QStringLiteral("text"));
        QCOMPARE(profileColumn(f.db, QStringLiteral("用户名")).toString(), QString());
    }

    void addIsRefusedAtFourNames() {
        Fixture f;
        // Four names is the limit: add is refused silently, leaving list mode and showing no
        // message box.
        f.loadNames(QStringLiteral("a|b|c|d"));
        f.click("添加用户名_按钮");
        QVERIFY(f.inListMode());
        QCOMPARE(f.page.alternateNames().size(), 4);
        QVERIFY(f.messages.shown().empty());
    }

    void addModeAppendsTheFourthName() {
        Fixture f;
        f.loadNames(QStringLiteral("a|b|c"));
        QVERIFY(f.inListMode());
        // Text put into the hidden entry beforehand must be cleared by the add button.
        f.entry()->setText(QStringLiteral("旧"));
        f.click("添加用户名_按钮");
        QVERIFY(f.inAddMode());
        // The add button stays visible in add mode as well.
        QVERIFY(!f.button("添加用户名_按钮")->isHidden());
        QCOMPARE(f.entry()->text(), QString()); // a new entry starts empty
        typeText(f.entry(), QStringLiteral("新名"));
        f.click("保存添加用户名_按钮");
        QVERIFY(f.inListMode());
        QCOMPARE(f.page.alternateNames(), (QStringList{"a", "b", "c", "新名"}));
        // The fourth name is now in, so add leaves the page in list mode.
        f.click("添加用户名_按钮");
        QVERIFY(f.inListMode());
    }

    // A "|" would split the name in two after the next start: typed or pasted, it never
    // enters, so what is stored reads back the same.
    void separatorNeverEntersAName() {
        Fixture f;
        QVERIFY(f.page.load());
        // The window must be active for the focus checks and the paste shortcut.
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        f.click("添加用户名_按钮");
        QTRY_VERIFY(f.entry()->hasFocus()); // typing goes to the entry box at once
        // keyClicks sends "|" as a key of its own, and the entry drops it.
        QTest::keyClicks(f.entry(), QStringLiteral("ab|c"));
        QCOMPARE(f.entry()->text(), QStringLiteral("abc"));
        QGuiApplication::clipboard()->setText(QStringLiteral("x|y"));
        // A paste loses its "|" too: "x|y" adds "xy".
        QTest::keySequence(f.entry(), QKeySequence::Paste);
        QCOMPARE(f.entry()->text(), QStringLiteral("abcxy"));
        f.click("保存添加用户名_按钮");
        QVERIFY(f.page.save());
        // A second profile and page on the same file stand for the next start and must read back
        // exactly one name.
        profile::CurrentProfile stored(f.db);
        ProfilePage fresh(stored, f.messages);
        QVERIFY(fresh.load());
        QCOMPARE(fresh.alternateNames(), QStringList{"abcxy"});
    }

    void duplicateNameIsRefused() {
        Fixture f;
        f.loadNames(QStringLiteral("alice|bob"));
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        f.click("添加用户名_按钮");
        f.entry()->setText(QStringLiteral("bob"));
        f.click("保存添加用户名_按钮"); // the click takes the focus to the button
        // One box with this text, caption and only an OK button; add mode stays, the typed name
        // stays, and focus returns to the entry.
        QCOMPARE(f.messages.texts(), QStringList{"用户名重复！"});
        QCOMPARE(f.messages.shown().front().caption, QStringLiteral("信息："));
        QCOMPARE(f.messages.shown().front().buttons, platform::MessageButtons::Ok);
        QVERIFY(f.inAddMode());
        QCOMPARE(f.entry()->text(), QStringLiteral("bob"));
        QTRY_VERIFY(f.entry()->hasFocus());
        QCOMPARE(f.page.alternateNames(), (QStringList{"alice", "bob"}));

        // Names differing in case are different names.
        f.entry()->setText(QStringLiteral("Bob"));
        f.click("保存添加用户名_按钮");
        // The comparison is case-sensitive: Bob is added and no second box appears.
        QCOMPARE(f.messages.shown().size(), size_t{1});
        QCOMPARE(f.page.alternateNames(), (QStringList{"alice", "bob", "Bob"}));
    }

    void emptyNameDoesNothing() {
        Fixture f;
        f.loadNames(QStringLiteral("a"));
        f.click("添加用户名_按钮");
        // Saving an empty entry keeps add mode, shows no box and leaves the list as it was.
        f.click("保存添加用户名_按钮");
        QVERIFY(f.inAddMode());
        QCOMPARE(f.page.alternateNames(), QStringList{"a"});
        QVERIFY(f.messages.shown().empty());
    }

    void leavingAddMode_data() {
        QTest::addColumn<bool>("pageSwitch");
        QTest::newRow("取消") << false;
        QTest::newRow("switch to the page") << true;
    }
    void leavingAddMode() {
        QFETCH(bool, pageSwitch);
        Fixture f;
        f.loadNames(QStringLiteral("a"));
        f.click("添加用户名_按钮");
        typeText(f.entry(), QStringLiteral("b"));
        QVERIFY(f.inAddMode());
        // returnToListMode and the cancel button must both throw the typed name away.
        if (pageSwitch)
            f.page.returnToListMode();
        else
            f.click("取消保存添加用户名_按钮1");
        QVERIFY(f.inListMode());
        QCOMPARE(f.page.alternateNames(), QStringList{"a"});
    }

    void inputLimits_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Limits count bytes, two per Chinese character. In the third row abc takes 3 bytes and
        // 张三李四 8 more, 11 in all; 王 would make 13, over 12, so it is refused, while x makes 12 and
        // is kept.
        QTest::newRow("真实姓名: 6 Chinese fill 12 bytes") << "真实姓名_编辑框"
                                                           << "张三李四王五"
                                                           << "张三李四王五";
        QTest::newRow("真实姓名: a 7th Chinese is refused") << "真实姓名_编辑框"
                                                            << "张三李四王五六"
                                                            << "张三李四王五";
        QTest::newRow("真实姓名: an odd byte left is no room for a Chinese") << "真实姓名_编辑框"
                                                                             << "abc张三李四王x"
                                                                             << "abc张三李四x";
        QTest::newRow("alternate name: 20 bytes") << "用户名_编辑框"
                                                  << "一二三四五六七八九十乙"
                                                  << "一二三四五六七八九十";
        QTest::newRow("密码: 20 bytes") << "密码_编辑框"
                                        << "abcdefghij0123456789X"
                                        << "abcdefghij0123456789";
        QTest::newRow("电子邮箱: 25 bytes") << "电子邮箱_编辑框"
                                            << "abcdefghijklmnopqrstuvwxyz"
                                            << "abcdefghijklmnopqrstuvwxy";
        // 23 Chinese characters make 46 bytes; the 24th would make 48.
        QTest::newRow("公司名称: 46 bytes")
            << "公司名称_编辑框" << QString(24, QChar(0x4E2D)) << QString(23, QChar(0x4E2D));
        QTest::newRow("公司地址: 40 bytes")
            << "公司地址_编辑框" << QString(21, QChar(0x8DEF)) << QString(20, QChar(0x8DEF));
        QTest::newRow("公司网址: 35 bytes")
            << "公司网址_编辑框" << QString(36, QLatin1Char('w')) << QString(35, QLatin1Char('w'));
        QTest::newRow("主营产品: 30 bytes")
            << "主营产品_编辑框" << QString(16, QChar(0x706F)) << QString(15, QChar(0x706F));
        QTest::newRow("区号: 6 bytes") << "区号_编辑框"
                                       << "0755-12"
                                       << "0755-1";
        QTest::newRow("电话号码: 10 bytes") << "电话号码_编辑框"
                                            << "01234567890"
                                            << "0123456789";
        // Three Chinese characters fill the 6 bytes; the fourth is refused.
        QTest::newRow("分机号: 6 bytes") << "分机号_编辑框"
                                         << "分机号码"
                                         << "分机号";
        // Digit-only boxes drop letters and signs, then apply their length: "1a0b0c" keeps only
        // 100.
        QTest::newRow("邮政编码 refuses letters") << "邮政编码_编辑框"
                                                  << "1a0b0c"
                                                  << "100";
        QTest::newRow("邮政编码: 6 digits") << "邮政编码_编辑框"
                                            << "1000801"
                                            << "100080";
        // "+86-138" loses its sign and dash, leaving 86138.
        QTest::newRow("手机号码 refuses a sign") << "手机号码_编辑框"
                                                 << "+86-138"
                                                 << "86138";
        QTest::newRow("手机号码: 11 digits") << "手机号码_编辑框"
                                             << "138001380001"
                                             << "13800138000";
        QTest::newRow("英文公司名称: 100 bytes")
            << "英文公司名称_编辑框" << QString(101, QLatin1Char('c'))
            << QString(100, QLatin1Char('c'));
        QTest::newRow("英文名: 30 bytes")
            << "英文名_编辑框" << QString(31, QLatin1Char('g')) << QString(30, QLatin1Char('g'));
        QTest::newRow("英文真实姓名: 60 bytes, a Chinese counts two")
            << "英文真实姓名_编辑框" << QString(31, QChar(0x738B)) << QString(30, QChar(0x738B));
        QTest::newRow("城市: 40 bytes")
            << "城市_编辑框" << QString(41, QLatin1Char('h')) << QString(40, QLatin1Char('h'));
        QTest::newRow("国家区号 refuses a sign") << "国家区号_编辑框"
                                                 << "+86"
                                                 << "86";
        QTest::newRow("国家区号: 4 digits") << "国家区号_编辑框"
                                            << "12645"
                                            << "1264";
        // 60 Chinese characters, 120 bytes, all kept.
        QTest::newRow("密码提示问题: no limit")
            << "密码提示问题_编辑框11" << QString(60, QChar(0x95EE)) << QString(60, QChar(0x95EE));
    }
    void inputLimits() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Fixture f;
        f.click("添加用户名_按钮"); // shows the name entry; harmless for the other boxes
        auto* edit = f.get<QLineEdit>(control);
        // Clearing first means every row starts from an empty box, whatever default it had.
        edit->clear(); // 国家区号 starts with its default
        typeText(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    // The 1500-byte limit also holds for text inserted in one piece: of 800 Chinese characters
    // only 746 enter, since a 747th would bring the total to 1501.
    void descriptionKeepsLinesUpTo1500Bytes() {
        Fixture f;
        auto* box = f.get<QPlainTextEdit>(QStringLiteral("公司简介_编辑框"));
        box->insertPlainText(QStringLiteral("第一行\n"));
        box->insertPlainText(QString(800, QChar(0x4E2D)));
        const QString text = box->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("第一行\n")));
        QCOMPARE(text.size(), 4 + 746); // 7 bytes, then 746 Chinese of two bytes: 1499
        // fieldValue returns the box's text unchanged, newline included.
        QCOMPARE(profile::fieldValue(f.page.currentProfile(), QStringLiteral("公司简介")), text);
    }

    void failedSaveStoresNothing_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no database file") << "missing file";
        QTest::newRow("no profile row") << "missing row";
        QTest::newRow("database locked") << "locked";
    }
    void failedSaveStoresNothing() {
        QFETCH(QString, situation);
        testsupport::TempProgramDir dir;
        const QString path = dir.databasePath();
        // missing file creates nothing, so the path does not exist; missing row gets a database
        // without row 1; locked gets row 1 with old values.
        if (situation != QLatin1String("missing file")) {
            dir.createDatabase();
            if (situation == QLatin1String("locked"))
                QVERIFY(testsupport::runSql(
                    path,
                    QStringLiteral(
                        "insert into 企业资料表(企业id,密码,用户名) values (1,'old','n1|n2')")));
        }
        ScriptedMessageBoxes messages;
        profile::CurrentProfile held(path);
        ProfilePage page(held, messages);
        // The page is never loaded: the edits go straight into its widgets, and save must fail
        // without losing them.
        page.findChild<QLineEdit*>(QStringLiteral("密码_编辑框"))->setText(QStringLiteral("new"));
        page.findChild<QListWidget*>(QStringLiteral("备选用户名_列表框"))
            ->addItem(QStringLiteral("m"));

        // sqlite3_close as deleter closes the locking connection on reset or on an early return
        // from a failed check; the pointer stays null in the other two cases.
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> lock(nullptr, &sqlite3_close);
        if (situation == QLatin1String("locked")) {
            sqlite3* raw = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
            lock.reset(raw);
            // BEGIN EXCLUSIVE on a second connection holds the file so the page's save cannot
            // write, until that connection is closed.
            QCOMPARE(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        QVERIFY(!page.save());
        // Released before the checks, since the read-only reads below could otherwise be blocked
        // by the exclusive lock.
        lock.reset();

        if (situation == QLatin1String("missing file")) {
            // save must not create the file.
            QVERIFY(!QFileInfo::exists(path));
        } else if (situation == QLatin1String("missing row")) {
            // Unlike load, save must not create row 1.
            QCOMPARE(profileRows(path), 0);
        } else {
            QCOMPARE(profileColumn(path, QStringLiteral("密码")).toString(), QStringLiteral("old"));
            QCOMPARE(profileColumn(path, QStringLiteral("用户名")).toString(),
                     QStringLiteral("n1|n2"));
        }
        // The boxes keep what the user typed.
        QCOMPARE(page.password(), QStringLiteral("new"));
        // Neither the password box nor the names list is reset by the failed save.
        QCOMPARE(page.alternateNames(), QStringList{"m"});
    }

    // The designed 56 pixels show all four names, each whole.
    void listShowsFourNames() {
        Fixture f;
        f.loadNames(QStringLiteral("一号|二号|三号|四号"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        auto* list = f.page.findChild<QListWidget*>(QStringLiteral("备选用户名_列表框"));
        QCOMPARE(list->geometry(), QRect(7, 50, 168, 56));
        // The fourth item must end above the viewport's bottom, and its row may be at most three
        // pixels shorter than the font's ascent plus descent.
        const QRect last = list->visualItemRect(list->item(3));
        QVERIFY2(last.bottom() < list->viewport()->height(),
                 qPrintable(QString::number(last.bottom())));
        QVERIFY(list->fontMetrics().ascent() + list->fontMetrics().descent() <= last.height() + 3);
    }

    // The English texts, typed key by key into their own view, saved with the Chinese ones by
    // the one save, and read back by the next start. A database made before them shows the
    // defaults and gets the table at that save.
    void englishTextsTypedSavedAndReadBack() {
        Fixture f;
        f.loadNames(QStringLiteral("a"));
        auto* chinese = f.get<QWidget>(QStringLiteral("中文资料_面板"));
        auto* english = f.get<QWidget>(QStringLiteral("英文资料_面板"));
        // The Chinese panel shows first, and the English boxes start at China and 86 on a database
        // whose English table has not been written.
        QVERIFY(chinese->isVisible() && !english->isVisible());
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("国家_编辑框"))->text(), QStringLiteral("China"));
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("国家区号_编辑框"))->text(), QStringLiteral("86"));
        // A Chinese value typed before switching, to check that the switch keeps it.
        typeText(f.get<QLineEdit>(QStringLiteral("公司名称_编辑框")), QStringLiteral("华达"));

        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        f.click("英文资料_按钮");
        QVERIFY(english->isVisible() && !chinese->isVisible());
        const QHash<QString, QString> typed{
            {"英文公司名称", "Huada Trading Co., Ltd."},
            {"英文名", "Xiaoming"},
            {"英文姓", "Wang"},
            {"英文真实姓名", "Mr. Xiaoming Wang"},
            {"英文主营产品", "LED lamps"},
            {"英文公司地址", "No. 90 Wensan Rd, O'Hara Bldg"},
            {"城市", "Hangzhou"},
            {"省份", "Zhejiang"},
            {"英文公司简介", "We make lamps. Since 1999."},
        };
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            typeText(f.get<QWidget>(profile::controlNameOf(it.key())), it.value());
        auto* country = f.get<QLineEdit>(QStringLiteral("国家_编辑框"));
        // selectAll makes the typed text replace the default rather than follow it.
        country->selectAll();
        typeText(country, QStringLiteral("Hong Kong"));
        auto* code = f.get<QLineEdit>(QStringLiteral("国家区号_编辑框"));
        code->selectAll();
        typeText(code, QStringLiteral("852"));

        // Going back and forth loses nothing of either view.
        f.click("中文资料_按钮");
        QVERIFY(chinese->isVisible() && !english->isVisible());
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("公司名称_编辑框"))->text(),
                 QStringLiteral("华达"));
        QVERIFY(f.page.save());
        // The one save also wrote row 1 of 英文资料表.
        QCOMPARE(rawValue(f.db, QStringLiteral("select 城市 from 英文资料表 where 企业id=1")),
                 QVariant(QStringLiteral("Hangzhou")));

        ScriptedMessageBoxes messages;
        profile::CurrentProfile stored(f.db);
        ProfilePage fresh(stored, messages);
        QVERIFY(fresh.load());
        const profile::CompanyProfile read = fresh.currentProfile();
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(profile::fieldValue(read, it.key()), it.value());
        QCOMPARE(read.english.country, QStringLiteral("Hong Kong"));
        QCOMPARE(read.english.countryCode, QStringLiteral("852"));
        QCOMPARE(read.companyName, QStringLiteral("华达"));
        QCOMPARE(read.alternateNames, QStringList{"a"});
    }

    // The English view stays readable: every control inside the page, none over another.
    void englishViewControlsDoNotOverlap() {
        Fixture f;
        f.click("英文资料_按钮");
        const QList<QWidget*> controls = f.get<QWidget>(QStringLiteral("英文资料_面板"))
                                             ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Two direct children per English field plus two more; every one must lie inside the page.
        QCOMPARE(controls.size(), 2 * int(profile::kEnglishFields.size()) + 2);
        // Each pair is compared once, since j starts after i; a failure names both controls.
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect a = controls[i]->geometry();
            QVERIFY2(QRect(0, 0, 723, 376).contains(a), qPrintable(controls[i]->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!a.intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " / " + controls[j]->objectName()));
        }
    }

    // Loads three names and fills every field with sample values, then saves four pictures: list
    // mode, add mode, the English view, and the English view with an emptied box.
    void screenshot() {
        Fixture f;
        // Three names: a fourth can still be added for the picture of the add mode.
        f.loadNames(QStringLiteral("norvane2024|诺万贸易|lumarc_cn"));
        const QHash<QString, QString> sample{
            {"密码", "Lm#2024safe"},
            {"电子邮箱", "sales@norvane.cn"},
            {"公司名称", "杭州诺万贸易有限公司"},
            {"公司地址", "浙江省杭州市西湖区文三路90号"},
            {"公司简介", "本公司专业生产和销售LED照明灯具，产品远销欧美。\n欢迎来电咨询。"},
            {"公司网址", "http://www.norvane.cn"},
            {"邮政编码", "310012"},
            {"主营产品", "LED灯具、照明配件"},
            {"真实姓名", "王小明"},
            {"手机号码", "13800138000"},
            {"区号", "0571"},
            {"电话号码", "88886666"},
            {"分机号吗", "801"},
            {"密码提示问题", "我的出生地？"},
            {"密码提示答案", "杭州"},
        };
        for (auto it = sample.cbegin(); it != sample.cend(); ++it)
            f.setField(it.key(), it.value());
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        const QImage image = f.page.grab().toImage();
        // grab returns the logical size times the device pixel ratio.
        QCOMPARE(image.size(), QSize(723, 376) * image.devicePixelRatio());
        QVERIFY(f.inListMode());
        QCOMPARE(f.names()->count(), 3);
        QCOMPARE(f.get<QLineEdit>(profile::controlNameOf(QStringLiteral("公司网址")))->text(),
                 QStringLiteral("http://www.norvane.cn"));
        // An empty text from saveScreenshot is what these checks take as success; anything else is
        // reported by QCOMPARE.
        QCOMPARE(testsupport::saveScreenshot(f.page, QStringLiteral("profile_page.png")), QString());
        f.click("添加用户名_按钮");
        f.entry()->setText(QStringLiteral("新名字"));
        QVERIFY(f.inAddMode());
        QCOMPARE(testsupport::saveScreenshot(f.page, QStringLiteral("profile_page_add_mode.png")),
                 QString());

        const QHash<QString, QString> english{
            {"英文公司名称", "Hangzhou Norvane Trading Co., Ltd."},
            {"英文名", "Xiaoming"},
            {"英文姓", "Wang"},
            {"英文真实姓名", "Mr. Xiaoming Wang"},
            {"英文主营产品", "LED lighting, lamp fittings"},
            {"英文公司地址", "No. 90 Wensan Road, Xihu District"},
            {"城市", "Hangzhou"},
            {"省份", "Zhejiang"},
            {"英文公司简介",
             "We make and sell LED lighting, shipped to Europe and America.\nCall us any time."},
        };
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            f.setField(it.key(), it.value());
        f.click("英文资料_按钮");
        QVERIFY(f.get<QWidget>(QStringLiteral("英文资料_面板"))->isVisible());
        QVERIFY(!f.get<QWidget>(QStringLiteral("中文资料_面板"))->isVisible());
        auto* fullName = f.get<QLineEdit>(profile::controlNameOf(QStringLiteral("英文真实姓名")));
        QCOMPARE(fullName->text(), QStringLiteral("Mr. Xiaoming Wang"));
        QCOMPARE(testsupport::saveScreenshot(f.page, QStringLiteral("profile_page_english.png")),
                 QString());
        // An empty box shows what English forms call it.
        f.setField(QStringLiteral("英文真实姓名"), QString());
        // An emptied English box must still show its placeholder.
        QVERIFY(fullName->text().isEmpty() && !fullName->placeholderText().isEmpty());
        QCOMPARE(
            testsupport::saveScreenshot(f.page, QStringLiteral("profile_page_english_hints.png")),
            QString());
    }
};

QTEST_MAIN(TestProfilePage)
#include "test_profile_page.moc"
