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
#include <system_error>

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
    removeFile(unpackedPackagePath(job));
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

class Run {
public:
    Run(const UpdateJob& job, const UpdateHooks& hooks) : m_job(job), m_hooks(hooks) {}

    UpdateOutcome operator()() {
        const QString& dir = m_job.programDir;
        // Noted first, so that a run that fails in any way (or dies) does not bring the
        // main program back here again today.
        if (!update::recordUpdateAttempt(dir, m_job.info.newVersion, m_job.today))
            qCWarning(lcUpgrader, "cannot note the try anywhere");
        if (!isPlainFileName(m_job.info.programName)) {
            qCWarning(lcUpgrader, "program name \"%s\" is not a plain file name",
                      qUtf8Printable(m_job.info.programName));
            return outcome(UpdateEnd::Refused, text(kBadOfferMessage));
        }
        // Without a key or a well-formed signature nothing could be installed; the download
        // would be wasted.
        const SignatureCheck form =
            checkSignatureForm(m_job.info.signature.toLatin1(), m_job.publicKey);
        if (form != SignatureCheck::Valid)
            return refuseSignature(form);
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
        QFile package(downloadedPackagePath(m_job));
        const DownloadError download =
            downloadPackage(m_job.info.packageUrl, package, m_hooks.onProgress, m_hooks.stop);
        if (download == DownloadError::Stopped)
            return stopped();
        if (download != DownloadError::None)
            return outcome(UpdateEnd::DownloadFailed, downloadErrorMessage(download));
        if (stepDone(UpdateStep::Download))
            return stopped();

        QElapsedTimer clock;
        clock.start();
        const SignatureCheck signature =
            verifyOpenPackage(package.handle(), m_job.info.newVersion, m_job.info.programName,
                              m_job.info.signature.toLatin1(), m_job.publicKey);
        if (signature != SignatureCheck::Valid) {
            removePackages(m_job);
            return refuseSignature(signature);
        }
        qCDebug(lcUpgrader, "verified %lld bytes in %lld ms",
                static_cast<long long>(package.size()), static_cast<long long>(clock.elapsed()));
        if (stepDone(UpdateStep::CheckSignature))
            return stopped();

        // Over any package an earlier run left here; the open file moves with its name.
        const QString moved = unpackedPackagePath(m_job);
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
        const QString programFile = m_job.info.programName + platform::executableSuffix();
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
        if (!startMainProgram(m_job))
            qCWarning(lcUpgrader, "cannot start %s", qUtf8Printable(mainProgramPath(m_job)));
        stepDone(UpdateStep::StartProgram);
        return outcome(UpdateEnd::Installed);
    }

private:
    // Answers true when the run must end here: the user confirmed closing.
    bool stepDone(UpdateStep step) {
        if (m_hooks.afterStep)
            m_hooks.afterStep(step);
        return stopRaised(m_hooks.stop);
    }

    static UpdateOutcome stopped() { return outcome(UpdateEnd::Stopped); }

    static UpdateOutcome refuseSignature(SignatureCheck check) {
        qCWarning(lcUpgrader, "package refused: %s", signatureProblem(check));
        const bool noKey =
            check == SignatureCheck::NoPublicKey || check == SignatureCheck::BadPublicKey;
        return outcome(UpdateEnd::Refused, text(noKey ? kNoKeyMessage : kBadSignatureMessage));
    }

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

QString downloadedPackagePath(const UpdateJob& job) {
    return platform::programFile(temporaryDirectory(job.programDir),
                                 job.info.programName + QStringLiteral(".zip"));
}

QString unpackedPackagePath(const UpdateJob& job) {
    return platform::programFile(job.programDir, job.info.programName + QStringLiteral(".zip"));
}

QString mainProgramPath(const UpdateJob& job) {
    return platform::programFile(job.programDir,
                                 job.info.programName + platform::executableSuffix());
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

void clearLeftovers(const QString& programDir) {
    removeTemporaryFiles(programDir);
    removeFile(platform::programFile(programDir, QStringLiteral("temp.zip")));
}

void cleanUpAfterStop(const UpdateJob& job) {
    if (isPlainFileName(job.info.programName))
        removePackages(job);
    else
        removeTemporaryFiles(job.programDir);
    update::recoverInterruptedInstall(job.programDir);
    update::clearUpdateAttempt(job.programDir);
}

UpdateOutcome runUpdate(const UpdateJob& job, const UpdateHooks& hooks) {
    return Run(job, hooks)();
}

bool startsMainProgramAfter(UpdateEnd end) {
    return end == UpdateEnd::DownloadFailed || end == UpdateEnd::Refused ||
           end == UpdateEnd::Incomplete;
}

bool startMainProgram(const UpdateJob& job) {
    if (!isPlainFileName(job.info.programName))
        return false;
    // The started program inherits it: it opens instead of handing back, even when "Ver"
    // or the note of the try could not be written.
    qputenv(update::kTriedVersionVariable, job.info.newVersion.toUtf8());
    return platform::startProgram(mainProgramPath(job));
}

} // namespace upgrader
