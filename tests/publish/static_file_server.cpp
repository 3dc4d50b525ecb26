/*
 * Runs Python's http.server as a child process on a loopback port and waits until it accepts
 * connections. The constructor asks the kernel for a free port through freePort and hands it to
 * startOn. It tries up to three times, because the port is let go before Python binds it. m_port
 * stays 0 when every attempt fails, which isRunning reports. The destructor stops the child, first
 * with terminate, then with kill.
 */
#include "static_file_server.h"

#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace publishtests {
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 lets the kernel choose a port, and getsockname reads the chosen one back.
    // The socket is closed at once, so the port is only free at that moment, not reserved. 0 means
    // no port was found.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

namespace {

// A connect that succeeds shows the server is listening; startOn uses it as its readiness probe.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

StaticFileServer::StaticFileServer(const QString& folder) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        qWarning("python3 not found");
        return;
    }
    // Another process can take the free port before python binds it; then try another.
    for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) {
        const int port = freePort();
        if (port != 0 && startOn(python, folder, port))
            m_port = port;
    }
}

bool StaticFileServer::startOn(const QString& python, const QString& folder, int port) {
    m_process.setProgram(python);
    m_process.setArguments({QStringLiteral("-I"), QStringLiteral("-m"),
                            QStringLiteral("http.server"), QStringLiteral("--bind"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder,
                            QString::number(port)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    // Polls every 20 ms for up to 10 s. A child that has already exited ends the wait at once with
    // false, so the constructor can move on to another port.
    for (int waited = 0; waited < 10000; waited += 20) {
        if (m_process.state() != QProcess::Running)
            return false;
        if (accepts(port))
            return true;
        QThread::msleep(20);
    }
    // After 10 s with no listener the child is killed, so the next attempt can start m_process
    // again.
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

StaticFileServer::~StaticFileServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString StaticFileServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace publishtests
