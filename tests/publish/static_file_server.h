#pragma once

#include <QProcess>
#include <QString>

namespace publishtests {

// A port of 127.0.0.1 that no one listens on right now (the kernel's pick for port 0).
int freePort();

// Python's http.server serving a folder on 127.0.0.1 at a free port, as the run command serves
// the demo: a real static server that looks files up by path and ignores the query string.
// Stopped when the object goes.
class StaticFileServer {
public:
    explicit StaticFileServer(const QString& folder);
    ~StaticFileServer();

    bool isRunning() const { return m_port != 0; }
    int port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

private:
    bool startOn(const QString& python, const QString& folder, int port);

    QProcess m_process;
    int m_port = 0;
};

} // namespace publishtests
