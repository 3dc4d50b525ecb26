/*
 * Makes the interface Chinese: sets zh_CN as the default locale, then, for each of two catalogue
 * names, loads a translator from Qt's translations folder and installs it as a child of the
 * application.
 */
#include "platform/interface_language.h"

#include "platform/platform_log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

void useChineseInterface(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" names Qt's module catalogues (qtbase among them); the browser's menus have their own.
    for (const char* catalogue : {"qt", "qtwebengine"}) {
        auto* translator = new QTranslator(&app);
        // Looks for the catalogue name, "_" and the locale's name in the folder, e.g. qt_zh_CN.qm;
        // failing to load or to install both lead to the warning and the deletion below.
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"),
                             folder) &&
            QCoreApplication::installTranslator(translator))
            continue;
        qCWarning(lcPlatform, "no Chinese translation \"%s\" in %s", catalogue,
                  qUtf8Printable(folder));
        delete translator;
    }
}

} // namespace platform
