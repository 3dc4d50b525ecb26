#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace profile {

// The company profile, row 企业id=1 of 企业资料表, by meaning. The storage swaps two columns
// (see profile_store.cpp); callers never see that.
struct CompanyProfile {
    QStringList alternateNames;
    QString password;
    QString email;
    QString companyName;
    QString companyAddress;
    QString description;
    QString website;
    QString postcode;
    QString mainProducts;
    QString realName;
    QString mobile;
    QString areaCode;
    QString phone;
    QString extension;
    QString passwordQuestion;
    QString passwordAnswer;

    bool operator==(const CompanyProfile&) const = default;
};

// The alternate names as stored in column 用户名: separated by "|", nothing at the end.
// Splitting keeps empty names between separators and drops one empty name after the last.
QStringList splitAlternateNames(const QString& stored);
QString joinAlternateNames(const QStringList& names);

// Reads row 企业id=1. When the query runs but finds no such row, every row of 企业资料表 is
// replaced by one empty row 企业id=1 and nothing is answered; an unreadable database answers
// nothing and is left alone.
std::optional<CompanyProfile> loadCompanyProfile(const QString& databasePath);

// Writes all sixteen values to row 企业id=1. False when the database cannot be opened, the
// row does not exist (nothing would be stored) or the statement fails.
bool saveCompanyProfile(const QString& databasePath, const CompanyProfile& profile);

} // namespace profile
