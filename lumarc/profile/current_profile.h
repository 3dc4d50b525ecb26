#pragma once

#include "lumarc/profile/company_profile.h"
#include "platform/result.h"

#include <QObject>
#include <QString>

namespace profile {

// The one company profile as the program holds it now: read from the database, edited on the
// profile page (every edit lands here as it is made, saved or not) and saved from there.
// Every other reader (the workbench, its playback and draft, the account manager) asks this
// object, never the page's controls.
class CurrentProfile : public QObject {
    Q_OBJECT
public:
    explicit CurrentProfile(QString databasePath, QObject* parent = nullptr);

    // Reads row 企业id=1, recreating it when it is missing. A read that fails keeps what is
    // held and leaves the profile not loaded.
    platform::Status load();
    bool isLoaded() const { return m_loaded; }
    // Writes the held profile. Refused while it is not loaded: the empty values would
    // overwrite a stored profile that could not be read.
    platform::Status save();

    // The profile as it stands, unsaved edits included.
    const CompanyProfile& profile() const { return m_profile; }
    // An edit of the profile page.
    void edit(const CompanyProfile& profile);

signals:
    // A load replaced what is held: an editor shows it.
    void loaded();

private:
    QString m_databasePath;
    CompanyProfile m_profile;
    bool m_loaded = false;
};

} // namespace profile
