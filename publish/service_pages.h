#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace publish {

// The tree's own pages by their path in it: the workbench's start page and the three panes,
// GBK like the rest of the service, self-contained (nothing fetched from anywhere). The pane
// pages say how many sites the service offers.
std::map<QString, QByteArray> servicePages(int siteCount);

} // namespace publish
