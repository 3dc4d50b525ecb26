#pragma once

#include "lumarc/profile/company_profile.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace store {
class DbConnection;
}

namespace profile {

// The alternate names as stored in column 用户名: separated by "|", nothing at the end.
// Splitting keeps empty names between separators and drops one empty name after the last.
QStringList splitAlternateNames(const QString& stored);
QString joinAlternateNames(const QStringList& names);

// Reads row 企业id=1 and the English texts (their defaults when 英文资料表 or its row is not
// there). When the read runs to its end and finds no row 企业id=1, every row of 企业资料表 is
// replaced by one empty row 企业id=1 and the empty profile (with the English texts) is
// answered. A read that fails (no file, busy, damaged) answers a failure and changes nothing.
platform::Result<CompanyProfile> loadCompanyProfile(const QString& databasePath);
// The same on a connection that is already open.
platform::Result<CompanyProfile> loadCompanyProfile(store::DbConnection& db);

// Reads row 企业id=1 on a read-only connection and writes nothing: the empty profile when the
// table has no such row. For programs that only look (lumarc-check).
platform::Result<CompanyProfile> readCompanyProfile(const QString& databasePath);

// Writes all sixteen values to row 企业id=1 and the English texts to 英文资料表 (made here when
// the database has none), both or neither. A failure when the database cannot be opened, the
// row does not exist (nothing would be stored) or a statement fails.
platform::Status saveCompanyProfile(const QString& databasePath, const CompanyProfile& profile);

} // namespace profile
