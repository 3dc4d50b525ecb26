#include "corpus_recorder.h"
#include "lumarc/engine/playback.h"
#include "page_fixture.h"
#include "lumarc/engine/web/page_bridge_engine.h"

#include <QDir>
#include <QWebEngineView>
#include <QtTest>

using namespace workbench;
using workbenchtests::FieldRecord;

// Registration pages saved from real sites: a script recorded with the probe on a page fills
// every field it names when it is played on the page loaded afresh.
class TestCorpusPages : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<Playback> m_playback;

private slots:
    void initTestCase() {
        if (!QDir(workbenchtests::corpusDir()).exists())
            QSKIP("the page corpus is not available");
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_playback = std::make_unique<Playback>(
            *m_bridge,
            [] {
                profile::CompanyProfile p;
                p.companyName = QStringLiteral("华达");
                return p;
            },
            [](int) { return 0; });
    }

    // Pages chosen for selects, radio groups, text areas, fields with an id but no name and
    // the newer input types. (012 is left out: its country select makes the page replace the
    // town select by a text box, so the recorded field is gone once the page reacts.)
    void recordedScriptFillsThePage_data() {
        QTest::addColumn<QString>("file");
        for (const char* file : {
                 "002_housedo_register.html",          // 18 selects, a text area
                 "008_destinet_register.html",         // selects, radios without names, text areas
                 "009_escmid_register.html",           // radio group, selects
                 "013_routard_register.html",          // two radio groups, preset values
                 "018_capitalbikeshare_register.html", // ten selects, three radio groups
                 "016_orb-academic_register.html",     // text areas, selects
                 "017_unito_register.html",            // long bracketed names, five selects
                 "019_crateandbarrel_register.html",   // id-only fields, tel, email
                 "020_azureva_register.html",          // radios sharing one id, an id-only input
                 "021_elandroidelibre_register.html",  // text area, id-only input
                 "026_gardenstew_register.html",       // four yes/no radio groups
                 "029_t-online-hu_register.html",      // number inputs, radios, selects
                 "035_aol_register.html",              // id-only, radios, selects
             })
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void recordedScriptFillsThePage() {
        QFETCH(QString, file);
        const QUrl url = QUrl::fromLocalFile(QDir(workbenchtests::corpusDir()).filePath(file));
        QVERIFY(m_page->load(url));
        workbenchtests::CorpusRecorder recorder(*m_page, *m_bridge);
        const QList<FieldRecord> fields = recorder.record();
        const QStringList script = workbenchtests::CorpusRecorder::script(fields);
        int probed = 0;
        for (const FieldRecord& f : fields)
            probed += f.probed;
        qInfo("%s: %lld visible fields, %d recorded, %lld played back", qPrintable(file),
              qlonglong(fields.size()), probed, qlonglong(script.size()));
        QVERIFY2(script.size() >= 3, qPrintable(script.join('\n')));

        QVERIFY(m_page->load(url));
        QSignalSpy done(m_playback.get(), &Playback::finished);
        QVERIFY(m_playback->start(script));
        QVERIFY(done.wait(60000));
        const auto results = done.first().first().value<QList<ActionResult>>();
        QCOMPARE(results.size(), script.size());
        for (const FieldRecord& f : fields) {
            if (!f.resolves)
                continue;
            QVERIFY2(recorder.readBack(f) == f.expected,
                     qPrintable(QStringLiteral("%1: holds '%2', expected '%3'")
                                    .arg(f.line, recorder.readBack(f), f.expected)));
        }
        for (const ActionResult& r : results)
            QCOMPARE(r.outcome, ActionResult::Outcome::Filled);
    }
};

QTEST_MAIN(TestCorpusPages)
#include "test_corpus_pages.moc"
