#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace platform {

bool startProgram(const QString& fullPath) {
    if (fullPath.isEmpty())
        return false;
    // The path is the program itself, never a command line: no shell splits or expands it.
    return QProcess::startDetached(fullPath, QStringList());
}

QString programDirectory() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString programFile(const QString& dir, const QString& name) {
    return QDir::toNativeSeparators(QDir(dir).filePath(name));
}

QString executableSuffix() {
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

} // namespace platform
