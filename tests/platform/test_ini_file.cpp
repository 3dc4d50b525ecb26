/*
 * Checks IniFile's reading and writing of a GBK-encoded INI file, each test in a fresh temporary
 * directory. init creates that directory before every test function and data row, and cleanup
 * releases it afterwards. The helpers iniPath, rawFile and writeRaw all name the same Config.ini
 * inside it. The read rows cover defaults, case-insensitive names, line ends, quotes, comments,
 * duplicates and GBK bytes. The write tests check that only the target line changes and that
 * layout, line breaks, permissions and a hard-linked copy behave as expected. They also check that
 * content the format cannot hold, read-only files and missing directories each fail with their
 * listed FailureKind.
 */
#include "platform/gbk_codec.h"
#include "platform/ini_file.h"
#include "platform_core_tests.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>
#include <memory>

#include <unistd.h>

using namespace platform;

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void read_data();
    void read();
    void writeCreatesFileSectionAndKey();
    void writeKeepsEverythingElse();
    void writeUpdatesKeyWhateverItsCase();
    void writeStoresGbkBytes();
    void writeChangesOnlyItsLine_data();
    void writeChangesOnlyItsLine();
    void writeKeepsPermissions();
    void writeReplacesTheFileByRename();
    void writeLeavesReadOnlyFileAlone();
    void writeRefusesWhatTheFormatCannotHold_data();
    void writeRefusesWhatTheFormatCannotHold();
    void writeFailsWithoutDirectory();

private:
    // Every test works on this one name inside m_dir, which exists only between init and cleanup.
    QString iniPath() const { return m_dir->file(QStringLiteral("Config.ini")); }
    QByteArray rawFile() const { return m_dir->readFile(QStringLiteral("Config.ini")); }
    void writeRaw(const QByteArray& bytes) const {
        m_dir->writeFile(QStringLiteral("Config.ini"), bytes);
    }

    // A new TempProgramDir is made for each test function and each data row; cleanup releases it.
    std::unique_ptr<testsupport::TempProgramDir> m_dir;
};

void IniFileTest::init() {
    m_dir = std::make_unique<testsupport::TempProgramDir>();
    // A failure in init marks the coming test as failed and skips it, so no test runs without a
    // directory.
    QVERIFY(m_dir->isValid());
}

void IniFileTest::cleanup() {
    m_dir.reset();
}

