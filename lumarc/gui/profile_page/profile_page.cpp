#include "lumarc/gui/profile_page/profile_page.h"

#include "lumarc/profile/profile_fields.h"
#include "platform/fixed_layout.h"
#include "platform/gbk_limit.h"
#include "platform/message_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace profile {

namespace {

// Texts sit at the top left of their box. A box lower than a line of the font (sized for a
// smaller system font) centres its text instead, which clips the glyphs least.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
                  int h) {
    QLabel* label = platform::makeLabel(parent, name, text, x, y, w, h);
    const bool lowerThanLine = h < label->fontMetrics().height();
    label->setAlignment(Qt::AlignLeft | (lowerThanLine ? Qt::AlignVCenter : Qt::AlignTop));
    return label;
}

// Makes `rows` items fill a list's fixed height: the designed height was made for a smaller
// system font, with which this platform's rows would show only three of the four names.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        return size;
    }

private:
    int m_height;
};

void fitRows(QListWidget* list, int rows) {
    const int inner = list->height() - 2 * list->frameWidth();
    const int rowHeight = inner / rows;
    QFont font = list->font();
    font.setPixelSize(rowHeight - 1);
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new RowHeightDelegate(rowHeight, list));
}

using platform::makeButton;
using platform::makeEdit;

} // namespace

ProfilePage::ProfilePage(CurrentProfile& profile, platform::MessageBoxes& messages,
                         QWidget* parent)
    : QWidget(parent), m_profile(profile), m_messages(messages) {
    setObjectName(QStringLiteral("设置企业资料_页"));
    setFixedSize(kWidth, kHeight);
    buildControls();
    returnToListMode();
    m_englishView->hide();

    connect(m_addName, &QPushButton::clicked, this, &ProfilePage::addName);
    connect(m_deleteName, &QPushButton::clicked, this, &ProfilePage::deleteName);
    connect(m_saveName, &QPushButton::clicked, this, &ProfilePage::saveName);
    connect(m_cancelName, &QPushButton::clicked, this, &ProfilePage::returnToListMode);
    connect(m_showEnglish, &QPushButton::clicked, this, [this] { showView(true); });
    connect(m_showChinese, &QPushButton::clicked, this, [this] { showView(false); });

    // Every edit reaches the profile as it is made; the name entry box is no value of it.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box != m_nameEntry)
            connect(box, &QLineEdit::textChanged, this, &ProfilePage::passEdits);
    for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>())
        connect(box, &QPlainTextEdit::textChanged, this, &ProfilePage::passEdits);
    QAbstractItemModel* names = m_names->model();
    connect(names, &QAbstractItemModel::rowsInserted, this, &ProfilePage::passEdits);
    connect(names, &QAbstractItemModel::rowsRemoved, this, &ProfilePage::passEdits);
    connect(names, &QAbstractItemModel::dataChanged, this, &ProfilePage::passEdits);
    connect(names, &QAbstractItemModel::modelReset, this, &ProfilePage::passEdits);
    connect(&m_profile, &CurrentProfile::loaded, this,
            [this] { showProfile(m_profile.profile()); });
    // A profile read already shows; until one is, the profile holds what the boxes hold.
    if (m_profile.isLoaded())
        showProfile(m_profile.profile());
    else
        passEdits();
}

void ProfilePage::passEdits() {
    if (!m_showing)
        m_profile.edit(currentProfile());
}

void ProfilePage::buildControls() {
    // Two views over the same place: the Chinese texts as they always were, and the English
    // ones. Each covers the page, so its controls keep the page's coordinates.
    m_chineseView = new QWidget(this);
    m_chineseView->setObjectName(QStringLiteral("中文资料_面板"));
    m_chineseView->setGeometry(0, 0, kWidth, kHeight);
    m_englishView = new QWidget(this);
    m_englishView->setObjectName(QStringLiteral("英文资料_面板"));
    m_englishView->setGeometry(0, 0, kWidth, kHeight);
    buildChineseControls(m_chineseView);
    buildEnglishControls(m_englishView);
}

