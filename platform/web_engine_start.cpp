#include "platform/web_engine_start.h"

#include "platform/platform_log.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QWebEngineProfile>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

// Set while the engine starts. The engine ends a process it cannot start in with exit() or
// qFatal() and a line of its own (or none), so both ways are watched for that time.
std::atomic<bool> engineStarting{false};
QtMessageHandler previousHandler = nullptr;
std::string programName = "lumarc";

void sayEngineFailed(const char* detail) {
    std::fprintf(stderr,
                 "%s: 浏览器组件（Qt WebEngine）无法启动，程序不能运行。"
                 "The web engine could not start%s%s\n",
                 programName.c_str(), detail[0] != '\0' ? ": " : " (see the lines above).", detail);
    std::fflush(stderr);
}

void atExit() {
    if (engineStarting.exchange(false))
        sayEngineFailed("");
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
    // The default handler aborts after this returns.
    if (type == QtFatalMsg && engineStarting.exchange(false))
        sayEngineFailed(message.toLocal8Bit().constData());
}

bool runningAsRoot() {
    uid_t real = 0, effective = 0, saved = 0;
    if (getresuid(&real, &effective, &saved) != 0)
        return geteuid() == 0;
    return real == 0 || effective == 0 || saved == 0;
}

bool sandboxSwitchedOff() {
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
}

} // namespace

void prepareWebEngineStart() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Rules from QT_LOGGING_RULES are applied after these, so a support question can still
    // switch the report on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The engine's sandbox refuses root (a root login, a container) and ends the process. There
    // it runs without one, as the engine's documentation asks.
    if (runningAsRoot() && !sandboxSwitchedOff()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCWarning(lcPlatform, "running as root: the web engine's sandbox is switched off");
    }
}

void setUpWebEngine() {
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if ((shared == nullptr || !shared->isValid()) && !flags.split(' ').contains("--disable-gpu")) {
        if (!flags.isEmpty())
            flags += ' ';
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--disable-gpu");
    }

    programName = QCoreApplication::applicationName().toStdString();
    static const bool watching = [] {
        std::atexit(atExit);
        previousHandler = qInstallMessageHandler(onMessage);
        return true;
    }();
    (void)watching;
    engineStarting = true;
    // The default profile starts the engine.
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    engineStarting = false;

    // "zh_CN" -> "zh-CN,zh"; the engine adds the weights.
    const QLocale locale;
    QString language = locale.name();
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (const QString primary = language.section(QLatin1Char('-'), 0, 0); primary != language)
        language += QLatin1Char(',') + primary;
    profile->setHttpAcceptLanguage(language);
}

} // namespace platform