void IniFileTest::read_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // No row's file holds this marker, so getting it back shows read fell back to the default
    // rather than finding a value.
    const QString fallback = QStringLiteral("<default>");
    const QString config = QStringLiteral("Config");
    const QString ver = QStringLiteral("Ver");
    QTest::newRow("missing file") << false << QByteArray() << config << ver << fallback;
    QTest::newRow("empty file") << true << QByteArray() << config << ver << fallback;
    QTest::newRow("missing section")
        << true << QByteArray("[Other]\nVer=2.0\n") << config << ver << fallback;
    QTest::newRow("missing key") << true << QByteArray("[Config]\nToken=x\n") << config << ver
                                 << fallback;
    // 'Ver=' with nothing after it is a key that exists with an empty value, so read returns an
    // empty string, not the default.
    QTest::newRow("empty value is not the default")
        << true << QByteArray("[Config]\nVer=\n") << config << ver << QString();
    QTest::newRow("case-insensitive names")
        << true << QByteArray("[CONFIG]\nvEr=2.0\n") << config << ver << QStringLiteral("2.0");
    // Blanks are trimmed before the key, around the equals sign and after the value.
    QTest::newRow("spaces around the equals sign")
        << true << QByteArray("[Config]\n  Ver = 2.0  \n") << config << ver
        << QStringLiteral("2.0");
    QTest::newRow("windows line ends") << true << QByteArray("[Config]\r\nVer=1.5\r\nToken=t\r\n")
                                       << config << ver << QStringLiteral("1.5");
    // What is left of a line break is no part of the value.
    QTest::newRow("CR at the end of the file")
        << true << QByteArray("[Config]\nUpUrl=http://h/updata\r") << config
        << QStringLiteral("UpUrl") << QStringLiteral("http://h/updata");
    // The value text is '1.5 ' followed by a stray CR; the CR and the blank are both dropped,
    // leaving 1.5.
    QTest::newRow("doubled CR before the line break")
        << true << QByteArray("[Config]\r\nVer=1.5 \r\r\nToken=t\r\n") << config << ver
        << QStringLiteral("1.5");
    // Lines starting with ';' or '#' are skipped even when they look like Ver=, so only 1.0 is
    // found.
    QTest::newRow("comment lines ignored")
        << true << QByteArray("; Ver=9\n[Config]\n# Ver=8\nVer=1.0\n") << config << ver
        << QStringLiteral("1.0");
    QTest::newRow("gbk value") << true << QByteArray("[Config]\nName=\xD6\xD0\xCE\xC4\n") << config
                               << QStringLiteral("Name") << QStringLiteral("中文");
    QTest::newRow("gbk section and key")
        << true << QByteArray("[\xC5\xE4\xD6\xC3]\n\xB0\xE6\xB1\xBE=3\n") << QStringLiteral("配置")
        << QStringLiteral("版本") << QStringLiteral("3");
    // 0x81 0x41 and 0x81 0x61 are two different characters whose trail bytes are 'A' and 'a'.
    QTest::newRow("gbk trail bytes are not case-folded (upper)")
        << true << QByteArray("[S]\n\x81\x41=upper\n\x81\x61=lower\n") << QStringLiteral("S")
        << gbk::decode("\x81\x41") << QStringLiteral("upper");
    QTest::newRow("gbk trail bytes are not case-folded (lower)")
        << true << QByteArray("[S]\n\x81\x41=upper\n\x81\x61=lower\n") << QStringLiteral("S")
        << gbk::decode("\x81\x61") << QStringLiteral("lower");
    // The lookup stops at the first match: 'ver=2.0' also matches without regard to case, but it
    // comes second.
    QTest::newRow("first of duplicate keys counts")
        << true << QByteArray("[Config]\nVer=1.0\nver=2.0\n") << config << ver
        << QStringLiteral("1.0");
    // Both [Config] blocks are searched in order; the first has no Ver, and the first Ver of the
    // second gives 3.
    QTest::newRow("duplicate section searched in order")
        << true << QByteArray("[Config]\nA=1\n[Config]\nVer=3\nVer=4\n") << config << ver
        << QStringLiteral("3");
    // A matching pair of quotes is stripped after trimming, and the blanks inside the pair are
    // kept.
    QTest::newRow("double quotes removed") << true << QByteArray("[Config]\nVer=\" 1.5 \"\n")
                                           << config << ver << QStringLiteral(" 1.5 ");
    QTest::newRow("single quotes removed")
        << true << QByteArray("[Config]\nVer='1.5'\n") << config << ver << QStringLiteral("1.5");
    // A quote with no partner stays part of the value.
    QTest::newRow("unmatched quote kept")
        << true << QByteArray("[Config]\nVer=\"1.5\n") << config << ver << QStringLiteral("\"1.5");
    // QByteArrayLiteral keeps the embedded zero byte in the data; a reader that stopped at it
    // would never reach the Ver line after it.
    QTest::newRow("zero byte hides no later line")
        << true << QByteArrayLiteral("[Config]\nA=\0x\nVer=2.0\n") << config << ver
        << QStringLiteral("2.0");
    // A key above the first header belongs to no section, and the [Config] after it is empty.
    QTest::newRow("key before any section belongs to none")
        << true << QByteArray("Ver=9\n[Config]\n") << config << ver << fallback;
    QTest::newRow("line without equals sign is no key")
        << true << QByteArray("[Config]\nVer\n") << config << ver << fallback;
}

void IniFileTest::read() {
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Rows with fileExists false write nothing, so read faces a file that does not exist.
    if (fileExists)
        writeRaw(content);
    // The IniFile is built only after the file is written, so it reads that row's content.
    QCOMPARE(IniFile(iniPath()).read(section, key, QStringLiteral("<default>")), expected);
}

void IniFileTest::writeCreatesFileSectionAndKey() {
    IniFile ini(iniPath());
    QVERIFY(ini.write(QStringLiteral("Config"), QStringLiteral("Ver"), QStringLiteral("2.0")));
    // Only the header and key lines are pinned here, not every byte of the new file.
    QVERIFY(rawFile().contains("[Config]\nVer=2.0\n"));
    QCOMPARE(ini.read(QStringLiteral("Config"), QStringLiteral("Ver"), QString()),
             QStringLiteral("2.0"));

    // An empty value is stored as such, not dropped.
    QVERIFY(ini.write(QStringLiteral("Config"), QStringLiteral("Update"), QString()));
    // A missing key would give back the default 'x'; an empty string shows the empty value was
    // written and found.
    QCOMPARE(ini.read(QStringLiteral("Config"), QStringLiteral("Update"), QStringLiteral("x")),
             QString());
}