void ProfilePage::buildChineseControls(QWidget* p) {

    // Alternate user names. The add-mode controls lie over the list and are shown instead.
    makeLabel(p, QStringLiteral("备选注册用户名_标签"), QStringLiteral("备选注册用户名："), 7, 26,
              104, 24);
    makeLabel(p, QStringLiteral("最多4个备选用户名_标签"), QStringLiteral("最多4个备选用户名"), 112,
              32, 143, 13);
    m_names = new QListWidget(p);
    m_names->setObjectName(QStringLiteral("备选用户名_列表框"));
    m_names->setGeometry(7, 50, 168, 56);
    m_names->setSelectionMode(QAbstractItemView::SingleSelection);
    fitRows(m_names, kMaxAlternateNames);
    m_nameLabel =
        makeLabel(p, QStringLiteral("用户名_标签"), QStringLiteral("用户名："), 7, 57, 80, 16);
    m_nameEntry = makeEdit(p, QStringLiteral("用户名_编辑框"), 7, 82, 168, 25);
    // Names are stored joined by "|": a "|" inside one would split it when read back.
    platform::limitGbkBytes(m_nameEntry, 20, QStringLiteral("|"));
    m_addName =
        makeButton(p, QStringLiteral("添加用户名_按钮"), QStringLiteral("添加"), 183, 48, 72, 27);
    m_deleteName =
        makeButton(p, QStringLiteral("删除用户名_按钮"), QStringLiteral("删除"), 183, 81, 72, 27);
    m_saveName = makeButton(p, QStringLiteral("保存添加用户名_按钮"), QStringLiteral("保存"), 80,
                            51, 48, 24);
    m_cancelName = makeButton(p, QStringLiteral("取消保存添加用户名_按钮1"), QStringLiteral("取消"),
                              128, 51, 48, 24);

    // Left column: account and contact data.
    makeLabel(p, QStringLiteral("密码_标签"), QStringLiteral("密码："), 7, 113, 38, 13);
    makeLabel(p, QStringLiteral("密码提醒_标签"), QStringLiteral("密码不要太过简单"), 48, 109, 160,
              20);
    m_password = makeEdit(p, QStringLiteral("密码_编辑框"), 7, 131, 248, 25);
    platform::limitGbkBytes(m_password, 20);
    makeLabel(p, QStringLiteral("电子邮箱_标签"), QStringLiteral("电子邮箱："), 7, 164, 64, 13);
    m_email = makeEdit(p, QStringLiteral("电子邮箱_编辑框"), 6, 184, 248, 25);
    platform::limitGbkBytes(m_email, 25);
    makeLabel(p, QStringLiteral("手机号码_标签"), QStringLiteral("手机号码："), 7, 216, 80, 13);
    m_mobile = makeEdit(p, QStringLiteral("手机号码_编辑框"), 6, 234, 248, 25);
    platform::limitWholeNumber(m_mobile, 11);
    makeLabel(p, QStringLiteral("真实姓名_标签"), QStringLiteral("真实姓名："), 7, 267, 80, 13);
    m_realName = makeEdit(p, QStringLiteral("真实姓名_编辑框"), 6, 286, 248, 25);
    platform::limitGbkBytes(m_realName, 12);
    makeLabel(p, QStringLiteral("座机电话_标签"), QStringLiteral("座机电话："), 7, 314, 80, 24);
    makeLabel(p, QStringLiteral("座机格式_标签"), QStringLiteral("格式：区号-电话号码-分机号"), 78,
              316, 160, 20);
    m_areaCode = makeEdit(p, QStringLiteral("区号_编辑框"), 6, 341, 57, 25);
    platform::limitGbkBytes(m_areaCode, 6);
    makeLabel(p, QStringLiteral("区号分隔_标签"), QStringLiteral("-"), 64, 342, 13, 24);
    m_phone = makeEdit(p, QStringLiteral("电话号码_编辑框"), 79, 341, 102, 25);
    platform::limitGbkBytes(m_phone, 10);
    makeLabel(p, QStringLiteral("分机号分隔_标签"), QStringLiteral("-"), 183, 343, 13, 24);
    m_extension = makeEdit(p, QStringLiteral("分机号_编辑框"), 197, 342, 57, 25);
    platform::limitGbkBytes(m_extension, 6);

    // Middle column: company data.
    makeLabel(p, QStringLiteral("公司名称_标签"), QStringLiteral("公司名称："), 264, 26, 80, 24);
    m_companyName = makeEdit(p, QStringLiteral("公司名称_编辑框"), 263, 52, 248, 25);
    platform::limitGbkBytes(m_companyName, 46);
    makeLabel(p, QStringLiteral("公司地址_标签"), QStringLiteral("公司地址："), 264, 79, 80, 24);
    m_companyAddress = makeEdit(p, QStringLiteral("公司地址_编辑框"), 263, 107, 248, 25);
    platform::limitGbkBytes(m_companyAddress, 40);
    makeLabel(p, QStringLiteral("密码提示问题_标签"), QStringLiteral("密码提示问题："), 263, 137,
              113, 24);
    m_passwordQuestion = makeEdit(p, QStringLiteral("密码提示问题_编辑框11"), 263, 164, 248, 25);
    makeLabel(p, QStringLiteral("密码提示答案_标签"), QStringLiteral("密码提示答案："), 264, 195,
              128, 24);
    m_passwordAnswer = makeEdit(p, QStringLiteral("密码提示答案_编辑框"), 264, 220, 248, 25);
    makeLabel(p, QStringLiteral("公司简介_标签"), QStringLiteral("公司简介："), 264, 249, 80, 24);
    m_description = new QPlainTextEdit(p);
    m_description->setObjectName(QStringLiteral("公司简介_编辑框"));
    m_description->setGeometry(263, 276, 454, 91);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next box, as in the other boxes of the page.
    m_description->setTabChangesFocus(true);
    platform::limitGbkBytes(m_description, 1500);

    // Right column.
    makeLabel(p, QStringLiteral("公司网址_标签"), QStringLiteral("公司网址："), 521, 26, 80, 24);
    m_website = makeEdit(p, QStringLiteral("公司网址_编辑框"), 520, 52, 195, 25);
    platform::limitGbkBytes(m_website, 35);
    makeLabel(p, QStringLiteral("邮政编码_标签"), QStringLiteral("邮政编码："), 521, 80, 80, 24);
    m_postcode = makeEdit(p, QStringLiteral("邮政编码_编辑框"), 520, 107, 195, 25);
    platform::limitWholeNumber(m_postcode, 6);
    makeLabel(p, QStringLiteral("主营产品_标签"), QStringLiteral("主营产品："), 521, 137, 80, 24);
    m_mainProducts = makeEdit(p, QStringLiteral("主营产品_编辑框"), 520, 164, 195, 25);
    platform::limitGbkBytes(m_mainProducts, 30);

    // The free place below the right column leads to the English texts.
    m_showEnglish = makeButton(p, QStringLiteral("英文资料_按钮"),
                               QStringLiteral("英文资料 (English) ▸"), 520, 216, 195, 27);
}

