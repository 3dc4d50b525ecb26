#include "upgrader/update_run.h"

#include "platform/process.h"
#include "update/update_attempt.h"
#include "upgrader/package_check.h"
#include "upgrader/package_extract.h"
#include "upgrader/package_signature.h"
#include "upgrader/temp_files.h"
#include "upgrader/upgrader_log.h"
#include "upgrader/zip_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

// Room kept free beyond the unpacked files: temporary copies and the settings file.
constexpr quint64 kSpareBytes = 16 * 1024 * 1024;

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString text(const char16_t* message) {
    return QString::fromUtf16(message);
}

UpdateOutcome outcome(UpdateEnd end, const QString& message = QString()) {
    return UpdateOutcome{end, message};
}

void removeFile(const QString& path) {
    std::error_code error;
    fs::remove(nativePath(path), error);
    if (error)
        qCWarning(lcUpgrader, "cannot delete %s: %s", qUtf8Printable(path),
                  error.message().c_str());
}

void removeTemporaryFiles(const QString& programDir) {
    const QString temp = temporaryDirectory(programDir);
    deleteFilesInDirectory(temp, QString());
    removeDirectoryTree(temp);
}

// A refused or unfinished run leaves no package behind.
void removePackages(const UpdateJob& job) {
    removeTemporaryFiles(job.programDir);
    removeFile(unpackedPackagePath(job.programDir));
}

// Whether the file begins as a zip archive does (a local entry, or the end record of an empty
// archive); an error page or anything else is no package.
bool looksLikeZip(int fd) {
    char head[4] = {};
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        return false;
    return head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

bool enoughSpace(const QString& programDir, quint64 unpackedBytes) {
    std::error_code error;
    const fs::space_info space = fs::space(nativePath(programDir), error);
    if (error)
        return true; // unknown: the writes themselves will tell
    return space.available >= unpackedBytes + kSpareBytes;
}

const char* signatureProblem(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::Valid:
        return "valid";
    case SignatureCheck::NoPublicKey:
        return "this build has no public key";
    case SignatureCheck::BadPublicKey:
        return "the built-in public key is not Base64 of 32 bytes";
    case SignatureCheck::NoSignature:
        return "the offer has no signature";
    case SignatureCheck::BadSignature:
        return "the signature is not Base64 of 64 bytes";
    case SignatureCheck::Mismatch:
        return "the signature does not match this version, program name and package";
    case SignatureCheck::Unreadable:
        return "the package cannot be read";
    }
    return "unknown";
}

UpdateOutcome refuseSignature(SignatureCheck check) {
    qCWarning(lcUpgrader, "package refused: %s", signatureProblem(check));
    const bool noKey =
        check == SignatureCheck::NoPublicKey || check == SignatureCheck::BadPublicKey;
    return outcome(UpdateEnd::Refused, text(noKey ? kNoKeyMessage : kBadSignatureMessage));
}

class Run {
public:
    Run(const UpdateJob& job, const UpdateHooks& hooks) : m_job(job), m_hooks(hooks) {}

