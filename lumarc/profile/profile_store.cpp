#include "lumarc/profile/profile_store.h"

#include "lumarc/app/log.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

#include <optional>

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

// The English texts by column of 英文资料表.
EnglishProfile englishFromRow(const store::DbRecordSet& row) {
    const auto text = [&row](const char* column) { return row.getText(QString::fromUtf8(column)); };
    EnglishProfile e;
    e.companyName = text("公司名称");
    e.givenName = text("名");
    e.familyName = text("姓");
    e.fullName = text("真实姓名");
    e.mainProducts = text("主营产品");
    e.address = text("公司地址");
    e.city = text("城市");
    e.province = text("省份");
    e.country = text("国家");
    e.countryCode = text("国家区号");
    e.description = text("公司简介");
    return e;
}

// Values of the English save statement (?1 .. ?11).
store::Params englishParams(const EnglishProfile& e) {
    return {e.companyName, e.givenName, e.familyName, e.fullName,    e.mainProducts, e.address,
            e.city,        e.province,  e.country,    e.countryCode, e.description};
}

// The English row; the defaults for a database made before the table or without the row.
platform::Result<EnglishProfile> readEnglishRow(store::DbConnection& db) {
    store::DbRecordSet table = db.query(store::sql::kEnglishProfileTableExists);
    const bool hasTable = table.next();
    if (table.failed())
        return core::failed(lcProfile(), "load English profile", table.failure());
    if (!hasTable)
        return EnglishProfile{};
    store::DbRecordSet rows = db.query(store::sql::kEnglishProfile);
    if (rows.next())
        return englishFromRow(rows);
    if (rows.failed())
        return core::failed(lcProfile(), "load English profile", rows.failure());
    return EnglishProfile{};
}

// Row 企业id=1, when the table holds it.
struct ProfileRow {
    std::optional<CompanyProfile> profile;
};

// No profile when the read ran to its end without finding the row. A read that fails (busy,
// damaged) is a failure: it says nothing about the row.
platform::Result<ProfileRow> readProfileRow(store::DbConnection& db) {
    store::DbRecordSet rows = db.query(store::sql::kProfile);
    if (rows.next() && rows.getInt(QStringLiteral("企业id")) == 1)
        return ProfileRow{fromRow(rows)};
    if (rows.failed())
        return core::failed(lcProfile(), "load profile", rows.failure());
    return ProfileRow{};
}

} // namespace

platform::Result<CompanyProfile> readCompanyProfile(const QString& databasePath) {
    store::DbConnection db;
    if (auto opened = db.openReadOnly(databasePath); !opened)
        return core::failed(lcProfile(), "read profile", opened.failure());
    auto row = readProfileRow(db);
    if (!row)
        return row.failure();
    auto english = readEnglishRow(db);
    if (!english)
        return english.failure();
    CompanyProfile profile = row->profile.value_or(CompanyProfile{});
    profile.english = *english;
    return profile;
}

platform::Result<CompanyProfile> loadCompanyProfile(const QString& databasePath) {
    store::DbConnection db;
    if (auto opened = db.open(databasePath); !opened)
        return core::failed(lcProfile(), "load profile", opened.failure());
    return loadCompanyProfile(db);
}

platform::Result<CompanyProfile> loadCompanyProfile(store::DbConnection& db) {
    // Only a read that ran to its end says the row is missing; a busy or damaged file says
    // nothing, and recreating the row on that ground would erase the profile.
    auto row = readProfileRow(db);
    if (!row)
        return row.failure();
    // The English row is kept apart, so it is read whatever happens to the Chinese one; a
    // read that fails fails the load, so a save cannot overwrite it with the defaults.
    auto english = readEnglishRow(db);
    if (!english)
        return english.failure();
    if (row->profile) {
        CompanyProfile profile = *row->profile;
        profile.english = *english;
        return profile;
    }
    // Delete and insert together, so a failure never leaves the table without its row.
    store::Transaction transaction(db);
    platform::Status done = transaction.isActive() ? platform::success() : transaction.failure();
    if (done)
        done = db.execute(store::sql::kDeleteProfiles);
    if (done)
        done = db.execute(store::sql::kInsertProfile);
    if (done)
        done = transaction.commit();
    if (!done)
        return core::failed(lcProfile(), "create profile row", done.failure());
    CompanyProfile profile;
    profile.english = *english;
    return profile;
}

platform::Status saveCompanyProfile(const QString& databasePath, const CompanyProfile& profile) {
    store::DbConnection db;
    platform::Status done = db.open(databasePath);
    if (!done)
        return core::failed(lcProfile(), "save profile", done.failure());
    // Both parts or neither: the user pressed one button.
    store::Transaction transaction(db);
    if (!transaction.isActive())
        return core::failed(lcProfile(), "save profile", transaction.failure());
    done = db.execute(store::sql::kUpdateProfile, toParams(profile));
    // An update of a missing row runs without error yet stores nothing: that is no success.
    if (done && db.changedRows() == 0)
        done = platform::fail(QStringLiteral("no profile row"));
    if (done)
        done = db.execute(store::sql::kCreateEnglishProfile);
    if (done)
        done = db.execute(store::sql::kSaveEnglishProfile, englishParams(profile.english));
    if (done)
        done = transaction.commit();
    if (!done)
        return core::failed(lcProfile(), "save profile", done.failure());
    return done;
}

} // namespace profile
