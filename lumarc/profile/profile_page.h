#pragma once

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

struct CompanyProfile;

// Page 1 of the main window's tab control: the one company profile. Its controls are the
// live source of the profile's values (playback reads them as they stand, saved or not).
// The page covers the whole tab control, so child positions are relative to the tab control.
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 723;
    static constexpr int kHeight = 376;
    // The alternate-name list takes no more names than this.
    static constexpr int kMaxAlternateNames = 4;

    ProfilePage(platform::MessageBoxes& messages, QWidget* parent = nullptr);

    // Fills the controls from row 企业id=1, or recreates that row when it is missing.
    void load(const QString& databasePath);
    // Writes the sixteen values to row 企业id=1; answers whether the statement succeeded.
    bool save(const QString& databasePath);
    // Shows the alternate-name list and hides the entry controls.
    void returnToListMode();

    // The current text of a profile field's control, by field name (用户名 excluded: see
    // alternateNames()); empty for a name that is not a profile field.
    QString fieldText(const QString& field) const;
    QString password() const;
    QStringList alternateNames() const;
    // The sixteen values as the controls hold them now, saved or not.
    CompanyProfile currentProfile() const;

private:
    void buildControls();
    void addName();
    void deleteName();
    void saveName();
    void enterAddMode();

    void showProfile(const CompanyProfile& profile);

    platform::MessageBoxes& m_messages;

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
};

} // namespace profile
