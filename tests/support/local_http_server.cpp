/*
 * Runs an httplib server on a background thread with one catch-all GET handler that looks up the
 * request path in a route table, which the serve methods fill under a shared mutex. Each request
 * first records its target, headers and count. The route then picks the answer in a fixed order:
 * 404, held, late, redirect, paced, endless, plain, chunked. The destructor raises the stopping
 * flag and wakes waiting handlers before it stops and joins the server. SilentServer only binds
 * and listens on a kernel-chosen loopback port.
 */
#include "tests/support/local_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LocalHttpServer::LocalHttpServer(int port) : m_server(std::make_unique<httplib::Server>()) {
    m_server->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        // A unique_lock rather than a lock_guard, because the held and late branches wait on the
        // condition variable, which releases the mutex and takes it again.
        std::unique_lock lock(m_mutex);
        // Recorded before the route lookup, so unknown and held paths are counted and leave their
        // target and headers too.
        ++m_requests;
        m_lastTarget = req.target;
        m_lastHeaders.clear();
        for (const auto& [name, value] : req.headers)
            m_lastHeaders.emplace(name, value);
        auto it = m_routes.find(req.path);
        if (it == m_routes.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (it->second.held) {
            // The predicate waits only for the destructor's stopping flag and also covers spurious
            // wakeups; the 503 follows once it is set.
            m_released.wait(lock, [this] { return m_stopping.load(); });
            res.status = 503;
            return;
        }
        if (it->second.delay.count() > 0) {
            // Waits without the lock, so that other requests are answered meanwhile; the
            // server's end cuts the wait short.
            const Route late = it->second;
            // Returns on timeout or on stopping; in both cases the stored body is answered.
            m_released.wait_for(lock, late.delay, [this] { return m_stopping.load(); });
            res.status = late.status;
            res.set_content(late.body, late.contentType.c_str());
            return;
        }
        const Route& route = it->second;
        res.status = route.status;
        // A location takes precedence over any body, so a redirect route never sends content.
        if (!route.location.empty()) {
            res.set_redirect(route.location, 302);
            return;
        }
        // The length announced is the whole body even with cutAfter. For example, with 1000 bytes,
        // pieceBytes 300 and cutAfter 500, pieces of 300 and 200 bytes go out, then offset 500
        // reaches the end and the provider returns false.
        if (route.pieceBytes > 0) {
            // The provider runs after this handler returns and the mutex is released, so it
            // captures the route by value instead of the map entry.
            res.set_content_provider(
                route.body.size(), route.contentType,
                [this, route](size_t offset, size_t, httplib::DataSink& sink) {
                    const size_t end = route.cutAfter >= 0
                                           ? std::min<size_t>(route.body.size(), route.cutAfter)
                                           : route.body.size();
                    if (offset >= end || m_stopping)
                        return false; // drops the connection short of the length
                    const size_t size = std::min<size_t>(route.pieceBytes, end - offset);
                    if (!sink.write(route.body.data() + offset, size))
                        return false;
                    // The pause follows every piece, the last one included.
                    std::this_thread::sleep_for(route.pause);
                    return true;
                });
            return;
        }
        if (route.endless) {
            // Writes the same block on every call and never calls done(); the stream ends only
            // when a write fails or the server is stopping.
            res.set_chunked_content_provider(
                route.contentType, [this, body = route.body](size_t, httplib::DataSink& sink) {
                    return !m_stopping && sink.write(body.data(), body.size());
                });
            return;
        }
        if (!route.chunked) {
            res.set_content(route.body, route.contentType.c_str());
            return;
        }
        // For example, a body of 40000 bytes goes out as pieces of 16384, 16384 and 7232 bytes;
        // the next call finds the offset past the end and calls done() to end the chunked stream.
        res.set_chunked_content_provider(
            route.contentType, [body = route.body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                const size_t size = std::min<size_t>(16384, body.size() - offset);
                return sink.write(body.data() + offset, size);
            });
    });
    // With port 0, bind_to_any_port picks a free port and returns it.
    if (port > 0)
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : 0;
    else
        m_port = m_server->bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks in the accept loop until stop() is called.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // This httplib has no wait_until_ready(): poll until the accept loop runs, so that the
    // destructor's stop() is not lost on a loop that has not started yet.
    for (int i = 0; m_port > 0 && !m_server->is_running() && i < 5000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so a handler cannot check the predicate, miss the flag and then
        // sleep through the notification.
        m_stopping = true;
    }
    m_released.notify_all();
    // Ends the accept loop, so listen_after_bind returns and the join below can finish.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalHttpServer::serveDirectory(const QString& prefix, const QString& dir) {
    std::lock_guard lock(m_mutex);
    m_server->set_mount_point(prefix.toStdString(), dir.toStdString());
}