void ProfilePage::buildEnglishControls(QWidget* p) {
    // The same grid as the Chinese view: label rows at 26, 79, 137 and 195, boxes below them,
    // the long text along the bottom. A box's placeholder says what English forms call it.
    const auto edit = [p](const char* name, const char* hint, int x, int y, int w, int maxBytes) {
        QLineEdit* box = makeEdit(p, QString::fromUtf8(name), x, y, w, 25);
        box->setPlaceholderText(QString::fromUtf8(hint));
        if (maxBytes > 0)
            platform::limitGbkBytes(box, maxBytes);
        return box;
    };
    const auto label = [p](const char* name, const char* text, int x, int y, int w) {
        makeLabel(p, QString::fromUtf8(name), QString::fromUtf8(text), x, y, w, 24);
    };

    // Left column: the company and its contact person.
    label("英文公司名称_标签", "英文公司名称：", 7, 26, 248);
    m_en.companyName = edit("英文公司名称_编辑框", "Company name", 6, 52, 248, 100);
    label("英文名_标签", "英文名：", 7, 79, 120);
    m_en.givenName = edit("英文名_编辑框", "Given name", 6, 107, 120, 30);
    label("英文姓_标签", "英文姓：", 135, 79, 120);
    m_en.familyName = edit("英文姓_编辑框", "Family name", 134, 107, 120, 30);
    label("英文真实姓名_标签", "英文真实姓名（联系人）：", 7, 137, 248);
    m_en.fullName =
        edit("英文真实姓名_编辑框", "Contact person (空着时：英文名 英文姓)", 6, 164, 248, 60);
    label("英文主营产品_标签", "英文主营产品：", 7, 195, 248);
    m_en.mainProducts = edit("英文主营产品_编辑框", "Main products", 6, 220, 248, 100);

    // Middle column: the address, street first as English forms ask for it.
    label("英文公司地址_标签", "英文公司地址（街道）：", 264, 26, 248);
    m_en.address = edit("英文公司地址_编辑框", "Street address", 263, 52, 248, 100);
    label("城市_标签", "城市：", 264, 79, 120);
    m_en.city = edit("城市_编辑框", "City", 263, 107, 120, 40);
    label("省份_标签", "省份/州：", 392, 79, 120);
    m_en.province = edit("省份_编辑框", "Province / State", 391, 107, 120, 40);
    label("国家_标签", "国家：", 264, 137, 160);
    m_en.country = edit("国家_编辑框", "Country", 263, 164, 160, 40);
    label("国家区号_标签", "国家区号：", 432, 137, 80);
    m_en.countryCode = edit("国家区号_编辑框", "86", 431, 164, 80, 0);
    platform::limitWholeNumber(m_en.countryCode, 4);

    // Right column: what both languages share, and the way back.
    QLabel* shared = makeLabel(
        p, QStringLiteral("共用资料_标签"),
        QStringLiteral("电话、手机、电子邮箱、公司网址和邮政编码中英文共用，在中文资料中填写。"),
        521, 26, 195, 80);
    shared->setWordWrap(true);
    m_showChinese = makeButton(p, QStringLiteral("中文资料_按钮"), QStringLiteral("◂ 返回中文资料"),
                               520, 216, 195, 27);

    // Bottom: the introduction, across the page.
    label("英文公司简介_标签", "英文公司简介：", 7, 249, 248);
    m_en.description = new QPlainTextEdit(p);
    m_en.description->setObjectName(QStringLiteral("英文公司简介_编辑框"));
    m_en.description->setGeometry(6, 276, 711, 91);
    m_en.description->setPlaceholderText(QStringLiteral("Company introduction"));
    m_en.description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_en.description->setTabChangesFocus(true);
    platform::limitGbkBytes(m_en.description, 1500);
}

