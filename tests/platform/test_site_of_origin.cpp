/*
 * Tests registrableDomain and isSameSite against the system's public suffix list, then against a
 * small list written to a temporary file and loaded with usePublicSuffixList. The loaded list
 * changes what registrableDomain returns for later calls, so the last case loads the system file
 * again before it ends. runSiteOfOriginTests runs the class for the shared test runner.
 */
#include "platform/site_of_origin.h"
#include "platform_core_tests.h"

#include <QTemporaryDir>
#include <QTest>

class SiteOfOriginTest : public QObject {
    Q_OBJECT
private slots:
    // The system's list: suffixes of one and more labels, IP addresses and single labels.
    void registrableDomain_data() {
        // Expected domains are lower case with no final dot, and non-ASCII names come back in
        // their ASCII-compatible form.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::newRow("name under .com") << "www.example.com"
                                         << "example.com";
        // com.cn is a suffix here, so the registrable domain is the one label before it plus the
        // suffix.
        QTest::newRow("two-label suffix") << "reg.shop.example.com.cn"
                                          << "example.com.cn";
        QTest::newRow("upper case and final dot") << "WWW.Example.COM."
                                                  << "example.com";
        // A host that is itself a suffix comes back whole.
        QTest::newRow("public suffix itself") << "com.cn"
                                              << "com.cn";
        // Addresses and single labels have no suffix to cut and come back unchanged.
        QTest::newRow("IPv4 address") << "127.0.0.1"
                                      << "127.0.0.1";
        QTest::newRow("IPv6 address") << "::1"
                                      << "::1";
        QTest::newRow("single label") << "localhost"
                                      << "localhost";
        QTest::newRow("Chinese name") << "注册.例子.中国"
                                      << "xn--fsqu00a.xn--fiqs8s";
    }
    void registrableDomain() {
        QFETCH(QString, host);
        QFETCH(QString, domain);
        QCOMPARE(platform::registrableDomain(host), domain);
    }

    void sameSite_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Ports are ignored; the host is the same.
        QTest::newRow("another port") << "http://127.0.0.1:8000"
                                      << "http://127.0.0.1:9000" << true;
        // The hosts are compared as names, not by what they resolve to.
        QTest::newRow("an address and localhost") << "http://127.0.0.1:8000"
                                                  << "http://localhost:8000" << false;
        // Scheme and port differ but the registrable domain is the same, so the two count as one
        // site.
        QTest::newRow("a subdomain") << "https://www.b2b.com.cn"
                                     << "http://reg.b2b.com.cn:81" << true;
        // Each has its own registrable domain under the suffix com.cn.
        QTest::newRow("a neighbour under the suffix") << "http://a.com.cn"
                                                      << "http://b.com.cn" << false;
        QTest::newRow("an advertising site") << "http://www.b2b.cn"
                                             << "https://ads.example.net" << false;
        // Two origins without a host are never the same site.
        QTest::newRow("no host") << "null"
                                 << "null" << false;
    }
    void sameSite() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(platform::isSameSite(a, b), same);
    }

    // Wildcard and exception rules, from a list of our own.
    void wildcardAndException() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.dat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("// rules\ncom\n*.ck\n!www.ck\n");
        file.close();
        QVERIFY(platform::usePublicSuffixList(path));
        // Under "*.ck", foo.ck is a suffix, so one more label gives b.foo.ck.
        QCOMPARE(platform::registrableDomain("a.b.foo.ck"), QStringLiteral("b.foo.ck"));
        QCOMPARE(platform::registrableDomain("x.www.ck"), QStringLiteral("www.ck"));
        QCOMPARE(platform::registrableDomain("shop.example.com"), QStringLiteral("example.com"));
        QVERIFY(!platform::usePublicSuffixList(dir.filePath("missing.dat")));
        // Loads the system list again so this case leaves the process as it found it.
        QVERIFY(platform::usePublicSuffixList("/usr/share/publicsuffix/public_suffix_list.dat"));
    }
};

int platformtests::runSiteOfOriginTests(int argc, char** argv) {
    SiteOfOriginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_site_of_origin.moc"
