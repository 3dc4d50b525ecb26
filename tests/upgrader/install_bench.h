#pragma once

#include "tests/support/local_http_server.h"
#include "tests/upgrader/package_fixtures.h"
#include "tests/upgrader/program_snapshot.h"
#include "upgrader/update_run.h"

#include <QDate>
#include <QTemporaryDir>

namespace testpackages {

// A program directory ("prog") inside a parent directory that stands for the rest of the
// disk, a dat.db with one row, an old main program, Config.ini aimed at a local update
// server, and the job that offers version 2.0 of "lumarc".
class InstallBench {
public:
    InstallBench();
    // Waits for a main program that a run started, so that it never runs into a removed
    // directory.
    ~InstallBench();

    QString dir() const;                     // the program directory
    QString parent() const;                  // around it
    QString file(const QString& name) const; // in the program directory
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    // Serves `zip` as the package and signs the offer with the tests' key (or sets
    // `signature` as it is, when given).
    void offer(const QByteArray& zip);
    void offerWithSignature(const QByteArray& zip, const QString& signature);

    upgrader::UpdateOutcome run(const upgrader::UpdateHooks& hooks = {});

    QString installedVersion() const; // "Ver" of Config.ini
    bool mainProgramStarted() const;  // the package's lumarc left its marker

    testsupport::LocalHttpServer server;
    upgrader::UpdateJob job;
    QByteArray databaseBefore;
    static constexpr auto kPackagePath = "/pkg/lumarc.zip";

private:
    QTemporaryDir m_root;
    bool m_startedProgram = false;
};

// A small tmpfs of `bytes` mounted over the bench's program directory, the files that were
// there copied onto it with their permissions. Needs the right to mount (root); ok() says
// whether it is there.
class TmpfsMount {
public:
    TmpfsMount(const InstallBench& bench, qint64 bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool ok() const { return m_mounted; }

private:
    QString m_dir;
    bool m_mounted = false;
};

// Writes `path` until its file system is full.
void fillDisk(const QString& path);

// The main program of the test packages: a script that leaves a marker when it runs.
QByteArray markerProgram(const QByteArray& marker);

// A package holding the new main program and one data file.
std::vector<ZipEntry> basicPackage();

} // namespace testpackages