void ProfilePage::showView(bool english) {
    m_englishView->setVisible(english);
    m_chineseView->setVisible(!english);
    // The keys go on in the view just opened, at the button that leads back.
    (english ? m_showChinese : m_showEnglish)->setFocus();
}

platform::Status ProfilePage::load() {
    return m_profile.load();
}

platform::Status ProfilePage::save() {
    passEdits();
    return m_profile.save();
}

void ProfilePage::returnToListMode() {
    m_names->show();
    m_nameLabel->hide();
    m_nameEntry->hide();
    m_saveName->hide();
    m_cancelName->hide();
    m_deleteName->setEnabled(true);
}

void ProfilePage::enterAddMode() {
    m_nameEntry->clear();
    m_names->hide();
    m_nameLabel->show();
    m_nameEntry->show();
    m_saveName->show();
    m_cancelName->show();
    m_deleteName->setEnabled(false);
    // The user clicked "添加" to type a name: the keys go to the entry box.
    m_nameEntry->setFocus();
}

void ProfilePage::addName() {
    // The limit is silent: the label beside the list already states it.
    if (m_names->count() >= kMaxAlternateNames)
        return;
    enterAddMode();
}

void ProfilePage::deleteName() {
    const QList<QListWidgetItem*> selected = m_names->selectedItems();
    if (selected.isEmpty())
        return;
    delete m_names->takeItem(m_names->row(selected.first()));
    // Nothing stays selected, so a second click cannot remove a name the user did not pick.
    m_names->clearSelection();
    m_names->setCurrentRow(-1);
}

