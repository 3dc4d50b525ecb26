// The floor of the start-up and memory figures: a bare Qt window of the main window's size
// holding one QWebEngineView, with the same application attribute lumarc sets.
// Usage: bare_web_window [URL]

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(729, 440); // lumarc's main window
    window.move(50, 50);
    auto* view = new QWebEngineView(&window);
    view->setGeometry(5, 24, 712, 346);
    if (argc > 1)
        view->load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    window.show();
    return app.exec();
}
