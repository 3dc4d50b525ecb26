#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace platform {

// The whole body of a GET, or nothing when no HTTP answer arrived (no route, refused,
// time-out, bad address). The HTTP status is not examined: a 404 page is a body too.
using HttpBody = std::optional<QByteArray>;

inline constexpr std::chrono::milliseconds kDefaultHttpTimeout{5000};
inline constexpr qint64 kNoBodyLimit = -1;

// Blocks the calling thread until the answer or the time-out. Meant for the moments before
// any window exists (the start-up check); windows use httpGetAsync. A QCoreApplication must
// exist (without one the answer is nothing). A body longer than `maxBodyBytes` (when not
// kNoBodyLimit) is not read to its end: the transfer is aborted and the answer is nothing.
HttpBody httpGetBlocking(const QString& url,
                         std::chrono::milliseconds timeout = kDefaultHttpTimeout,
                         qint64 maxBodyBytes = kNoBodyLimit);

// Sends the GET and calls `done` once on the calling thread's event loop (never from inside
// this call). When `network` is destroyed first, `done` is not called.
void httpGetAsync(QNetworkAccessManager& network, const QString& url,
                  std::chrono::milliseconds timeout, std::function<void(HttpBody)> done);
// The same with a cap: a body longer than `maxBodyBytes` is not read to its end and answers
// nothing.
void httpGetAsync(QNetworkAccessManager& network, const QString& url,
                  std::chrono::milliseconds timeout, qint64 maxBodyBytes,
                  std::function<void(HttpBody)> done);

// A body together with how its end was known: by a length or the last chunk (marked), or only
// by the server closing the connection, which a broken transfer looks like as well.
struct HttpAnswer {
    QByteArray body;
    bool endMarked = true;
    int status = 200; // the HTTP status code
};
// httpGetAsync with the cap, answering how the body ended; nothing as there.
void httpGetAnswerAsync(QNetworkAccessManager& network, const QString& url,
                        std::chrono::milliseconds timeout, qint64 maxBodyBytes,
                        std::function<void(std::optional<HttpAnswer>)> done);

} // namespace platform
