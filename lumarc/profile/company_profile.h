#pragma once

#include <QString>
#include <QStringList>

namespace profile {

// The English texts an exporter's forms ask for, one row of 英文资料表. Telephone, mobile,
// e-mail, website and postcode are the same in both languages and stay in CompanyProfile.
// A database without that table or row reads as these defaults.
struct EnglishProfile {
    QString companyName;
    QString givenName;
    QString familyName;
    QString fullName; // the contact person's whole name, as the user writes it
    QString address;  // the street address; city, province and country have boxes of their own
    QString city;
    QString province;
    QString country = QStringLiteral("China");
    QString countryCode = QStringLiteral("86");
    QString mainProducts;
    QString description;

    bool operator==(const EnglishProfile&) const = default;
};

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
    EnglishProfile english;

    bool operator==(const CompanyProfile&) const = default;
};

} // namespace profile
