#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace workbench {

// Which frames of another site a site's script may fill. A frame whose registrable domain
// differs from the page's (an advertising or tracking frame may carry a field named email) is
// filled only once the user allowed its origin for the site; frames of the page's own site
// (another port or subdomain) are filled like the page.
class FrameAccess {
public:
    // The user's answer for an origin: allowed or refused.
    void answer(const QString& origin, bool allowed) { m_answers.insert(origin, allowed); }
    bool isAnswered(const QString& origin) const { return m_answers.contains(origin); }
    QStringList allowedOrigins() const;

    // The first frame origin on the way down to an element that may not be filled, or empty
    // when every frame it lies in is of the page's site or allowed.
    QString blockedOrigin(const QString& pageOrigin, const QStringList& frameOrigins) const;

private:
    QHash<QString, bool> m_answers;
};

// The origin ("http://host:port") of an address.
QString originOf(const QString& url);

// The fields of the page and of the frames that the access lets a script fill.
QList<platform::FormField> fieldsWithinReach(const QList<platform::FormField>& fields,
                                             const QString& pageOrigin, const FrameAccess& access);

} // namespace workbench
