#include "platform/ini_file.h"

#include "platform/ini_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>

#include <sys/stat.h>

namespace platform {
namespace {

// The file's bytes, or nothing when it cannot be read.
std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// A file with no write permission at all is the user's way of keeping it as it is, even
// from a process that could override that.
bool isReadOnly(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::read(const QString& section, const QString& key, const QString& fallback) const {
    const std::optional<QByteArray> bytes = readBytes(m_path);
    if (!bytes)
        return fallback;
    return ini::valueIn(*bytes, section, key).value_or(fallback);
}

Status IniFile::write(const QString& section, const QString& key, const QString& value) {
    QByteArray original;
    if (QFileInfo::exists(m_path)) {
        if (!QFileInfo(m_path).isFile())
            return fail(FailureKind::Io, QStringLiteral("\"%1\" is not a file").arg(m_path));
        if (isReadOnly(m_path))
            return fail(FailureKind::ReadOnly, QStringLiteral("\"%1\" is read-only").arg(m_path));
        // A file that cannot be read is never replaced by one holding a single key.
        const std::optional<QByteArray> bytes = readBytes(m_path);
        if (!bytes)
            return fail(FailureKind::Io, QStringLiteral("cannot read \"%1\"").arg(m_path));
        original = *bytes;
    }
    const std::optional<QByteArray> updated = ini::withValue(original, section, key, value);
    if (!updated)
        return fail(QStringLiteral("\"%1\" cannot hold [%2] %3").arg(m_path, section, key));
    if (*updated == original && QFileInfo::exists(m_path))
        return success();

    // Written beside the file and renamed over it, so that a crash or a full disk never
    // leaves half a file; QSaveFile carries the existing file's permissions over.
    QSaveFile file(m_path);
    const auto writeFailed = [&] {
        return fail(FailureKind::Io,
                    QStringLiteral("cannot write \"%1\": %2").arg(m_path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed();
    if (file.write(*updated) != updated->size()) {
        const Failure failure = writeFailed();
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return writeFailed();
    return success();
}

} // namespace platform