void IniFileTest::writeKeepsEverythingElse() {
    const QByteArray original = "; settings of the program\n"
                                "\n"
                                "[Window]\n"
                                "; where it was left\n"
                                "Left=10\n"
                                "Top=20\n"
                                "[Config]\n"
                                "; server address\n"
                                "UpUrl=http://example.invalid/updata\n"
                                "Ver=1.0\n"
                                "Token=abc\n"
                                "; closing remark\n"
                                "# and another\n";
    writeRaw(original);

    IniFile ini(iniPath());
    QVERIFY(ini.write(QStringLiteral("Config"), QStringLiteral("Ver"), QStringLiteral("2.0")));
    // One update of an existing key and one new section, both made through the same IniFile.
    QVERIFY(ini.write(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v")));

    const QByteArray raw = rawFile();
    for (const char* comment : {"; settings of the program", "; where it was left",
                                "; server address", "; closing remark", "# and another"})
        QVERIFY2(raw.contains(comment), comment);
    // Exactly one Ver= remains, so the existing line was replaced, not joined by a second one.
    QCOMPARE(raw.count("Ver="), 1);
    const auto value = [&](const char* section, const char* key) {
        return ini.read(QLatin1String(section), QLatin1String(key), QStringLiteral("<missing>"));
    };
    QCOMPARE(value("Config", "Ver"), QStringLiteral("2.0"));
    QCOMPARE(value("Config", "UpUrl"), QStringLiteral("http://example.invalid/updata"));
    QCOMPARE(value("Config", "Token"), QStringLiteral("abc"));
    QCOMPARE(value("Window", "Left"), QStringLiteral("10"));
    QCOMPARE(value("Window", "Top"), QStringLiteral("20"));
    QCOMPARE(value("New", "Key"), QStringLiteral("v"));
    // Each comment stays with the entry it describes.
    QVERIFY(raw.indexOf("; where it was left") < raw.indexOf("Left="));
    QVERIFY(raw.indexOf("; server address") < raw.indexOf("UpUrl="));
    // Token still comes before the trailing remarks, so the key order inside [Config] is
    // unchanged.
    QVERIFY(raw.indexOf("Token=") < raw.indexOf("; closing remark"));
}

void IniFileTest::writeUpdatesKeyWhateverItsCase() {
    writeRaw("[Config]\nVer=1.0\n");
    IniFile ini(iniPath());
    // Section and key are matched without regard to case: 'config' and 'VER' find [Config] and
    // Ver.
    QVERIFY(ini.write(QStringLiteral("config"), QStringLiteral("VER"), QStringLiteral("2.0")));
    const QByteArray raw = rawFile();
    // A single '=' shows no second line was added, and the next check shows the file keeps its own
    // spelling, Ver.
    QCOMPARE(raw.count("="), 1);
    QVERIFY(raw.contains("[Config]\nVer=2.0\n"));
}

void IniFileTest::writeStoresGbkBytes() {
    IniFile ini(iniPath());
    const QString name = QStringLiteral("企业名称");
    QVERIFY(ini.write(QStringLiteral("配置"), QStringLiteral("公司"), name));
    const QByteArray raw = rawFile();
    QVERIFY(raw.contains("[\xC5\xE4\xD6\xC3]"));                  // 配置
    QVERIFY(raw.contains("=\xC6\xF3\xD2\xB5\xC3\xFB\xB3\xC6\n")); // 企业名称
    // The UTF-8 bytes of the name must not appear, so the value was not stored as UTF-8.
    QVERIFY(!raw.contains(name.toUtf8()));
    // Reading decodes the stored bytes back to the same name.
    QCOMPARE(ini.read(QStringLiteral("配置"), QStringLiteral("公司"), QString()), name);
}

void IniFileTest::writeChangesOnlyItsLine_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    const QString ver = QStringLiteral("Ver");
    const QString two = QStringLiteral("2.0");
    // CR LF on the other lines is kept, and the rewritten line keeps CR LF too.
    QTest::newRow("CR LF line breaks kept")
        << QByteArray("[Config]\r\nUpUrl=u\r\nVer=1.0\r\nToken=t\r\n") << ver << two
        << QByteArray("[Config]\r\nUpUrl=u\r\nVer=2.0\r\nToken=t\r\n");
    // The zero byte must not end the scan: Ver after it is still found and updated, and the zero
    // byte stays in place.
    QTest::newRow("zero byte and the lines after it kept")
        << QByteArrayLiteral("[Config]\r\nA=\0\r\nVer=1.0\r\n; end\r\n") << ver << two
        << QByteArrayLiteral("[Config]\r\nA=\0\r\nVer=2.0\r\n; end\r\n");
    QTest::newRow("first duplicate changed, second kept")
        << QByteArray("[Config]\nVer=1.0\nVer=9\n") << ver << two
        << QByteArray("[Config]\nVer=2.0\nVer=9\n");
    // Lines with no '=' and comment lines stay as they are; the matching line keeps its indent and
    // the blanks around '=', but its trailing blanks are dropped.
    QTest::newRow("lines that are no key kept")
        << QByteArray("stray text\n[Config]\n; note\nnot a key\n;Ver=0\n  Ver = 1.0  \n[X]\n")
        << ver << two
        << QByteArray("stray text\n[Config]\n; note\nnot a key\n;Ver=0\n  Ver = 2.0\n[X]\n");
    QTest::newRow("names keep their spelling")
        << QByteArray("[CONFIG]\nvER=1.0\n") << ver << two << QByteArray("[CONFIG]\nvER=2.0\n");
    // A new key goes right after the last key of its section, before the blank line and comment
    // leading to [Other], and uses CR LF like its neighbours.
    QTest::newRow("missing key after the last key of its section")
        << QByteArray("[Config]\r\nUpUrl=u\r\n\r\n; next\r\n[Other]\r\nVer=1\r\n") << ver << two
        << QByteArray("[Config]\r\nUpUrl=u\r\nVer=2.0\r\n\r\n; next\r\n[Other]\r\nVer=1\r\n");
    // With no key in the section, the new key goes straight under its header.
    QTest::newRow("missing key in an empty section")
        << QByteArray("[Config]\n[Other]\n") << ver << two
        << QByteArray("[Config]\nVer=2.0\n[Other]\n");
    // As in reading, the repeated [Config] blocks are searched in order and the key found in the
    // second one is updated.
    QTest::newRow("key found in a repeated section")
        << QByteArray("[Config]\nA=1\n[Config]\nVer=1.0\n") << ver << two
        << QByteArray("[Config]\nA=1\n[Config]\nVer=2.0\n");
    // The new section uses the file's CR LF; a break is added after A=1 so the header starts its
    // own line, but none follows the new key, because the original last line had none.
    QTest::newRow("missing section appended, no final line break added")
        << QByteArray("[Other]\r\nA=1") << ver << two
        << QByteArray("[Other]\r\nA=1\r\n[Config]\r\nVer=2.0");
    // The lone CR at the end gets an LF before the new key is appended, and no break follows the
    // new key.
    QTest::newRow("last line ending in a lone CR gets LF, its value unchanged")
        << QByteArray("[Config]\nUpUrl=u\r") << ver << two
        << QByteArray("[Config]\nUpUrl=u\r\nVer=2.0");
    // An empty file has no line ends to copy, so LF is used.
    QTest::newRow("empty file") << QByteArray() << ver << two << QByteArray("[Config]\nVer=2.0\n");
    // Blanks at either end would be trimmed on reading, so the value is written inside double
    // quotes.
    QTest::newRow("blanks around the value kept by quoting")
        << QByteArray("[Config]\nVer=1\n") << ver << QStringLiteral(" 2 ")
        << QByteArray("[Config]\nVer=\" 2 \"\n");
    // A value that already starts and ends with a quote gets one more pair, so reading strips only
    // the outer pair and gives "2" back.
    QTest::newRow("quoted value keeps its quotes")
        << QByteArray("[Config]\nVer=1\n") << ver << QStringLiteral("\"2\"")
        << QByteArray("[Config]\nVer=\"\"2\"\"\n");
    // Writing the value already stored leaves the bytes alone, including the missing final line
    // break.
    QTest::newRow("same value leaves the file as it was")
        << QByteArray("[Config]\nVer=2.0") << ver << two << QByteArray("[Config]\nVer=2.0");
}

void IniFileTest::writeChangesOnlyItsLine() {
    QFETCH(QByteArray, original);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    writeRaw(original);
    IniFile ini(iniPath());
    QVERIFY(ini.write(QStringLiteral("Config"), key, value));
    // Each row checks both the exact bytes and that reading gives the written value back.
    QCOMPARE(rawFile(), expected);
    QCOMPARE(ini.read(QStringLiteral("Config"), key, QString()), value);
}

void IniFileTest::writeKeepsPermissions() {
    namespace fs = std::filesystem;
    writeRaw("[Config]\nVer=1.0\n");
    const fs::path path = iniPath().toStdString();
    // Owner read and write plus group read; the check after the write shows the new file carries
    // the old file's mode.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, mode);
    QVERIFY(IniFile(iniPath()).write(QStringLiteral("Config"), QStringLiteral("Ver"),
                                     QStringLiteral("2.0")));
    QCOMPARE(rawFile(), QByteArray("[Config]\nVer=2.0\n"));
    QVERIFY(fs::status(path).permissions() == mode);
}

void IniFileTest::writeReplacesTheFileByRename() {
    writeRaw("[Config]\nVer=1.0\n");
    // A second name for the old file still shows the old bytes: the new file was written
    // beside it and renamed over, never rewritten in place.
    const QString oldName = m_dir->file(QStringLiteral("old.ini"));
    // link makes a hard link, so old.ini and Config.ini name the same file until Config.ini is
    // replaced.
    QCOMPARE(
        ::link(QFile::encodeName(iniPath()).constData(), QFile::encodeName(oldName).constData()),
        0);
    QVERIFY(IniFile(iniPath()).write(QStringLiteral("Config"), QStringLiteral("Ver"),
                                     QStringLiteral("2.0")));
    QCOMPARE(rawFile(), QByteArray("[Config]\nVer=2.0\n"));
    QCOMPARE(m_dir->readFile(QStringLiteral("old.ini")), QByteArray("[Config]\nVer=1.0\n"));
    // Exactly two files, hidden ones included, means the write leaves no temporary file behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void IniFileTest::writeLeavesReadOnlyFileAlone() {
    namespace fs = std::filesystem;
    const QByteArray original = "[Config]\nVer=1.0\n";
    writeRaw(original);
    const fs::path path = iniPath().toStdString();
    const fs::perms mode = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(path, mode);
    // Refused even where the process could write it anyway (the tests may run as root).
    const platform::Status written = IniFile(iniPath()).write(
        QStringLiteral("Config"), QStringLiteral("Ver"), QStringLiteral("2.0"));
    QVERIFY(!written);
    // The kind is ReadOnly, and both the bytes and the mode are left as they were.
    QCOMPARE(written.kind(), platform::FailureKind::ReadOnly);
    QCOMPARE(rawFile(), original);
    QVERIFY(fs::status(path).permissions() == mode);
}

void IniFileTest::writeRefusesWhatTheFormatCannotHold_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty section") << QString() << QStringLiteral("k") << QStringLiteral("v");
    // A key of a single blank is refused as empty, so names are trimmed before this check.
    QTest::newRow("empty key") << QStringLiteral("Config") << QStringLiteral(" ")
                               << QStringLiteral("v");
    QTest::newRow("bracket in section")
        << QStringLiteral("a]b") << QStringLiteral("k") << QStringLiteral("v");
    QTest::newRow("equals sign in key")
        << QStringLiteral("Config") << QStringLiteral("a=b") << QStringLiteral("v");
    // A key starting with ';' would be read back as a comment line.
    QTest::newRow("key read as a comment")
        << QStringLiteral("Config") << QStringLiteral(";k") << QStringLiteral("v");
    // A line break would let the value start a new line, here a section header.
    QTest::newRow("line break in value")
        << QStringLiteral("Config") << QStringLiteral("k") << QStringLiteral("v\n[Evil]");
    // The value is 'a' followed by a zero character.
    QTest::newRow("zero in value")
        << QStringLiteral("Config") << QStringLiteral("k") << QStringLiteral("a") + QChar(0);
    QTest::newRow("character GBK cannot hold")
        << QStringLiteral("Config") << QStringLiteral("k") << QStringLiteral("\U0001F600");
}

