#include "lumarc/engine/probe_session.h"
#include "lumarc/engine/stable_name.h"
#include "recording_bridge.h"
#include "tests/workbench/workbench_core_tests.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace workbench;

namespace {

platform::PageElement input(const QString& handle, const QString& name,
                            const QString& type = "text") {
    return {handle, QStringLiteral("INPUT"), type, name, {}};
}

// A probe over a stand-in page with two text inputs at (1,1) and (2,2) and a paragraph at (3,3).
struct Probe {
    RecordingBridge page;
    ProbeSession session{page};
    QString box;
    Probe() {
        page.atPoint[RecordingBridge::pointKey({1, 1})] = input("A", "user");
        page.atPoint[RecordingBridge::pointKey({2, 2})] = input("B", "mail", "email");
        page.atPoint[RecordingBridge::pointKey({3, 3})] = {{}, QStringLiteral("P"), {}, {}, {}};
        QObject::connect(&session, &ProbeSession::boxTextChanged,
                         [this](const QString& t) { box = t; });
    }
    bool settle() {
        return QTest::qWaitFor([this] { return !session.isBusy(); }, 2000);
    }
    // Answers once the page delivered every answer to the calls made so far (it answers in
    // call order).
    bool answersDelivered() {
        const auto delivered = std::make_shared<bool>(false);
        QTimer::singleShot(0, [delivered] { *delivered = true; });
        return QTest::qWaitFor([&delivered] { return *delivered; }, 2000);
    }
    QStringList highlights() const { return page.calls.filter(QRegularExpression("^(red|plain)")); }
};

} // namespace

class ProbeSessionTest : public QObject {
    Q_OBJECT
private slots:
    // A flood of moves asks the page once per frame at most, and the last point wins.
    void movesAreCoalesced() {
        Probe p;
        p.session.begin();
        for (int i = 0; i < 200; ++i)
            p.session.track(i % 2 ? QPointF(1, 1) : QPointF(3, 3));
        p.session.track({2, 2});
        QVERIFY(p.settle());
        QVERIFY(QTest::qWaitFor([&p] { return p.session.handle() == "B"; }, 1000));
        QVERIFY2(p.page.calls.filter("hit").size() <= 2, qPrintable(p.page.calls.join('|')));
        QCOMPARE(p.box, QStringLiteral("mail="));
        QCOMPARE(p.session.kind(), QStringLiteral("text"));
    }

    // A → paragraph → B → A: the paragraph changes nothing, each new field takes the red.
    void followsTheMouse() {
        Probe p;
        p.session.begin();
        for (QPointF pt : {QPointF(1, 1), QPointF(3, 3), QPointF(2, 2), QPointF(1, 1)}) {
            p.session.track(pt);
            QVERIFY(p.settle());
        }
        QCOMPARE(p.highlights(), (QStringList{"red A", "plain A", "red B", "plain B", "red A"}));
        p.session.end();
        QVERIFY(p.settle());
        QCOMPARE(p.highlights().last(), QStringLiteral("plain A"));
        QCOMPARE(p.session.handle(), QStringLiteral("A"));
        QCOMPARE(p.box, QStringLiteral("user="));
    }

    // A release right after a move still takes the element under the mouse.
    void releaseWaitsForTheLastMove() {
        Probe p;
        p.session.begin();
        p.session.track({1, 1});
        p.session.track({2, 2});
        p.session.end();
        QVERIFY(p.settle());
        QTRY_COMPARE(p.session.handle(), QStringLiteral("B"));
        QCOMPARE(p.highlights(), (QStringList{"red A", "plain A", "red B", "plain B"}));
        QVERIFY(!p.session.isDragging());
        // No drag: moves do nothing.
        p.session.track({1, 1});
        // On purpose: more than a frame, in which a move would be sent.
        QTest::qWait(30);
        QCOMPARE(p.session.handle(), QStringLiteral("B"));
    }

