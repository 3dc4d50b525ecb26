#include "upgrader/package_download.h"

#include "upgrader/upgrader_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <array>

namespace upgrader {
namespace {

// Bytes that Qt may hold between the socket and our reads; beyond it Qt stops reading the
// socket, so a disk slower than the network does not pile the package up in memory. Measured
// (bench/upgrader_bench): 128 KiB keeps the network thread's chunks small and the two threads
// in step; 512 KiB ran at half of curl's speed on 20 MB, 4 MiB slower still.
constexpr qint64 kReplyBufferBytes = 128 * 1024;
constexpr std::chrono::milliseconds kStopPoll{20};

constexpr auto kUserAgent =
    "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

QUrl packageUrl(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    // Only the web: a "file:" or "qrc:" address must not turn a local file into the package.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QNetworkRequest packageRequest(const QUrl& url, std::chrono::milliseconds stallTimeout) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Accept-Language", "zh-cn");
    request.setRawHeader("User-Agent", kUserAgent);
    // Qt itself asks for "gzip, deflate" and unpacks such a body, so the file gets the package
    // bytes even from a server that compresses them.
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(stallTimeout.count()));
    return request;
}

bool isProxyError(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ProxyConnectionRefusedError &&
           error <= QNetworkReply::UnknownProxyError;
}

// An error status (404, 500) still delivers its whole page; transport failures do not.
bool isWholeAnswer(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure);
}

// One transfer: the reply's blocks go to the file as they come.
class Transfer {
public:
    Transfer(QFile& file, const ProgressCallback& onProgress, const StopFlag* stop)
        : m_file(file), m_onProgress(onProgress), m_stop(stop) {}

    DownloadError run(QNetworkReply& reply, const QElapsedTimer& requestClock) {
        m_requestClock = requestClock;
        QEventLoop loop;
        QObject::connect(&reply, &QNetworkReply::readyRead, &loop, [&] { readBlocks(reply); });
        QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer poll;
        poll.setInterval(kStopPoll);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] { checkStop(reply); });
        if (m_stop != nullptr)
            poll.start();
        if (!reply.isFinished())
            loop.exec();
        poll.stop();
        return finish(reply);
    }

