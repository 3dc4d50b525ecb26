#include "platform/http_get.h"

#include "platform/platform_log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace platform {
namespace {

// The address exactly as given; an invalid one when it cannot be sent as an HTTP request.
QUrl requestUrl(const QString& text) {
    if (text.isEmpty())
        return QUrl();
    QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

// Whether the server answered with a complete HTTP response. An error status (404, 500)
// still brings its page; transport failures, time-outs and broken transfers do not.
bool isCompleteAnswer(const QNetworkReply& reply) {
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return true;
    // 1-99 are connection errors, 101-199 proxy errors; ProtocolFailure is a garbled response.
    return error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure;
}

std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds timeout) {
    // A request must never wait forever.
    return timeout.count() > 0 ? timeout : kDefaultHttpTimeout;
}

// Whether the reply said where its body ends: a length, chunked transfer, or HTTP/2 frames.
bool isEndMarked(const QNetworkReply& reply) {
    return reply.header(QNetworkRequest::ContentLengthHeader).isValid() ||
           reply.rawHeader("Transfer-Encoding").toLower().contains("chunked") ||
           reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
}

void startGet(QNetworkAccessManager& network, const QUrl& url, std::chrono::milliseconds timeout,
              qint64 maxBodyBytes, std::function<void(std::optional<HttpAnswer>)> done,
              bool plainBody = false) {
    QNetworkRequest request(url);
    // A compressed reply reaches us without its length (Qt drops it when it inflates); asked
    // for the plain body, the server's own framing shows.
    if (plainBody)
        request.setRawHeader("Accept-Encoding", "identity");
    // Redirects are followed as a browser would, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The transfer time-out fires when the server goes quiet; the guard timer below bounds a
    // server that keeps trickling bytes.
    request.setTransferTimeout(static_cast<int>(timeout.count()));

    QNetworkReply* reply = network.get(request);
    auto* guard = new QTimer(reply);
    guard->setSingleShot(true);
    QObject::connect(guard, &QTimer::timeout, reply, &QNetworkReply::abort);

    // A reply past the cap is cut off as soon as it shows: by its announced length, or by the
    // bytes that have arrived, so that no more than about the cap is ever held.
    auto tooLarge = std::make_shared<bool>(false);
    if (maxBodyBytes >= 0) {
        const auto check = [reply, maxBodyBytes, tooLarge] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (reply->bytesAvailable() > maxBodyBytes ||
                (announced.isValid() && announced.toLongLong() > maxBodyBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
    }

    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, maxBodyBytes, tooLarge, done = std::move(done)]() mutable {
                         std::optional<HttpAnswer> body;
                         if (maxBodyBytes >= 0 && reply->bytesAvailable() > maxBodyBytes)
                             *tooLarge = true;
                         if (*tooLarge)
                             qCWarning(lcPlatform, "reply from %s larger than %lld bytes: dropped",
                                       qUtf8Printable(reply->url().toDisplayString()),
                                       static_cast<long long>(maxBodyBytes));
                         else if (isCompleteAnswer(*reply))
                             body = HttpAnswer{
                                 reply->readAll(), isEndMarked(*reply),
                                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                                     .toInt()};
                         reply->deleteLater();
                         // finished comes once per reply; moving out makes a second call
                         // impossible even so.
                         auto callback = std::exchange(done, nullptr);
                         if (callback)
                             callback(std::move(body));
                     });
    guard->start(timeout);
}

void getAsync(QNetworkAccessManager& network, const QString& url, std::chrono::milliseconds timeout,
              qint64 maxBodyBytes, std::function<void(std::optional<HttpAnswer>)> done,
              bool plainBody) {
    const QUrl target = requestUrl(url);
    if (!target.isValid()) {
        // Answered from the event loop like every other outcome, never from inside this call.
        QMetaObject::invokeMethod(
            &network,
            [done = std::move(done)] {
                if (done)
                    done(std::nullopt);
            },
            Qt::QueuedConnection);
        return;
    }
    startGet(network, target, effectiveTimeout(timeout), maxBodyBytes, std::move(done), plainBody);
}

} // namespace

HttpBody httpGetBlocking(const QString& url, std::chrono::milliseconds timeout,
                         qint64 maxBodyBytes) {
    const QUrl target = requestUrl(url);
    if (!target.isValid())
        return std::nullopt;
    // Qt's network stack and the local event loop need the application object.
    if (!QCoreApplication::instance()) {
        qWarning("httpGetBlocking needs a QCoreApplication");
        return std::nullopt;
    }

    QNetworkAccessManager network;
    QEventLoop loop;
    HttpBody result;
    bool finished = false;
    startGet(network, target, effectiveTimeout(timeout), maxBodyBytes,
             [&](std::optional<HttpAnswer> answer) {
                 if (answer)
                     result = std::move(answer->body);
                 finished = true;
                 loop.quit();
             });
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void httpGetAsync(QNetworkAccessManager& network, const QString& url,
                  std::chrono::milliseconds timeout, std::function<void(HttpBody)> done) {
    httpGetAsync(network, url, timeout, kNoBodyLimit, std::move(done));
}

void httpGetAsync(QNetworkAccessManager& network, const QString& url,
                  std::chrono::milliseconds timeout, qint64 maxBodyBytes,
                  std::function<void(HttpBody)> done) {
    getAsync(
        network, url, timeout, maxBodyBytes,
        [done = std::move(done)](std::optional<HttpAnswer> answer) {
            if (done)
                done(answer ? HttpBody(std::move(answer->body)) : std::nullopt);
        },
        false);
}

void httpGetAnswerAsync(QNetworkAccessManager& network, const QString& url,
                        std::chrono::milliseconds timeout, qint64 maxBodyBytes,
                        std::function<void(std::optional<HttpAnswer>)> done) {
    getAsync(network, url, timeout, maxBodyBytes, std::move(done), true);
}

} // namespace platform