void LocalHttpServer::serve(const QString& path, const QByteArray& body, int status,
                            const QString& contentType) {
    std::lock_guard lock(m_mutex);
    // Fills status, body, content type and chunked in that order, leaving the other fields at
    // their defaults. Any earlier route for the path is replaced whole, which also clears a hold.
    m_routes[path.toStdString()] = {status, body.toStdString(), contentType.toStdString(), false};
}

void LocalHttpServer::serveChunked(const QString& path, const QByteArray& body) {
    std::lock_guard lock(m_mutex);
    m_routes[path.toStdString()] = {200, body.toStdString(), "application/octet-stream", true};
}

void LocalHttpServer::serveRedirect(const QString& path, const QString& location) {
    std::lock_guard lock(m_mutex);
    Route route{302, std::string(), "text/plain", false};
    route.location = location.toStdString();
    m_routes[path.toStdString()] = route;
}

void LocalHttpServer::serveEndless(const QString& path, const QByteArray& block) {
    std::lock_guard lock(m_mutex);
    // Also marked chunked, but the endless branch is tested first in the handler.
    Route route{200, block.toStdString(), "application/zip", true};
    route.endless = true;
    m_routes[path.toStdString()] = route;
}

void LocalHttpServer::serveSlowly(const QString& path, const QByteArray& body, int pieceBytes,
                                  std::chrono::milliseconds pause, qint64 cutAfter) {
    std::lock_guard lock(m_mutex);
    Route route{200, body.toStdString(), "application/zip", false};
    // At least one byte per piece, so the provider always advances; 0 would also send the body
    // through the plain branch.
    route.pieceBytes = std::max(1, pieceBytes);
    route.pause = pause;
    route.cutAfter = cutAfter;
    m_routes[path.toStdString()] = std::move(route);
}

void LocalHttpServer::serveLate(const QString& path, const QByteArray& body,
                                std::chrono::milliseconds delay, const QString& contentType) {
    std::lock_guard lock(m_mutex);
    Route route{200, body.toStdString(), contentType.toStdString(), false};
    route.delay = delay;
    m_routes[path.toStdString()] = std::move(route);
}

void LocalHttpServer::hold(const QString& path) {
    std::lock_guard lock(m_mutex);
    // Every other field keeps its default; only the held flag matters to the handler.
    Route route;
    route.held = true;
    m_routes[path.toStdString()] = std::move(route);
}

QString LocalHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString LocalHttpServer::lastTarget() const {
    std::lock_guard lock(m_mutex);
    return QString::fromStdString(m_lastTarget);
}

QString LocalHttpServer::lastHeader(const QString& name) const {
    std::lock_guard lock(m_mutex);
    // A linear scan compared without regard to case, since the client's header case is not fixed.
    // Among repeated headers, the first in map order wins.
    for (const auto& [key, value] : m_lastHeaders) {
        if (QString::fromStdString(key).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromStdString(value);
    }
    return QString();
}

int LocalHttpServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

SilentServer::SilentServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname below reads back the port it assigned.
    addr.sin_port = 0;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_fd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

SilentServer::~SilentServer() {
    // m_fd is -1 only when socket() failed.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SilentServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace testsupport