    // A name no line can carry: the id stands in where the lookups find it by id; otherwise
    // the probe says why and leaves no other field's text in the box.
    void namesALineCannotCarry_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("refused");
        QTest::newRow("id stands in") << "text"
                                      << "last name"
                                      << "lastName"
                                      << "lastName=" << false;
        QTest::newRow("no id") << "text"
                               << "first name"
                               << ""
                               << "" << true;
        QTest::newRow("id with a space too") << "password"
                                             << "pass word"
                                             << "pass word"
                                             << "" << true;
        QTest::newRow("radio: found by name only") << "radio"
                                                   << "pay by"
                                                   << "card"
                                                   << "" << true;
    }
    void namesALineCannotCarry() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, box);
        QFETCH(bool, refused);
        Probe p;
        p.page.atPoint[RecordingBridge::pointKey({4, 4})] = {"C", "INPUT", type, name, id};
        QSignalSpy why(&p.session, &ProbeSession::unrecordable);
        p.session.begin();
        p.session.track({1, 1});
        QVERIFY(p.settle());
        QCOMPARE(p.box, QStringLiteral("user="));
        p.session.track({4, 4});
        QVERIFY(p.settle());
        QTRY_COMPARE(p.session.handle(), QStringLiteral("C"));
        QCOMPARE(p.box, box);
        QCOMPARE(why.size(), refused ? 1 : 0);
        QVERIFY(!p.page.calls.contains(QStringLiteral("check C")));
    }

    // A select or radio is recorded with what the page answers about it; a page that does not
    // answer gives no line, and the probe says so.
    void silentPageGivesNoLine_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("box");
        QTest::newRow("select") << "SELECT" << "" << false << "city=1,b";
        QTest::newRow("select, no answer") << "SELECT" << "" << true << "";
        QTest::newRow("radio") << "INPUT" << "radio" << false << "city=sh";
        QTest::newRow("radio, no answer") << "INPUT" << "radio" << true << "";
    }
    void silentPageGivesNoLine() {
        QFETCH(QString, tag);
        QFETCH(QString, type);
        QFETCH(bool, silent);
        QFETCH(QString, box);
        Probe p;
        p.page.atPoint[RecordingBridge::pointKey({4, 4})] = {"C", tag, type, "city", {}};
        p.page.optionTexts["C"] = "a|b";
        p.page.selected["C"] = 1;
        p.page.radioValues["C"] = "sh";
        QSignalSpy why(&p.session, &ProbeSession::unrecordable);
        p.session.begin();
        p.session.track({1, 1});
        QVERIFY(p.settle());
        QCOMPARE(p.box, QStringLiteral("user="));
        p.page.silent = silent;
        p.session.track({4, 4});
        QVERIFY(p.settle());
        QTRY_COMPARE(p.session.handle(), QStringLiteral("C"));
        QCOMPARE(p.box, box);
        QCOMPARE(why.size(), silent ? 1 : 0);
        if (silent)
            QCOMPARE(why[0][0].toString(), QStringLiteral("无法记录：页面无响应"));
    }

    // A field without a name whose id is drawn anew at every load is recorded by its locator,
    // the text people read beside it; a name, or an id that survives a reload, stays.
    void fieldsWithoutAStableName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("locator");
        QTest::addColumn<QString>("box");
        QTest::newRow("Element Plus id") << "" << "el-id-3274-11" << "@label:公司名称"
                                         << "@label:公司名称=";
        QTest::newRow("React useId") << "" << ":r1:" << "@placeholder:手机号码"
                                     << "@placeholder:手机号码=";
        QTest::newRow("stable id stays") << "" << "form_item_company" << "@label:公司名称"
                                         << "form_item_company=";
        QTest::newRow("name stays") << "company" << "el-id-1-2" << "" << "company=";
        QTest::newRow("name no line carries") << "first name" << "el-id-1-2" << "@aria:名"
                                              << "@aria:名=";
        QTest::newRow("nothing stable: refused") << "" << "el-id-3274-11" << "" << "";
    }
    void fieldsWithoutAStableName() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, locator);
        QFETCH(QString, box);
        Probe p;
        platform::PageElement field{"C", "INPUT", "text", name, id};
        field.locator = locator;
        p.page.atPoint[RecordingBridge::pointKey({4, 4})] = field;
        QSignalSpy why(&p.session, &ProbeSession::unrecordable);
        p.session.begin();
        p.session.track({1, 1});
        QVERIFY(p.settle());
        p.session.track({4, 4});
        QVERIFY(p.settle());
        QTRY_COMPARE(p.session.handle(), QStringLiteral("C"));
        QCOMPARE(p.box, box);
        QCOMPARE(why.size(), box.isEmpty() ? 1 : 0);
    }

    void generatedIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("generated");
        for (const char* id : {"el-id-3274-11", ":r1:", ":R2b6H1:", "«r3»", "rc_select_0", "mui-12",
                               "input_k3f9x2ab", "input_1sebpsqt", "field-1734567890123",
                               "3f2504e0-4f89-11d3-9a0c-0305e82c3301"})
            QTest::newRow(id) << QString::fromUtf8(id) << true;
        for (const char* id : {"company", "user_name", "address2", "tel86010", "h5form",
                               "form_item_company", "contactPhone", "mobile1", "el-input", ""})
            QTest::newRow(*id ? id : "(none)") << QString::fromUtf8(id) << false;
    }
    void generatedIds() {
        QFETCH(QString, id);
        QFETCH(bool, generated);
        QCOMPARE(isGeneratedId(id), generated);
    }

    // Clearing drops answers still on their way.
    void clearDropsLateAnswers() {
        Probe p;
        p.session.begin();
        p.session.track({1, 1});
        p.session.clear();
        QVERIFY(p.answersDelivered());
        QVERIFY(p.session.handle().isEmpty());
        QVERIFY(p.box.isEmpty());
        QVERIFY(p.session.label().isEmpty());
    }
};

int workbenchtests::runProbeSessionTests(int argc, char** argv) {
    ProbeSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_probe_session.moc"