void ProfilePage::saveName() {
    const QString name = m_nameEntry->text();
    if (name.isEmpty())
        return;
    if (alternateNames().contains(name)) {
        m_messages.show(QStringLiteral("用户名重复！"), QStringLiteral("信息："),
                        platform::MessageButtons::Ok);
        m_nameEntry->setFocus();
        return;
    }
    m_names->addItem(name);
    returnToListMode();
}

QString ProfilePage::password() const {
    return m_password->text();
}

QStringList ProfilePage::alternateNames() const {
    QStringList names;
    names.reserve(m_names->count());
    for (int i = 0; i < m_names->count(); ++i)
        names.append(m_names->item(i)->text());
    return names;
}

CompanyProfile ProfilePage::currentProfile() const {
    CompanyProfile p;
    p.alternateNames = alternateNames();
    p.password = m_password->text();
    p.email = m_email->text();
    p.companyName = m_companyName->text();
    p.companyAddress = m_companyAddress->text();
    p.description = m_description->toPlainText();
    p.website = m_website->text();
    p.postcode = m_postcode->text();
    p.mainProducts = m_mainProducts->text();
    p.realName = m_realName->text();
    p.mobile = m_mobile->text();
    p.areaCode = m_areaCode->text();
    p.phone = m_phone->text();
    p.extension = m_extension->text();
    p.passwordQuestion = m_passwordQuestion->text();
    p.passwordAnswer = m_passwordAnswer->text();
    p.english.companyName = m_en.companyName->text();
    p.english.givenName = m_en.givenName->text();
    p.english.familyName = m_en.familyName->text();
    p.english.fullName = m_en.fullName->text();
    p.english.mainProducts = m_en.mainProducts->text();
    p.english.address = m_en.address->text();
    p.english.city = m_en.city->text();
    p.english.province = m_en.province->text();
    p.english.country = m_en.country->text();
    p.english.countryCode = m_en.countryCode->text();
    p.english.description = m_en.description->toPlainText();
    return p;
}

void ProfilePage::showProfile(const CompanyProfile& p) {
    // The controls take the profile's values; they are no edits of it.
    m_showing = true;
    m_password->setText(p.password);
    m_email->setText(p.email);
    m_mobile->setText(p.mobile);
    m_realName->setText(p.realName);
    m_areaCode->setText(p.areaCode);
    m_phone->setText(p.phone);
    m_extension->setText(p.extension);
    m_companyName->setText(p.companyName);
    m_companyAddress->setText(p.companyAddress);
    m_description->setPlainText(p.description);
    m_passwordQuestion->setText(p.passwordQuestion);
    m_passwordAnswer->setText(p.passwordAnswer);
    m_website->setText(p.website);
    m_mainProducts->setText(p.mainProducts);
    m_postcode->setText(p.postcode);
    m_names->clear();
    m_names->addItems(p.alternateNames);
    m_en.companyName->setText(p.english.companyName);
    m_en.givenName->setText(p.english.givenName);
    m_en.familyName->setText(p.english.familyName);
    m_en.fullName->setText(p.english.fullName);
    m_en.mainProducts->setText(p.english.mainProducts);
    m_en.address->setText(p.english.address);
    m_en.city->setText(p.english.city);
    m_en.province->setText(p.english.province);
    m_en.country->setText(p.english.country);
    m_en.countryCode->setText(p.english.countryCode);
    m_en.description->setPlainText(p.english.description);
    m_showing = false;
}

} // namespace profile
