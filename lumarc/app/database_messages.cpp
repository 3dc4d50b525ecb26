/*
 * Turns the state of the database file, or the kind of a failed operation, into the words shown to
 * the user. databaseStartMessage asks store::inspectDatabase what is wrong, logs any problem and
 * picks one text per problem. For a missing or damaged file, it adds advice built from
 * newestGoodBackup. The other two functions map a problem or a failure kind straight to text, and
 * none of them keeps state.
 */
#include "lumarc/app/database_messages.h"

#include "lumarc/app/backups.h"
#include "lumarc/app/data_location.h"
#include "lumarc/app/log.h"

#include <QDir>
#include <QFileInfo>

namespace core {

namespace {

// The way back for a missing or damaged file: the newest sound backup and its command.
QString restoreAdvice(const QString& path, const QString& restoreTool) {
    // The backups folder is derived from `path`, not taken from the context. A database at
    // D/dat.db is looked for in D/backups.
    const QString backupsDir =
        QDir(QFileInfo(path).absolutePath()).filePath(QString::fromLatin1(kBackupsFolderName));
    const std::optional<BackupEntry> good = newestGoodBackup(backupsDir);
    // With no sound backup the advice is empty, and the caller uses its own wording without a
    // backup name.
    if (!good)
        return {};
    return QStringLiteral("最新的完好备份是 %1（%2）。关闭 Lumarc 后运行以下命令恢复它：\n%3 restore %1")
        .arg(good->name, good->made.toString(QStringLiteral("yyyy-MM-dd HH:mm")), restoreTool);
}

} // namespace

QString databaseStartMessage(const QString& path, bool profileRead, const QString& restoreTool) {
    using store::DatabaseProblem;
    const store::DatabaseHealth health = store::inspectDatabase(path);
    // Any problem is logged with health.reason first, because the text shown to the user leaves
    // that reason out.
    if (health.problem != DatabaseProblem::None)
        (void)failed(lcShell(), "use the database", platform::fail(health.reason));
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (health.problem) {
    case DatabaseProblem::None: // the profile's read failed on a lock held only for a moment
    case DatabaseProblem::Busy:
        // Whether the file is clean or busy, a message appears only when the profile could not be
        // read. Otherwise the start stays silent.
        return profileRead ? QString() : QString::fromUtf8(kDatabaseBusyMessage);
    case DatabaseProblem::Missing:
        if (const QString advice = restoreAdvice(path, restoreTool); !advice.isEmpty())
            return QStringLiteral("找不到数据库文件 %1。").arg(file) + advice;
        return QStringLiteral("找不到数据库文件 %1。请重新安装，或用 lumarc-data 从备份恢复。")
            .arg(file);
    case DatabaseProblem::Unreadable:
        return QStringLiteral("无法读取数据库文件 %1，请检查它的访问权限。").arg(file);
    case DatabaseProblem::ReadOnlyFile:
        return QStringLiteral("数据库文件 %1 是只读的，所做的修改无法保存。请检查它的写入权限。")
            .arg(file);
    case DatabaseProblem::ReadOnlyFolder:
        return QStringLiteral("数据库所在的文件夹 %1 是只读的，所做的修改无法保存。"
                              "请检查文件夹的写入权限。")
            .arg(folder);
    case DatabaseProblem::DiskFull:
        return QStringLiteral("数据库所在的磁盘已满（%1），所做的修改无法保存。"
                              "请腾出磁盘空间后重新启动 Lumarc。")
            .arg(folder);
    case DatabaseProblem::Damaged:
        if (const QString advice = restoreAdvice(path, restoreTool); !advice.isEmpty())
            return QStringLiteral("数据库文件 %1 已损坏。").arg(file) + advice;
        return QStringLiteral("数据库文件 %1 已损坏。请用 lumarc-data 从备份恢复。").arg(file);
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

QString siteListUnreadMessage(store::DatabaseProblem cause) {
    using store::DatabaseProblem;
    switch (cause) {
    case DatabaseProblem::None:
    case DatabaseProblem::Busy:
        return QString::fromUtf8(kSiteListBusyMessage);
    case DatabaseProblem::Missing:
        return QStringLiteral("读取网站列表失败：找不到数据库文件。");
    case DatabaseProblem::Unreadable:
        return QStringLiteral("读取网站列表失败：无法读取数据库文件，请检查它的访问权限。");
    case DatabaseProblem::Damaged:
        return QStringLiteral("读取网站列表失败：数据库文件已损坏。");
    case DatabaseProblem::DiskFull:
        return QStringLiteral("读取网站列表失败：数据库所在的磁盘已满。");
    case DatabaseProblem::ReadOnlyFile:
    case DatabaseProblem::ReadOnlyFolder:
        return QStringLiteral("读取网站列表失败：数据库文件无法使用，请检查它的访问权限。");
    }
    // A value outside the cases falls back to the busy text.
    return QString::fromUtf8(kSiteListBusyMessage);
}

QString databaseFailureAdvice(platform::FailureKind kind) {
    using platform::FailureKind;
    switch (kind) {
    case FailureKind::Busy:
        return QStringLiteral("数据库正被其他程序使用，请稍后再试。");
    case FailureKind::Missing:
        return QStringLiteral("数据库文件或这个网站已不存在。");
    case FailureKind::Damaged:
        return QStringLiteral("数据库文件已损坏，请用 lumarc-data 从备份恢复。");
    case FailureKind::ReadOnly:
        return QStringLiteral("数据库文件是只读的，请检查它的写入权限。");
    case FailureKind::Io:
        return QStringLiteral("无法读写数据库文件，请检查它的访问权限和磁盘空间。");
    // Other and Declined add nothing, so the operation's own words stand alone.
    case FailureKind::Other:
    case FailureKind::Declined:
        break;
    }
    return {};
}

} // namespace core
