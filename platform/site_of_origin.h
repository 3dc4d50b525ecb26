#pragma once

#include <QString>

namespace platform {

// The registrable domain of a host: the public suffix (by the public suffix list of the
// system's publicsuffix package) and one label before it, "www.shop.example.com.cn" →
// "example.com.cn". An IP address, a single-label name (localhost) or a public suffix itself
// stands for itself. Without the list, the last two labels (a documented approximation).
QString registrableDomain(const QString& host);

// Whether two origins ("http://host:port") belong to one site: the same registrable domain,
// whatever their ports and subdomains. An IP address is one site with itself only.
bool isSameSite(const QString& originA, const QString& originB);

// The list read from `path` replaces the one in use (tests); false when it cannot be read.
bool usePublicSuffixList(const QString& path);

} // namespace platform
