/*
 * Tests for three directory helpers: deleteFilesInDirectory, removeDirectoryTree and
 * createDirectoryPath. Each test builds its own QTemporaryDir, lays out files with touch, calls
 * one helper and checks what is left on disk or what the helper returns. The data-driven cases
 * pair a _data method that adds rows with a test method that fetches one row per run.
 */
#include "upgrader/temp_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace upgrader;

namespace {

// Makes the parent directories first, so nested paths such as "sub/inner.zip" work. It then writes
// one byte so the file is not empty.
void touch(const QString& path, QFileDevice::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Permissions are set only after the write and close, so a read-only file can still get its
    // byte. Empty permissions leave the default.
    if (permissions)
        f.setPermissions(permissions);
}

} // namespace

class TestTempFiles : public QObject {
    Q_OBJECT

private slots:
    // "left" is the sorted list of relative paths expected afterwards. "sub/inner.zip" stays in
    // every row, which shows that deletion does not descend into subdirectories. With an empty
    // pattern, the hidden and the read-only files go too.
    void deleteFiles_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("empty pattern: every file")
            << QString() << QStringList{"sub", "sub/inner.zip"};
        QTest::newRow("wildcard") << "*.zip"
                                  << QStringList{".hidden", "notes.txt", "readonly.txt", "sub",
                                                 "sub/inner.zip"};
        QTest::newRow("case ignored")
            << "*.ZIP"
            << QStringList{".hidden", "notes.txt", "readonly.txt", "sub", "sub/inner.zip"};
        QTest::newRow("one name") << "notes.txt"
                                  << QStringList{".hidden", "lumarc.zip", "readonly.txt", "sub",
                                                 "sub/inner.zip"};
    }
    void deleteFiles() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        for (const char* name : {"lumarc.zip", "notes.txt", ".hidden", "sub/inner.zip"})
            touch(dir.filePath(QString::fromLatin1(name)));
        touch(dir.filePath(QStringLiteral("readonly.txt")), QFile::ReadOwner);
        deleteFilesInDirectory(dir.path(), pattern);
        QStringList found;
        // Hidden entries and subdirectories are listed so that ".hidden" and "sub/inner.zip" are
        // seen. The list is sorted because iteration order is not fixed.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(dir.path()).relativeFilePath(it.next());
        found.sort();
        QCOMPARE(found, left);
    }

    // Neither operation reaches through a link: the files it leads to stay.
    void linksAreNotFollowed() {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        touch(outside + QStringLiteral("/keep.txt"));
        const QString temp = dir.filePath(QStringLiteral("prog/temp"));
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        // From here on, "temp" is a symbolic link to "outside", not a real directory.
        QVERIFY(QFile::link(outside, temp));

        // Through the link, nothing is deleted (0 reported). The tree removal takes away only the
        // link itself.
        QCOMPARE(deleteFilesInDirectory(temp, QString()), 0);
        QVERIFY(removeDirectoryTree(temp));
        QVERIFY(!QFileInfo::exists(temp) && !QFileInfo(temp).isSymLink());
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));

        // The second case is a real directory holding a link and a nested read-only file. The
        // whole tree must go, while "outside/keep.txt" survives.
        QDir().mkpath(temp);
        QVERIFY(QFile::link(outside, temp + QStringLiteral("/link")));
        touch(temp + QStringLiteral("/a/b/readonly"), QFile::ReadOwner);
        QVERIFY(removeDirectoryTree(temp));
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));
    }

    void missingDirectoryIsNoError() {
        QTemporaryDir dir;
        QCOMPARE(deleteFilesInDirectory(dir.filePath(QStringLiteral("none")), QString()), 0);
        QVERIFY(removeDirectoryTree(dir.filePath(QStringLiteral("none"))));
    }

    void createPath_data() {
        QTest::addColumn<QString>("path"); // "<tmp>" stands for the temporary directory
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("made"); // a directory that must exist afterwards
        QTest::newRow("exists") << "<tmp>/there" << int(CreateOutcome::Existed) << "there";
        QTest::newRow("exists, trailing separator")
            << "<tmp>/there/" << int(CreateOutcome::Existed) << "there";
        QTest::newRow("several levels") << "<tmp>/a/b/c" << int(CreateOutcome::Created) << "a/b/c";
        QTest::newRow("blanks around, ideographic too")
            << "\u3000 <tmp>/d/e \u3000" << int(CreateOutcome::Created) << "d/e";
        QTest::newRow("empty") << "" << int(CreateOutcome::Failed) << "";
        QTest::newRow("only blanks") << " \u3000 " << int(CreateOutcome::Failed) << "";
        // "file" is a regular file made in createPath, so no directory can be made below it.
        QTest::newRow("a file in the way") << "<tmp>/file/x" << int(CreateOutcome::Failed) << "";
    }
    void createPath() {
        QFETCH(QString, path);
        QFETCH(int, outcome);
        QFETCH(QString, made);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("there"));
        touch(dir.filePath(QStringLiteral("file")));
        // Fills the placeholder with the real temporary path for this run.
        path.replace(QStringLiteral("<tmp>"), dir.path());
        QCOMPARE(int(createDirectoryPath(path)), outcome);
        if (!made.isEmpty())
            QVERIFY(QFileInfo(dir.filePath(made)).isDir());
    }

    // The levels made before the failing one are removed again; those that existed stay.
    void failedCreateRemovesWhatItMade() {
        QTemporaryDir dir;
        // A 300-character name is longer than common filesystems allow for one path component, so
        // the last level fails after "new1" and "new2" were made.
        const QString tooLong(300, u'n');
        QCOMPARE(createDirectoryPath(dir.filePath(QStringLiteral("new1/new2/") + tooLong)),
                 CreateOutcome::Failed);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new1"))));
        // The temporary directory existed beforehand, so it must survive the cleanup.
        QVERIFY(QFileInfo(dir.path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestTempFiles)
#include "test_temp_files.moc"
