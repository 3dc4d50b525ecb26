/*
 * Holds the one profile read from the database path: load replaces it and emits loaded only when
 * the read succeeds, edit replaces it in memory without writing, and save writes it back only
 * after a successful load.
 */
#include "lumarc/profile/current_profile.h"

#include "lumarc/profile/profile_store.h"

namespace profile {

CurrentProfile::CurrentProfile(QString databasePath, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath)) {}

platform::Status CurrentProfile::load() {
    platform::Result<CompanyProfile> stored = loadCompanyProfile(m_databasePath);
    // A failed read keeps the held profile and leaves it unloaded.
    if (!stored)
        return stored.failure();
    m_profile = std::move(stored).value();
    m_loaded = true;
    emit loaded();
    return platform::success();
}

platform::Status CurrentProfile::save() {
    if (!m_loaded)
        return platform::fail(QStringLiteral("the stored profile has not been read"));
    return saveCompanyProfile(m_databasePath, m_profile);
}

void CurrentProfile::edit(const CompanyProfile& profile) {
    m_profile = profile;
}

} // namespace profile
