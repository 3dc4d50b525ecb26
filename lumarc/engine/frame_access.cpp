/*
 * Keeps the user's answer for each origin of a frame from another site, and narrows the page's
 * fields to those a script may fill. fieldsWithinReach keeps a field only when blockedOrigin finds
 * no frame on its path that is of another site and not allowed.
 */
#include "lumarc/engine/frame_access.h"

#include "platform/site_of_origin.h"

#include <QUrl>

namespace workbench {

QStringList FrameAccess::allowedOrigins() const {
    QStringList origins;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
        if (it.value())
            origins.append(it.key());
    }
    // Sorted, so that the list comes out the same whatever the hash order is.
    origins.sort();
    return origins;
}

QString FrameAccess::blockedOrigin(const QString& pageOrigin,
                                   const QStringList& frameOrigins) const {
    for (const QString& origin : frameOrigins) {
        if (origin == pageOrigin || platform::isSameSite(origin, pageOrigin))
            continue;
        // An origin that was never answered counts as refused. Frames are checked from the
        // outermost down, so the outermost blocked one is returned.
        if (!m_answers.value(origin, false))
            return origin;
    }
    return {};
}

QString originOf(const QString& url) {
    const QUrl u(url);
    // A relative address, or one without a host, has no origin and gives empty.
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

} // namespace workbench
