#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace publish {

// A version the update server offers.
struct UpdateOffer {
    QString version;                                // a decimal number, e.g. "2.1"
    QString packageUrl;                             // absolute http(s) address of the zip
    QString programName = QStringLiteral("lumarc"); // started after installation
    QString signature;                              // fifth field when not empty
};

// The update server's reply: package address, an empty update value, version and program
// name joined by "|", the signature as a fifth field when given. No line break at the end: it
// would become part of the program name.
//
// Refused (with the reason): a version that is not a plain decimal number (versions compare
// as numbers, so "2.0.1" would read as 2.0), a package address that is not an absolute http or
// https address, a program name that is not a plain file name (the updater starts it from its
// own directory), a signature that is not Base64, a "|" or a line break in any field, and a
// reply longer than the update check reads.
platform::Result<QByteArray> formatUpdateReply(const UpdateOffer& offer);

} // namespace publish
