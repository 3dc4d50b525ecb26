#include "lumarc-data/account_export.h"

#include "lumarc/catalog/site_catalog.h"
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
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// A spreadsheet runs a cell that starts with one of these as a formula (a tab or CR is
// stripped first). A leading apostrophe keeps the text a text; the stored value is unchanged.
QString shownAsText(const QString& value) {
    static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && kFormulaStart.contains(value.front()))
        return u'\'' + value;
    return value;
}

QString csvLine(const QStringList& fields) {
    QStringList cells;
    for (const QString& field : fields)
        cells << csvField(shownAsText(field));
    return cells.join(u',') + QStringLiteral("\r\n");
}

} // namespace

platform::Result<Exported> exportAccounts(const QString& databasePath, const QString& csvPath) {
    const catalog::SiteCatalog catalog(databasePath);
    const auto sites = catalog.readSiteTable();
    if (!sites)
        return sites.failure();
    QString text = csvLine({QStringLiteral("网站名称"), QStringLiteral("网站类型"),
                            QStringLiteral("网站注册地址"), QStringLiteral("用户名"),
                            QStringLiteral("密码")});
    int count = 0;
    for (int row = 0; row < sites->size(); ++row) {
        const auto accounts = catalog.accounts(sites->id(row));
        if (!accounts)
            return accounts.failure();
        const QString name = sites->text(row, catalog::SiteTable::Name);
        const QString type = sites->text(row, catalog::SiteTable::Type);
        const QString address = sites->text(row, catalog::SiteTable::RegistrationUrl);
        for (const accounts::Account& account : *accounts) {
            text += csvLine({name, type, address, account.userName, account.password});
            ++count;
        }
    }
    // Accounts of a site that is gone still belong to the user: they come last, without a site.
    const auto orphans = catalog.accountsWithoutSite();
    if (!orphans)
        return orphans.failure();
    for (const accounts::Account& account : *orphans) {
        text += csvLine({QString(), QString(), QString(), account.userName, account.password});
        ++count;
    }
    if (auto written = platform::writeNewFile(csvPath, "\xEF\xBB\xBF" + text.toUtf8(), 0600);
        !written)
        return written.failure();
    return Exported{count};
}

} // namespace data
