#pragma once

#include "lumarc/profile/company_profile.h"
#include "lumarc/profile/current_profile.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class MessageBoxes;
}

namespace profile {

// Page 1 of the main window's tab control: the editor of the one company profile
// (profile::CurrentProfile), its Chinese texts and, in a second view over the same place, its
// English ones. Every edit goes to the profile at once, so whoever asks it sees the values
// as they stand, saved or not; nobody reads these controls but the page.
// The page covers the whole tab control, so child positions are relative to the tab control.
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 723;
    static constexpr int kHeight = 376;
    // The alternate-name list takes no more names than this.
    static constexpr int kMaxAlternateNames = 4;

    ProfilePage(CurrentProfile& profile, platform::MessageBoxes& messages,
                QWidget* parent = nullptr);

    // Loads the profile (CurrentProfile::load), which the controls then show. A read that
    // fails leaves the controls alone and the page not loaded.
    platform::Status load();
    bool isLoaded() const { return m_profile.isLoaded(); }
    // Saves the profile as the controls show it (CurrentProfile::save): refused while it is
    // not loaded.
    platform::Status save();
    // Shows the alternate-name list and hides the entry controls.
    void returnToListMode();

    // The profile as the controls show it now, saved or not.
    CompanyProfile currentProfile() const;
    QString password() const;
    QStringList alternateNames() const;

private:
    void buildControls();
    void buildChineseControls(QWidget* view);
    void buildEnglishControls(QWidget* view);
    // Shows the English texts or the Chinese ones in the page's place.
    void showView(bool english);
    void addName();
    void deleteName();
    void saveName();
    void enterAddMode();

    void showProfile(const CompanyProfile& profile);
    // Hands the controls' values to the profile, unless the page is filling them itself.
    void passEdits();

    CurrentProfile& m_profile;
    platform::MessageBoxes& m_messages;
    bool m_showing = false;

    QWidget* m_chineseView = nullptr;
    QWidget* m_englishView = nullptr;
    QPushButton* m_showEnglish = nullptr;
    QPushButton* m_showChinese = nullptr;

    QListWidget* m_names = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEntry = nullptr;
    QPushButton* m_addName = nullptr;
    QPushButton* m_deleteName = nullptr;
    QPushButton* m_saveName = nullptr;
    QPushButton* m_cancelName = nullptr;

    QLineEdit* m_password = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_realName = nullptr;
    QLineEdit* m_areaCode = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_extension = nullptr;
    QLineEdit* m_companyName = nullptr;
    QLineEdit* m_companyAddress = nullptr;
    QLineEdit* m_passwordQuestion = nullptr;
    QLineEdit* m_passwordAnswer = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_website = nullptr;
    QLineEdit* m_postcode = nullptr;
    QLineEdit* m_mainProducts = nullptr;

    // The English view's boxes.
    struct EnglishBoxes {
        QLineEdit* companyName = nullptr;
        QLineEdit* givenName = nullptr;
        QLineEdit* familyName = nullptr;
        QLineEdit* fullName = nullptr;
        QLineEdit* mainProducts = nullptr;
        QLineEdit* address = nullptr;
        QLineEdit* city = nullptr;
        QLineEdit* province = nullptr;
        QLineEdit* country = nullptr;
        QLineEdit* countryCode = nullptr;
        QPlainTextEdit* description = nullptr;
    } m_en;
};

} // namespace profile