    UpdateOutcome operator()() {
        const QString& dir = m_job.programDir;
        // Noted first, so that a run that fails in any way (or dies) does not bring the
        // main program back here again today.
        if (const platform::Status noted =
                update::recordUpdateAttempt(dir, m_job.info.newVersion, m_job.today);
            !noted)
            qCWarning(lcUpgrader).noquote() << "cannot note the try anywhere:" << noted.reason();
        if (const auto refused = refuseOffer(m_job))
            return *refused;
        const update::InstallLock lock(dir);
        if (!lock.acquired()) {
            qCWarning(lcUpgrader, "another update is running in %s", qUtf8Printable(dir));
            return outcome(UpdateEnd::Incomplete, text(kIncompleteMessage));
        }
        // What an earlier run left is settled first; a swap that cannot be settled is never
        // built upon.
        const update::Recovery recovery = update::recoverInterruptedInstallLocked(dir);
        if (recovery == update::Recovery::Failed || recovery == update::Recovery::Busy)
            return outcome(UpdateEnd::Incomplete, text(kIncompleteMessage));
        const QString temp = temporaryDirectory(dir);
        if (!QFileInfo(temp).isDir())
            createDirectoryPath(temp);
        if (stepDone(UpdateStep::Prepare))
            return stopped();

        // From here on the package is read only through this one open file: the signature
        // check, the entry check and the unpacking see the same bytes.
        QFile package(downloadedPackagePath(dir));
        int httpStatus = 0;
        const DownloadError download =
            downloadPackage(m_job.info.packageUrl, package, m_hooks.onProgress, m_hooks.stop,
                            m_job.limits, &httpStatus);
        if (download == DownloadError::Stopped)
            return stopped();
        if (download != DownloadError::None) {
            // The partial file goes at once: on a full disk it would keep the database from
            // being written.
            package.close();
            return giveUp(UpdateEnd::DownloadFailed, downloadErrorMessage(download, httpStatus));
        }
        if (stepDone(UpdateStep::Download))
            return stopped();
        if (!looksLikeZip(package.handle())) {
            qCWarning(lcUpgrader, "the download is no zip archive (%lld bytes)",
                      static_cast<long long>(package.size()));
            package.close();
            return giveUp(UpdateEnd::Refused, text(kNotAPackageMessage));
        }

        QElapsedTimer clock;
        clock.start();
        const SignatureCheck signature =
            verifyOpenPackage(package.handle(), m_job.info.newVersion, m_job.info.programName,
                              m_job.info.signature.toLatin1(), m_job.publicKey);
        if (signature != SignatureCheck::Valid) {
            package.close();
            removePackages(m_job);
            return refuseSignature(signature);
        }
        qCDebug(lcUpgrader, "verified %lld bytes in %lld ms",
                static_cast<long long>(package.size()), static_cast<long long>(clock.elapsed()));
        if (stepDone(UpdateStep::CheckSignature))
            return stopped();

        // Over any package an earlier run left here; the open file moves with its name.
        const QString moved = unpackedPackagePath(dir);
        std::error_code error;
        fs::rename(nativePath(package.fileName()), nativePath(moved), error);
        if (error) {
            qCWarning(lcUpgrader, "cannot move the package to %s: %s", qUtf8Printable(moved),
                      error.message().c_str());
            return giveUp(UpdateEnd::Incomplete, text(kIncompleteMessage));
        }
        if (stepDone(UpdateStep::MovePackage))
            return stopped();

        const ZipReader zip(package.handle());
        const auto plan = checkPackage(zip);
        if (!plan) {
            qCWarning(lcUpgrader, "package refused: %s", qUtf8Printable(plan.reason()));
            return giveUp(UpdateEnd::Refused, text(kBadPackageMessage));
        }
        if (!enoughSpace(dir, plan->unpackedBytes)) {
            qCWarning(lcUpgrader, "not enough free space for %llu bytes",
                      static_cast<unsigned long long>(plan->unpackedBytes));
            return giveUp(UpdateEnd::Incomplete, text(kNoSpaceMessage));
        }
        if (stepDone(UpdateStep::CheckPackage))
            return stopped();

        update::StagedTree tree;
        const QString programFile =
            QString::fromLatin1(update::kMainProgramName) + platform::executableSuffix();
        switch (stagePackage(zip, *plan, dir, programFile, tree, m_hooks.stop)) {
        case ExtractEnd::Stopped:
            return stopped(); // the staging folder goes with the clean-up after the stop
        case ExtractEnd::NoSpace:
            return giveUp(UpdateEnd::Incomplete, text(kNoSpaceMessage));
        case ExtractEnd::Failed:
            return giveUp(UpdateEnd::Incomplete, text(kIncompleteMessage));
        case ExtractEnd::Complete:
            break;
        }
        if (stepDone(UpdateStep::Stage))
            return stopped();

        package.close();
        removePackages(m_job);
        if (stepDone(UpdateStep::RemoveTemporaryFiles))
            return stopped();

        switch (update::swapInStagedTree(dir, tree, m_job.settings, m_job.info,
                                         m_hooks.afterSwappedFile)) {
        case update::SwapEnd::Refused:
        case update::SwapEnd::RolledBack:
            return giveUp(UpdateEnd::Incomplete, text(kIncompleteMessage));
        case update::SwapEnd::Failed: // the journal stays: the next start settles it
            return outcome(UpdateEnd::Incomplete, text(kIncompleteMessage));
        case update::SwapEnd::Swapped:
            break;
        }
        if (stepDone(UpdateStep::Swap))
            return stopped();

        if (!update::finishInstall(dir, m_job.settings, m_job.info))
            qCWarning(lcUpgrader, "the update's work folder could not be removed");
        if (stepDone(UpdateStep::SaveSettings))
            return stopped();
        const bool started = startMainProgram(m_job);
        if (!started)
            qCWarning(lcUpgrader, "cannot start %s", qUtf8Printable(mainProgramPath(dir)));
        stepDone(UpdateStep::StartProgram);
        return outcome(UpdateEnd::Installed, started ? QString() : cannotStartMessage(m_job));
    }

private:
    // Answers true when the run must end here: the user confirmed closing.
    bool stepDone(UpdateStep step) {
        if (m_hooks.afterStep)
            m_hooks.afterStep(step);
        return stopRaised(m_hooks.stop);
    }

