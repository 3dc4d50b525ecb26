/*
 * Finds the registrable domain of a host with the public suffix list, and compares two origins by
 * it. The rules are read from the system's copy of the list when they are first used;
 * usePublicSuffixList can replace them, and g_mutex guards every use of them. registrableDomain
 * normalises the host, asks suffixLength how many labels its public suffix takes, and keeps one
 * label more.
 */
#include "platform/site_of_origin.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace platform {
namespace {

const QString kSystemList = QStringLiteral("/usr/share/publicsuffix/public_suffix_list.dat");

// The list's three kinds of rule, in their ASCII form.
struct SuffixRules {
    bool loaded = false;
    QSet<QString> plain;      // "com.cn"
    QSet<QString> wildcard;   // "*.ck" kept as "ck"
    QSet<QString> exceptions; // "!www.ck" kept as "www.ck"
};

QMutex g_mutex;

SuffixRules readRules(const QString& path) {
    SuffixRules rules;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rules;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        // A rule ends at the first white space.
        QString rule = line.section(QLatin1Char(' '), 0, 0);
        QSet<QString>* set = &rules.plain;
        if (rule.startsWith(QLatin1Char('!'))) {
            rule.remove(0, 1);
            set = &rules.exceptions;
        } else if (rule.startsWith(QLatin1String("*."))) {
            rule.remove(0, 2);
            set = &rules.wildcard;
        }
        set->insert(QString::fromLatin1(QUrl::toAce(rule)).toLower());
    }
    // A file that opens but yields no plain rules counts as not loaded, and registrableDomain then
    // falls back to the default rule.
    rules.loaded = !rules.plain.isEmpty();
    return rules;
}

SuffixRules& rules() {
    static SuffixRules r = readRules(kSystemList);
    return r;
}

// How many labels the public suffix of `labels` takes.
int suffixLength(const SuffixRules& r, const QStringList& labels) {
    const int n = int(labels.size());
    for (int i = 0; i < n; ++i) {
        const QString candidate = labels.mid(i).join(QLatin1Char('.'));
        if (r.exceptions.contains(candidate))
            return n - i - 1;
        if (r.plain.contains(candidate))
            return n - i;
        if (i + 1 < n && r.wildcard.contains(labels.mid(i + 1).join(QLatin1Char('.'))))
            return n - i;
    }
    return 1; // the default rule "*"
}

} // namespace

bool usePublicSuffixList(const QString& path) {
    // The file is read outside the lock, and a failed read leaves the rules in use unchanged.
    SuffixRules read = readRules(path);
    if (!read.loaded)
        return false;
    QMutexLocker lock(&g_mutex);
    rules() = std::move(read);
    return true;
}

QString registrableDomain(const QString& host) {
    QString h = host.trimmed().toLower();
    if (h.endsWith(QLatin1Char('.')))
        h.chop(1);
    // IP addresses and bracketed IPv6 literals have no public suffix and come back as they are.
    if (h.startsWith(QLatin1Char('[')) ||
        QHostAddress(h).protocol() != QHostAddress::UnknownNetworkLayerProtocol)
        return h;
    h = QString::fromLatin1(QUrl::toAce(h));
    if (h.isEmpty())
        return host.trimmed().toLower();
    const QStringList labels = h.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return h;
    QMutexLocker lock(&g_mutex);
    const SuffixRules& r = rules();
    const int suffix = r.loaded ? suffixLength(r, labels) : 1;
    if (suffix >= labels.size())
        return h; // a public suffix itself
    // With suffix 2 in [www, example, com, cn], this keeps mid(1), giving example.com.cn.
    return labels.mid(labels.size() - suffix - 1).join(QLatin1Char('.'));
}

bool isSameSite(const QString& originA, const QString& originB) {
    const QUrl a(originA);
    const QUrl b(originB);
    if (!a.isValid() || !b.isValid() || a.host().isEmpty() || b.host().isEmpty())
        return false;
    return registrableDomain(a.host()) == registrableDomain(b.host());
}

} // namespace platform
