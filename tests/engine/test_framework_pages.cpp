/*
 * Checks that playback on pages rendered from React 18 and Vue 3 state leaves its values in that
 * state, and that the npm UI libraries are served. Each page first shows that a value set through
 * the native setter without events is lost on re-render. It then plays a six-line script and
 * compares the JSON dump of the page's state, kept in the element with id state, before and after
 * a forced re-render. The helpers state(), field() and rerender() read the page through eval, and
 * rerender() relies on the page's own rerender() function and its render counter.
 */
#include "lumarc/engine/playback.h"
#include "page_fixture.h"
#include "lumarc/engine/web/page_bridge_engine.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineView>
#include <QtTest>

using namespace workbench;

// Pages built on React 18 and Vue 3 whose every field is rendered from the framework's state.
// Playback must leave its values in that state, so that the next render keeps them.
class TestFrameworkPages : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    // Declared before m_playback, so the playback that holds *m_bridge is destroyed before it.
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    profile::CompanyProfile m_profile;
    std::unique_ptr<Playback> m_playback;

    // An empty or invalid JSON text gives an empty object, so contains() stays false until the
    // page has rendered its state once.
    QJsonObject state() const {
        return QJsonDocument::fromJson(
                   m_page->eval("document.getElementById('state').textContent").toString().toUtf8())
            .object();
    }
    // The name goes into the selector unquoted, which only works for plain names such as company
    // or memo.
    QVariant field(const QString& name, const QString& property) const {
        return m_page->eval(
            QStringLiteral("document.querySelector('[name=%1]').%2").arg(name, property));
    }
    // Lets the framework render again from its state; answers once it has (the state's
    // element carries the count of renders).
    bool rerender() const {
        const auto renders = [this] {
            return m_page->eval("document.getElementById('state').dataset.tick").toString();
        };
        // The counter is read before asking for a render, so any change afterwards means at least
        // one render happened. After 5 s without a change, this returns false.
        const QString before = renders();
        m_page->eval("rerender()");
        return QTest::qWaitFor([&] { return renders() != before; }, 5000);
    }

private slots:
    // The two-line description checks that the textarea keeps its line break through playback and
    // rendering.
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_profile.companyName = QStringLiteral("华达机械");
        m_profile.password = QStringLiteral("pw9!");
        m_profile.description = QStringLiteral("第一行\n第二行");
        m_playback = std::make_unique<Playback>(
            *m_bridge, [this] { return m_profile; }, [](int) { return 0; });
    }

    // The UI libraries of the library pages come from npm through scripts/install-deps.sh.
    void uiLibrariesAreServed() {
        // Checked before loading, so a missing install fails with a message that names the script,
        // not with a typeof mismatch.
        QVERIFY2(QFileInfo::exists(workbenchtests::uiLibraryDir()),
                 "the UI libraries are missing: run scripts/install-deps.sh");
        QVERIFY(m_page->load(m_page->url(QStringLiteral("ui/libraries.html"))));
        QCOMPARE(m_page->eval("[typeof layui, typeof Vue, typeof ElementPlus, typeof antd].join()")
                     .toString(),
                 QStringLiteral("object,object,object,object"));
    }

    void valuesReachTheState_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("React 18") << "react_form.html";
        QTest::newRow("Vue 3") << "vue_form.html";
    }
    void valuesReachTheState() {
        QFETCH(QString, page);
        QVERIFY(m_page->load(m_page->url(page)));
        // Waits until the page has written its state at least once.
        QTRY_VERIFY(state().contains(QStringLiteral("company")));

        // The fault the page shows up: a value written without events is lost on render.
        m_page->eval("Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')"
                     ".set.call(document.querySelector('[name=company]'), 'silent')");
        QVERIFY(rerender());
        // The empty box after re-render shows that the page overwrites the DOM from its state.
        // That is why playback must go through the framework's events.
        QCOMPARE(field("company", "value").toString(), QString());

        const QStringList lines{
            QStringLiteral("<name='company' type='text' value='【公司名称】'/>"),
            QStringLiteral("<name='email' type='text' value='sales@huada.cn'/>"),
            QStringLiteral("<name='pass' type='password' value='【密码】'/>"),
            QStringLiteral("<name='memo' type='TEXTAREA' value='【公司简介】'/>"),
            QStringLiteral("<name='city' type='SELECT' value='2,广州'/>"),
            QStringLiteral("<name='sex' type='radio' value='f'/>"),
        };
        // The spy is attached before start() so that a finished signal emitted quickly is not
        // missed.
        QSignalSpy done(m_playback.get(), &Playback::finished);
        QVERIFY(m_playback->start(lines));
        QVERIFY(done.wait(10000));

        // city is "2", the index part of '2,广州'; pass and memo come from the profile's
        // placeholders.
        const QJsonObject expected{
            {"company", "华达机械"}, {"email", "sales@huada.cn"},
            {"pass", "pw9!"},        {"memo", "第一行\n第二行"},
            {"city", "2"},           {"sex", "f"},
        };
        QCOMPARE(state(), expected);
        QVERIFY(rerender());
        // An unchanged state after a further render shows the values live in the framework's
        // state, not only in the DOM.
        QCOMPARE(state(), expected);
        QCOMPARE(field("company", "value").toString(), QStringLiteral("华达机械"));
        QCOMPARE(field("memo", "value").toString(), QStringLiteral("第一行\n第二行"));
        QCOMPARE(field("city", "selectedIndex").toInt(), 2);
        QCOMPARE(m_page->eval("document.querySelector('[name=sex][value=f]').checked").toBool(),
                 true);
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, initTestCase
// first.
QTEST_MAIN(TestFrameworkPages)
#include "test_framework_pages.moc"