    static UpdateOutcome stopped() { return outcome(UpdateEnd::Stopped); }

    // Nothing of a run that ends here stays: packages, temporary and staging folders.
    UpdateOutcome giveUp(UpdateEnd end, const QString& message) {
        removePackages(m_job);
        update::discardStaging(m_job.programDir);
        return outcome(end, message);
    }

    const UpdateJob& m_job;
    const UpdateHooks& m_hooks;
};

} // namespace

QString temporaryDirectory(const QString& programDir) {
    return platform::programFile(programDir, QStringLiteral("temp"));
}

QString downloadedPackagePath(const QString& programDir) {
    return platform::programFile(temporaryDirectory(programDir),
                                 QString::fromLatin1(update::kMainProgramName) +
                                     QStringLiteral(".zip"));
}

QString unpackedPackagePath(const QString& programDir) {
    return platform::programFile(programDir, QString::fromLatin1(update::kMainProgramName) +
                                                 QStringLiteral(".zip"));
}

QString mainProgramPath(const QString& programDir) {
    return platform::programFile(programDir, QString::fromLatin1(update::kMainProgramName) +
                                                 platform::executableSuffix());
}

void clearLeftovers(const QString& programDir) {
    removeTemporaryFiles(programDir);
    removeFile(platform::programFile(programDir, QStringLiteral("temp.zip")));
}

void cleanUpAfterStop(const UpdateJob& job) {
    removePackages(job);
    update::discardStaging(job.programDir);
    update::recoverInterruptedInstall(job.programDir);
}

std::optional<UpdateOutcome> refuseOffer(const UpdateJob& job) {
    // Only this folder's own program is ever installed, and only under a plain version.
    if (!update::namesMainProgram(job.info)) {
        qCWarning(lcUpgrader, "the offer is for the program \"%s\", not %s",
                  qUtf8Printable(job.info.programName), update::kMainProgramName);
        return outcome(UpdateEnd::Refused, text(kOtherProgramMessage));
    }
    if (!update::isPlainVersion(job.info.newVersion)) {
        qCWarning(lcUpgrader, "the offered version \"%s\" is not a version",
                  qUtf8Printable(job.info.newVersion));
        return outcome(UpdateEnd::Refused, text(kBadOfferMessage));
    }
    // Without a key or a well-formed signature nothing could be installed; the download
    // would be wasted.
    const SignatureCheck form = checkSignatureForm(job.info.signature.toLatin1(), job.publicKey);
    if (form != SignatureCheck::Valid)
        return refuseSignature(form);
    return std::nullopt;
}

UpdateOutcome runUpdate(const UpdateJob& job, const UpdateHooks& hooks) {
    return Run(job, hooks)();
}

bool startsMainProgramAfter(UpdateEnd end) {
    return end != UpdateEnd::Installed; // an installed run has started it already
}

bool startMainProgram(const UpdateJob& job) {
    // The started program inherits it: it opens instead of handing back, even when "Ver"
    // or the note of the try could not be written.
    qputenv(update::kTriedVersionVariable, job.info.newVersion.toUtf8());
    return platform::startProgram(mainProgramPath(job.programDir));
}

QString cannotStartMessage(const UpdateJob& job) {
    return text(kCannotStartMessage).arg(QDir::toNativeSeparators(mainProgramPath(job.programDir)));
}

} // namespace upgrader
