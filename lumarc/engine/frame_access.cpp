#include "lumarc/engine/frame_access.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"
#include "lumarc/app/workbench_log.h"
#include "platform/site_of_origin.h"

#include <QUrl>

namespace workbench {

QStringList FrameAccess::allowedOrigins() const {
    QStringList origins;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
        if (it.value())
            origins.append(it.key());
    }
    origins.sort();
    return origins;
}

QString FrameAccess::blockedOrigin(const QString& pageOrigin,
                                   const QStringList& frameOrigins) const {
    for (const QString& origin : frameOrigins) {
        if (origin == pageOrigin || platform::isSameSite(origin, pageOrigin))
            continue;
        if (!m_answers.value(origin, false))
            return origin;
    }
    return {};
}

QString originOf(const QString& url) {
    const QUrl u(url);
    if (!u.isValid() || u.host().isEmpty())
        return {};
    return u
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QList<platform::FormField> fieldsWithinReach(const QList<platform::FormField>& fields,
                                             const QString& pageOrigin, const FrameAccess& access) {
    QList<platform::FormField> reachable;
    for (const platform::FormField& f : fields) {
        if (access.blockedOrigin(pageOrigin, f.frameOrigins).isEmpty())
            reachable.append(f);
    }
    return reachable;
}

FrameAccess loadFrameAccess(const QString& databasePath, int siteId) {
    FrameAccess access;
    store::DbConnection db;
    if (!db.open(databasePath, store::DbConnection::kNoWait))
        return access;
    store::DbRecordSet rows = db.query(store::sql::kFrameAnswersOfSite, {siteId});
    while (rows.next())
        access.answer(rows.getText(QStringLiteral("来源")),
                      rows.getInt(QStringLiteral("允许")) != 0);
    return access;
}

platform::Status saveFrameAnswer(const QString& databasePath, int siteId, const QString& origin,
                                 bool allowed) {
    store::DbConnection db;
    platform::Status saved = db.open(databasePath);
    if (saved)
        saved = db.execute(store::sql::kCreateFrameAnswers);
    if (saved)
        saved = db.execute(store::sql::kSaveFrameAnswer, {siteId, origin, allowed ? 1 : 0});
    if (!saved)
        qCWarning(lcWorkbench) << "keeping the answer for the frame" << origin
                               << "failed:" << saved.reason();
    return saved;
}

} // namespace workbench
