#include "lumarc/catalog/rank_refresh.h"
#include "lumarc/app/app_context.h"
#include "platform/message_box.h"
#include "tests/support/local_http_server.h"

#include <QSignalSpy>
#include <QtTest>

#include <deque>

namespace {

// A context whose clock and random source the test sets.
struct Fixture {
    platform::ScriptedMessageBoxes messages;
    core::AppContext context{messages};
    QDateTime now;
    std::deque<int> draws; // values of randomBelow(10), i.e. the draw less one

    explicit Fixture(const QString& base) {
        context.webServiceBase = base;
        context.clock = [this] { return now; };
        context.randomBelow = [this](int n) {
            Q_ASSERT(n == 10);
            const int v = draws.empty() ? 0 : draws.front();
            if (!draws.empty())
                draws.pop_front();
            return v;
        };
    }
};

const QDateTime kSaturday(QDate(2026, 12, 12), QTime(23, 55));
const QDateTime kSunday(QDate(2026, 12, 13), QTime(0, 5));

} // namespace

class TestRankRefresh : public QObject {
    Q_OBJECT

private slots:
    // Ticks as (day, draw) pairs; the number of requests the server sees.
    void requestsOnlyOnASundayOncePerRun_data() {
        QTest::addColumn<QList<int>>("days");  // 0 Saturday, 1 Sunday, 2..6 Monday..Friday
        QTest::addColumn<QList<int>>("draws"); // 1..10
        QTest::addColumn<int>("requests");
        QTest::newRow("weekdays, even draws")
            << QList<int>{2, 3, 4, 5, 6, 0} << QList<int>{2, 4, 6, 8, 10, 2} << 0;
        QTest::newRow("Sunday, odd draws") << QList<int>{1, 1, 1} << QList<int>{1, 3, 9} << 0;
        QTest::newRow("Sunday, all day long")
            << QList<int>{1, 1, 1, 1} << QList<int>{3, 4, 2, 10} << 1;
        QTest::newRow("started on Saturday, still running on Sunday")
            << QList<int>{0, 0, 1} << QList<int>{2, 4, 6} << 1;
    }
    void requestsOnlyOnASundayOncePerRun() {
        QFETCH(QList<int>, days);
        QFETCH(QList<int>, draws);
        QFETCH(int, requests);
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/webapi/webapi.asp"), "ok");
        Fixture f(server.baseUrl());
        catalog::RankRefresh refresh(f.context);
        QSignalSpy done(&refresh, &catalog::RankRefresh::requestFinished);
        for (int i = 0; i < days.size(); ++i) {
            const int day = days[i];
            f.now = day == 0 ? kSaturday : kSunday.addDays(day - 1);
            f.draws = {draws[i] - 1};
            refresh.onTick();
        }
        if (requests > 0)
            QVERIFY(done.wait(10000));
        // On purpose: a while for a request that should not come to reach the server.
        QTest::qWait(50);
        QCOMPARE(server.requestCount(), requests);
        QCOMPARE(refresh.requestSent(), requests > 0);
        if (requests > 0)
            QCOMPARE(server.lastTarget(), QStringLiteral("/webapi/webapi.asp?action=Getalex"));
    }

    // A server that never answers: the tick returns at once and the event loop runs on.
    void silentServerDoesNotBlock() {
        testsupport::SilentServer server;
        Fixture f(server.baseUrl());
        f.now = kSunday;
        f.draws = {1}; // draws 2
        catalog::RankRefresh refresh(f.context);
        QSignalSpy done(&refresh, &catalog::RankRefresh::requestFinished);
        refresh.onTick();
        QVERIFY(refresh.requestSent());
        bool ticked = false;
        QTimer::singleShot(20, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QCOMPARE(done.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRankRefresh)
#include "test_rank_refresh.moc"
