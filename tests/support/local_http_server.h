#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace testsupport {

// A real HTTP server on 127.0.0.1 with a free port, serving fixed bodies per path, for the
// life of the object. Paths are matched without their query string; the last request's full
// target (path and query) is recorded.
class LocalHttpServer {
public:
    // Listens on `port`, or on a free port when it is 0 (port() is 0 when it cannot listen).
    explicit LocalHttpServer(int port = 0);
    ~LocalHttpServer();

    // Serves `body` with `status` for GET `path`.
    void serve(const QString& path, const QByteArray& body, int status = 200,
               const QString& contentType = QStringLiteral("text/html; charset=gbk"));
    // Serves `body` for GET `path` in chunks, without announcing its length, as a server that
    // streams its answer does. Sent uncompressed, so the bytes arrive as they are.
    void serveChunked(const QString& path, const QByteArray& body);
    // Serves the files under `dir` for GET `prefix`/..., typed by their extension.
    void serveDirectory(const QString& prefix, const QString& dir);
    // Answers GET `path` with 302 and `location`.
    void serveRedirect(const QString& path, const QString& location);
    // Serves GET `path` with a body that never ends: `block` again and again, in chunks and
    // without a length, until the client goes or the server stops.
    void serveEndless(const QString& path, const QByteArray& block);
    // Serves `body` for GET `path` with its length announced, `pieceBytes` at a time with
    // `pause` after each piece, as a slow line does. With `cutAfter` >= 0 the connection is
    // dropped after that many bytes, short of the announced length.
    void serveSlowly(const QString& path, const QByteArray& body, int pieceBytes,
                     std::chrono::milliseconds pause, qint64 cutAfter = -1);
    // Serves `body` for GET `path` only `delay` after the request came, as a server that is
    // slow to think answers (a registration page's name check, a form's configuration).
    void serveLate(const QString& path, const QByteArray& body, std::chrono::milliseconds delay,
                   const QString& contentType = QStringLiteral("application/json"));
    // Takes GET `path` and never answers it, as a stuck server does; the request is held
    // until the server goes. Serving the path afterwards answers later requests.
    void hold(const QString& path);
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    int port() const { return m_port; }
    QString lastTarget() const;
    // A header of the last request, empty when it had none of that name.
    QString lastHeader(const QString& name) const;
    int requestCount() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released; // held requests wait on it until the server stops
    struct Route {
        int status = 200;
        std::string body;
        std::string contentType;
        bool chunked = false;
        int pieceBytes = 0; // > 0: sent slowly, see serveSlowly
        std::chrono::milliseconds pause{0};
        long long cutAfter = -1;
        bool held = false;
        bool endless = false;
        std::chrono::milliseconds delay{0}; // answered this long after the request
        std::string location{}; // a redirect's target
    };
    std::atomic_bool m_stopping{false};
    std::map<std::string, Route> m_routes;
    std::string m_lastTarget;
    std::multimap<std::string, std::string> m_lastHeaders;
    int m_requests = 0;
};

// A listening socket on 127.0.0.1 that never accepts or answers: connections complete in the
// kernel's backlog and then hang, as a stuck server would.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    QString baseUrl() const;

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace testsupport