// Every refused write reports kind Other and leaves the file's bytes unchanged.
void IniFileTest::writeRefusesWhatTheFormatCannotHold() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray original = "[Config]\nVer=1.0\n";
    writeRaw(original);
    const platform::Status written = IniFile(iniPath()).write(section, key, value);
    QVERIFY(!written);
    QCOMPARE(written.kind(), platform::FailureKind::Other);
    QCOMPARE(rawFile(), original);
}

// The missing/ directory does not exist and write does not create it, so the failure kind is Io.
void IniFileTest::writeFailsWithoutDirectory() {
    IniFile ini(m_dir->file(QStringLiteral("missing/Config.ini")));
    const platform::Status written =
        ini.write(QStringLiteral("Config"), QStringLiteral("Ver"), QStringLiteral("2.0"));
    QVERIFY(!written);
    QCOMPARE(written.kind(), platform::FailureKind::Io);
    // No file was made, so read returns the given default, 1.0.
    QCOMPARE(ini.read(QStringLiteral("Config"), QStringLiteral("Ver"), QStringLiteral("1.0")),
             QStringLiteral("1.0"));
}

// Returns qExec's result, which is non-zero when any test fails.
int platformtests::runIniFileTests(int argc, char** argv) {
    IniFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ini_file.moc"
