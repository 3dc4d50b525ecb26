#pragma once

#include <QString>
#include <QStringList>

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

} // namespace profile