private:
    void checkStop(QNetworkReply& reply) {
        if (!m_stopped && stopRaised(m_stop)) {
            m_stopped = true;
            reply.abort();
        }
    }

    // The URL has answered: the package file is made now, as the first block arrives.
    bool openFile(const QNetworkReply& reply) {
        if (m_opened)
            return true;
        if (!m_file.isOpen() &&
            !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
            qCWarning(lcUpgrader, "cannot create %s: %s", qUtf8Printable(m_file.fileName()),
                      qUtf8Printable(m_file.errorString()));
            m_error = DownloadError::LocalFile;
            return false;
        }
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        m_total = length.isValid() ? std::max<qint64>(0, length.toLongLong()) : 0;
        m_clock.start();
        m_opened = true;
        return true;
    }

    void readBlocks(QNetworkReply& reply) {
        if (m_error != DownloadError::None || m_stopped)
            return;
        if (!openFile(reply)) {
            reply.abort();
            return;
        }
        for (;;) {
            // Every read asks for a whole block, whatever the previous one gave.
            const qint64 got = reply.read(m_block.data(), kReadBlockBytes);
            if (got <= 0)
                return;
            if (m_file.write(m_block.data(), got) != got) {
                qCWarning(lcUpgrader, "cannot write %s: %s", qUtf8Printable(m_file.fileName()),
                          qUtf8Printable(m_file.errorString()));
                m_error = DownloadError::LocalFile;
                reply.abort();
                return;
            }
            m_done += got;
            if (m_onProgress)
                m_onProgress({m_total, m_done, reportedElapsedMs(m_clock.elapsed())});
            checkStop(reply);
            if (m_stopped)
                return;
        }
    }

    DownloadError finish(QNetworkReply& reply) {
        if (m_stopped)
            return DownloadError::Stopped;
        if (m_error != DownloadError::None)
            return m_error;
        const QNetworkReply::NetworkError error = reply.error();
        const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!answered) {
            qCWarning(lcUpgrader, "no answer from %s: %s",
                      qUtf8Printable(reply.url().toDisplayString()),
                      qUtf8Printable(reply.errorString()));
            return isProxyError(error) ? DownloadError::Session : DownloadError::OpenUrl;
        }
        if (!isWholeAnswer(error)) {
            qCWarning(lcUpgrader, "body broke off after %lld bytes: %s",
                      static_cast<long long>(m_done), qUtf8Printable(reply.errorString()));
            return DownloadError::Read;
        }
        readBlocks(reply); // whatever is still buffered
        if (m_error != DownloadError::None)
            return m_error;
        if (!openFile(reply)) // an empty body still makes its (empty) file
            return m_error;
        if (m_total > 0 && m_done < m_total) {
            qCWarning(lcUpgrader, "body ended after %lld of %lld bytes",
                      static_cast<long long>(m_done), static_cast<long long>(m_total));
            return DownloadError::Read;
        }
        if (m_file.error() != QFileDevice::NoError) {
            qCWarning(lcUpgrader, "cannot write %s: %s", qUtf8Printable(m_file.fileName()),
                      qUtf8Printable(m_file.errorString()));
            return DownloadError::LocalFile;
        }
        // Counted from the request, as curl counts its transfer time.
        qCDebug(lcUpgrader, "downloaded %lld bytes in %lld ms (body %lld ms)",
                static_cast<long long>(m_done), static_cast<long long>(m_requestClock.elapsed()),
                static_cast<long long>(m_clock.elapsed()));
        return DownloadError::None;
    }

    QFile& m_file;
    const ProgressCallback& m_onProgress;
    const StopFlag* m_stop;
    std::array<char, kReadBlockBytes> m_block{};
    QElapsedTimer m_clock;
    QElapsedTimer m_requestClock;
    qint64 m_total = 0;
    qint64 m_done = 0;
    DownloadError m_error = DownloadError::None;
    bool m_stopped = false;
    bool m_opened = false;
};

} // namespace

DownloadError downloadPackage(const QString& url, const QString& localPath,
                              const ProgressCallback& onProgress, const StopFlag* stop,
                              std::chrono::milliseconds stallTimeout) {
    QFile file(localPath);
    const DownloadError result = downloadPackage(url, file, onProgress, stop, stallTimeout);
    file.close();
    if (result == DownloadError::None && file.error() != QFileDevice::NoError) {
        qCWarning(lcUpgrader, "cannot close %s: %s", qUtf8Printable(localPath),
                  qUtf8Printable(file.errorString()));
        return DownloadError::LocalFile;
    }
    return result;
}

DownloadError downloadPackage(const QString& url, QFile& file, const ProgressCallback& onProgress,
                              const StopFlag* stop, std::chrono::milliseconds stallTimeout) {
    if (QCoreApplication::instance() == nullptr) {
        qCWarning(lcUpgrader, "a download needs a QCoreApplication");
        return DownloadError::Session;
    }
    const QUrl target = packageUrl(url);
    if (!target.isValid()) {
        qCWarning(lcUpgrader, "not a web address: %s", qUtf8Printable(url));
        return DownloadError::OpenUrl;
    }
    if (stopRaised(stop))
        return DownloadError::Stopped;

    QElapsedTimer requestClock;
    requestClock.start();
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(packageRequest(target, stallTimeout));
    reply->setReadBufferSize(kReplyBufferBytes);
    Transfer transfer(file, onProgress, stop);
    const DownloadError result = transfer.run(*reply, requestClock);
    delete reply;
    return result;
}

QString downloadErrorMessage(DownloadError error) {
    switch (error) {
    case DownloadError::Session:
        return QStringLiteral("Internet连接错误!");
    case DownloadError::OpenUrl:
        return QStringLiteral("不能打开该URL!");
    case DownloadError::LocalFile:
        return QStringLiteral("不能打开本地的文件!");
    case DownloadError::Read:
        return QStringLiteral("读文件出错!");
    case DownloadError::None:
    case DownloadError::Stopped:
        break;
    }
    return QString();
}

} // namespace upgrader
