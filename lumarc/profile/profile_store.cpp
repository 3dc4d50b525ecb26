#include "lumarc/profile/profile_store.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace profile {

QStringList splitAlternateNames(const QString& stored) {
    if (stored.isEmpty())
        return {};
    QStringList names = stored.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (names.last().isEmpty())
        names.removeLast();
    return names;
}

QString joinAlternateNames(const QStringList& names) {
    return names.join(QLatin1Char('|'));
}

namespace {

// The profile row as it is stored. Existing databases keep the company name in column
// 手机号码 and the mobile number in column 公司名称, so both directions swap them.
CompanyProfile fromRow(const store::DbRecordSet& row) {
    const auto text = [&row](const char* column) { return row.getText(QString::fromUtf8(column)); };
    CompanyProfile p;
    p.alternateNames = splitAlternateNames(text("用户名"));
    p.password = text("密码");
    p.email = text("电子邮箱");
    p.mobile = text("公司名称");
    p.realName = text("真实姓名");
    p.areaCode = text("区号");
    p.phone = text("电话号码");
    p.extension = text("分机号");
    p.companyName = text("手机号码");
    p.companyAddress = text("公司地址");
    p.description = text("公司简介");
    p.passwordQuestion = text("密码提示问题");
    p.passwordAnswer = text("密码提示答案");
    p.website = text("公司网址");
    p.mainProducts = text("主营产品");
    p.postcode = text("邮政编码");
    return p;
}

// Values of the save statement, in its column order (?1 .. ?16).
store::Params toParams(const CompanyProfile& p) {
    return {
        joinAlternateNames(p.alternateNames),
        p.password,
        p.email,
        p.mobile, // column 公司名称
        p.realName,
        p.areaCode,
        p.phone,
        p.extension,
        p.companyName, // column 手机号码
        p.companyAddress,
        p.description,
        p.passwordQuestion,
        p.passwordAnswer,
        p.website,
        p.mainProducts,
        p.postcode,
    };
}

} // namespace

std::optional<CompanyProfile> loadCompanyProfile(const QString& databasePath) {
    store::DbConnection db;
    if (!db.open(databasePath))
        return std::nullopt;
    {
        store::DbRecordSet rows = db.query(store::sql::kProfile);
        // A statement that cannot even be prepared says nothing about the row: deleting the
        // profile on that ground could lose it.
        if (rows.isEmpty())
            return std::nullopt;
        if (rows.next() && rows.getInt(QStringLiteral("企业id")) == 1)
            return fromRow(rows);
    }
    // Delete and insert together, so a failure never leaves the table without its row.
    store::Transaction transaction(db);
    if (transaction.isActive() && db.execute(store::sql::kDeleteProfiles) &&
        db.execute(store::sql::kInsertProfile))
        transaction.commit();
    return std::nullopt;
}

bool saveCompanyProfile(const QString& databasePath, const CompanyProfile& profile) {
    store::DbConnection db;
    // An update of a missing row runs without error yet stores nothing: that is no success.
    return db.open(databasePath) && db.execute(store::sql::kUpdateProfile, toParams(profile)) &&
           db.changedRows() > 0;
}

} // namespace profile
