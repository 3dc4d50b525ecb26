#include "platform/web_engine_start.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QWebEngineProfile>

namespace platform {

void prepareWebEngineStart() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Rules from QT_LOGGING_RULES are applied after these, so a support question can still
    // switch the report on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void setUpWebEngine() {
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if ((shared == nullptr || !shared->isValid()) && !flags.split(' ').contains("--disable-gpu")) {
        if (!flags.isEmpty())
            flags += ' ';
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--disable-gpu");
    }
    // "zh_CN" -> "zh-CN,zh"; the engine adds the weights.
    const QLocale locale;
    QString language = locale.name();
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (const QString primary = language.section(QLatin1Char('-'), 0, 0); primary != language)
        language += QLatin1Char(',') + primary;
    QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(language);
}

} // namespace platform
