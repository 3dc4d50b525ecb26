#include "platform/process.h"
#include "update/update_check.h"

#include <QCoreApplication>

// Repeats the version check. The download and installation are not part of this build yet:
// with or without an offer the updater ends, and the next start of lumarc asks again.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    update::checkForUpdate(platform::programDirectory(), QStringLiteral(LUMARC_UPDATE_URL));
    return 0;
}
