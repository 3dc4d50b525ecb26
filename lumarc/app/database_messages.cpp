#include "lumarc/app/database_messages.h"

#include "lumarc/app/log.h"
#include "lumarc/store/database_health.h"

#include <QDir>
#include <QFileInfo>

namespace core {

QString databaseStartMessage(const QString& path, bool profileRead) {
    using store::DatabaseProblem;
    const store::DatabaseHealth health = store::inspectDatabase(path);
    if (health.problem != DatabaseProblem::None)
        (void)failed(lcShell(), "use the database", health.reason);
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (health.problem) {
    case DatabaseProblem::None: // the profile's read failed on a lock held only for a moment
    case DatabaseProblem::Busy:
        return profileRead ? QString() : QString::fromUtf8(kDatabaseBusyMessage);
    case DatabaseProblem::Missing:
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
    case DatabaseProblem::Damaged:
        return QStringLiteral("数据库文件 %1 已损坏。请用 lumarc-data 从备份恢复。").arg(file);
    }
    return {};
}

} // namespace core
