/*
 * Exports every site's accounts to a CSV file: a header line, then one line per account with its
 * site's name, type and address. A field is quoted only when it holds a comma, a quote or a line
 * break. Lines end in CRLF, and the file starts with a UTF-8 byte order mark. The answer is the
 * number of account lines written.
 */
#include "lumarc/data/account_export.h"

#include "lumarc/accounts/account_store.h"
#include "lumarc/catalog/site_entries.h"
#include "platform/private_file.h"

#include <QStringList>

namespace data {

namespace {

QString csvField(const QString& value) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : value)
        quote = quote || kSpecial.contains(c);
    if (!quote)
        return value;
    QString escaped = value;
    // Quotes inside the field are doubled: a"b becomes "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString csvLine(const QStringList& fields) {
    QStringList cells;
    for (const QString& field : fields)
        cells << csvField(field);
    return cells.join(u',') + QStringLiteral("\r\n");
}

} // namespace

platform::Result<int> exportAccounts(const QString& databasePath, const QString& csvPath) {
    const auto sites = catalog::readSiteEntries(databasePath, QString());
    if (!sites)
        return platform::fail(sites.reason());
    QString text = csvLine({QStringLiteral("网站名称"), QStringLiteral("网站类型"),
                            QStringLiteral("网站注册地址"), QStringLiteral("用户名"),
                            QStringLiteral("密码")});
    int count = 0;
    for (const catalog::SiteListEntry& site : *sites) {
        // A failure for any one site ends the export before anything is written.
        const auto accounts = accounts::loadAccounts(databasePath, site.id);
        if (!accounts)
            return platform::fail(accounts.reason());
        for (const accounts::AccountRecord& account : *accounts) {
            text += csvLine({site.name, site.type, site.registrationUrl, account.userName,
                             account.password});
            ++count;
        }
    }
    // The text is written once, after every line is built, with the byte order mark placed before
    // its UTF-8 bytes.
    if (auto written = platform::writeNewFile(csvPath, "\xEF\xBB\xBF" + text.toUtf8(), 0600);
        !written)
        return platform::fail(written.reason());
    return count;
}

} // namespace data
