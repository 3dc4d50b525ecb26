/*
 * Checks an update package's zip directory before anything is unpacked. checkPackage walks the
 * records in archive order, readEntry turns each into a PackageEntry and stops at the first fault,
 * and the totals are held to PackageLimits. entryPath turns a stored name into levels below the
 * program directory, and readKind takes the file type and permission bits from entries made on
 * Unix hosts. The result is a PackagePlan or a failure naming the first bad entry; entries that
 * update::isKeptPath keeps stay in the plan, marked skipped.
 */
#include "upgrader/package_check.h"

#include "update/install_swap.h"
#include "upgrader/upgrader_log.h"
#include "upgrader/zip_reader.h"

#include <sys/stat.h>

namespace upgrader {
namespace {

// Bit 0 of the zip general-purpose flag marks an encrypted entry.
constexpr unsigned long kEncryptedFlag = 0x1;
constexpr unsigned long kDosDirectoryAttribute = 0x10;
// Host numbers from the high byte of "version made by"; only these hosts store a Unix mode in the
// high 16 bits of the external attributes.
constexpr unsigned long kHostUnix = 3;
constexpr unsigned long kHostMacOsX = 19;

platform::Failure refused(const QString& name, const QString& why) {
    return platform::fail(QStringLiteral("entry \"%1\": %2").arg(name, why));
}

// tm_mon counts months from 0, hence the +1; an impossible date such as month 13 gives an invalid
// QDateTime instead of a wrong time.
QDateTime storedTime(const tm_unz& t) {
    const QDate date(static_cast<int>(t.tm_year), static_cast<int>(t.tm_mon) + 1,
                     static_cast<int>(t.tm_mday));
    const QTime time(static_cast<int>(t.tm_hour), static_cast<int>(t.tm_min),
                     static_cast<int>(t.tm_sec));
    // Zip keeps local time without a zone, as the maker's machine showed it.
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::LocalTime) : QDateTime();
}

// Fills the kind and the permissions of an entry; fails for links and special files.
platform::Status readKind(const unz_file_info64& info, PackageEntry& entry) {
    // Example: version 0x031E gives host 3; external attributes 0x81A40000 give mode 0100644, a
    // regular file with permissions 0644.
    const unsigned long host = info.version >> 8;
    const auto mode = static_cast<unsigned>(info.external_fa >> 16);
    if ((host == kHostUnix || host == kHostMacOsX) && mode != 0) {
        switch (mode & S_IFMT) {
        case S_IFLNK:
            return refused(entry.name, QStringLiteral("symbolic link"));
        case S_IFDIR:
            entry.directory = true;
            break;
        case S_IFREG:
        // A mode with permission bits but no type bits is taken as a regular file.
        case 0:
            break;
        default:
            return refused(entry.name, QStringLiteral("special file"));
        }
        entry.unixMode = mode & 07777u;
    }
    // For any host, the DOS directory attribute or a trailing separator also marks a directory.
    if ((info.external_fa & kDosDirectoryAttribute) != 0 || entry.name.endsWith(u'/') ||
        entry.name.endsWith(u'\\'))
        entry.directory = true;
    return platform::success();
}

platform::Result<PackageEntry> readEntry(const ZipReader& zip) {
    unz_file_info64 info{};
    QByteArray rawName;
    if (!zip.currentEntry(info, rawName))
        return platform::fail(QStringLiteral("unreadable directory record"));
    PackageEntry entry;
    // The name is decoded first so that every refusal can quote it.
    entry.name = decodeEntryName(rawName, info);
    if (rawName.contains('\0'))
        return refused(entry.name, QStringLiteral("zero byte in the name"));
    if ((info.flag & kEncryptedFlag) != 0)
        return refused(entry.name, QStringLiteral("encrypted"));
    // Only stored (0) and deflated entries are accepted.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return refused(entry.name, QStringLiteral("compression method %1")
                                       .arg(static_cast<qulonglong>(info.compression_method)));
    auto parts = entryPath(entry.name);
    if (!parts)
        return refused(entry.name, parts.reason());
    entry.parts = parts.value();
    if (const auto kind = readKind(info, entry); !kind)
        return kind.failure();
    // A directory counts no bytes whatever its record declares.
    entry.size = entry.directory ? 0 : info.uncompressed_size;
    entry.skipped = update::isKeptPath(entry.parts);
    entry.modified = storedTime(info.tmu_date);
    return entry;
}

} // namespace

platform::Result<QStringList> entryPath(const QString& name) {
    if (name.isEmpty())
        return platform::fail(QStringLiteral("empty name"));
    QString text = name;
    text.replace(u'\\', u'/');
    // Backslashes are turned into slashes first, so "\\x" is absolute too; "lib//x.so/" becomes
    // the levels "lib" and "x.so".
    if (text.startsWith(u'/'))
        return platform::fail(QStringLiteral("absolute name"));
    // Any colon refuses the name, for example "C:foo" or "a:stream".
    if (text.contains(u':'))
        return platform::fail(QStringLiteral("drive or stream prefix"));
    QStringList parts = text.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return platform::fail(QStringLiteral("\".\" or \"..\" level"));
    }
    if (parts.isEmpty())
        return platform::fail(QStringLiteral("no file name"));
    return parts;
}

platform::Result<PackagePlan> checkPackage(const QString& archivePath,
                                           const PackageLimits& limits) {
    // The plan holds only copied values, nothing that refers to the reader.
    const ZipReader zip(archivePath);
    return checkPackage(zip, limits);
}

platform::Result<PackagePlan> checkPackage(const ZipReader& zip, const PackageLimits& limits) {
    if (!zip.isOpen())
        return platform::fail(QStringLiteral("not a readable zip archive"));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.handle(), &global) != UNZ_OK)
        return platform::fail(QStringLiteral("unreadable archive directory"));
    // The declared count is refused before any record is read.
    if (global.number_entry > static_cast<ZPOS64_T>(limits.maxEntries))
        return platform::fail(QStringLiteral("%1 entries, more than %2")
                                  .arg(static_cast<qulonglong>(global.number_entry))
                                  .arg(limits.maxEntries));

    PackagePlan plan;
    int status = unzGoToFirstFile(zip.handle());
    while (status == UNZ_OK) {
        // Counted again during the walk, because records are read until the reader reports the end
        // of the list, not up to the declared count.
        if (static_cast<qint64>(plan.entries.size()) >= limits.maxEntries)
            return platform::fail(QStringLiteral("more than %1 entries").arg(limits.maxEntries));
        auto entry = readEntry(zip);
        if (!entry)
            return entry.failure();
        // Skipped entries are never unpacked, so only the others count.
        if (!entry->skipped) {
            // Compared as a remainder so the sum cannot overflow: with 2 GiB allowed and 1.5 GiB
            // counted, an entry of 0.6 GiB exceeds the 0.5 GiB left and is refused.
            if (entry->size > limits.maxUnpackedBytes - plan.unpackedBytes)
                return platform::fail(
                    QStringLiteral("more than %1 bytes unpacked").arg(limits.maxUnpackedBytes));
            plan.unpackedBytes += entry->size;
        }
        plan.entries.push_back(std::move(entry).value());
        status = unzGoToNextFile(zip.handle());
    }
    // Any status other than the end of the list, such as a record that cannot be reached, means
    // the directory is damaged.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return platform::fail(QStringLiteral("damaged archive directory"));
    qCDebug(lcUpgrader, "package holds %zu entries, %llu bytes", plan.entries.size(),
            static_cast<unsigned long long>(plan.unpackedBytes));
    return plan;
}

} // namespace upgrader
