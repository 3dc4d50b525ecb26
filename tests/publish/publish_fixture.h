#pragma once

#include "lumarc/catalog/site.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace publishtests {

// Adds the sites to the database at `db`, their ids and texts exactly as given.
bool insertSites(const QString& db, const std::vector<catalog::Site>& sites);

// Every file under `folder`, hidden ones included, by path relative to it.
std::map<QString, QByteArray> snapshot(const QString& folder);

// A script as the workbench stores it: each line followed by CR LF.
QString script(const QStringList& lines);

} // namespace publishtests
