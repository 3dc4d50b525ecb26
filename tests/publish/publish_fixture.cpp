/*
 * Helpers shared by the publish tests. insertSites writes catalog sites into an existing
 * database's site table through one store::DbConnection. snapshot reads a folder tree into a map
 * from relative path to bytes, so two moments can be compared. script joins lines, each ended by
 * CR LF.
 */
#include "publish_fixture.h"

#include "lumarc/store/database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace publishtests {

bool insertSites(const QString& db, const std::vector<catalog::Site>& sites) {
    store::DbConnection c;
    if (!c.open(db))
        return false;
    // The loop stops at the first failed insert and answers false. Rows inserted before it stay,
    // because nothing here wraps the loop in a transaction.
    for (const catalog::Site& s : sites) {
        if (!c.execute(
                "insert into 网站表(网站id,网站名称,网站类型,网站排名,网站百度收录,"
                "网站注册地址,注册配置脚本) values(?1,?2,?3,?4,?5,?6,?7)",
                {s.id.value, s.name, s.type, s.rank, s.indexedPages, s.registrationUrl, s.script}))
            return false;
    }
    return true;
}

std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

QString script(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace publishtests
