#pragma once

#include "platform/result.h"

#include <QString>

namespace data {

// Writes every site's accounts to the new file `csvPath` as CSV (UTF-8 with a byte order mark,
// so that spreadsheet programs read the Chinese right; CRLF line ends; quoted where needed):
// site name, site type, registration address, user name, password. Accounts whose site is gone
// come last with the three site cells empty. A cell that a spreadsheet would run as a formula
// (it starts with =, +, -, @, a tab or a CR) is written with a leading apostrophe, so that it
// shows as text; the database is only read. The passwords are in clear,
// so the file is made readable by its owner only; an existing file is never replaced. Answers
// how many accounts were written.
struct Exported {
    int accounts = 0;
};
platform::Result<Exported> exportAccounts(const QString& databasePath, const QString& csvPath);

} // namespace data
