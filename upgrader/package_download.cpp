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

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace upgrader {
namespace {

// Bytes that Qt may hold between the socket and our reads; beyond it Qt stops reading the
// socket, so a disk slower than the network does not pile the package up in memory. Measured
// with reads of a whole block (bench/upgrader_bench, 200 MB): 512 KiB lets Qt's network thread
// read on while a block is written (1.3 x curl); with 128 KiB the two threads waited for each
// other (0.9 x curl); blocks of 512 KiB with 1 MiB here were slower again (0.6 x curl).
constexpr qint64 kReplyBufferBytes = 512 * 1024;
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

QNetworkRequest packageRequest(const QUrl& url) {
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
    return request;
}

bool isProxyError(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ProxyConnectionRefusedError &&
           error <= QNetworkReply::UnknownProxyError;
}

// Bytes the file system of `path` can still take; max when it cannot be told.
quint64 availableBytes(const QString& path) {
    std::error_code error;
    const auto space =
        std::filesystem::space(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    return error ? std::numeric_limits<quint64>::max() : space.available;
}

// One transfer: the reply's blocks go to the file as they come.
class Transfer {
public:
    Transfer(QFile& file, const ProgressCallback& onProgress, const StopFlag* stop,
             const DownloadLimits& limits)
        : m_file(file), m_onProgress(onProgress), m_stop(stop), m_limits(limits) {}

    int httpStatus() const { return m_status; }

    DownloadError run(QNetworkReply& reply, const QElapsedTimer& requestClock) {
        m_requestClock = requestClock;
        QEventLoop loop;
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &loop,
                         [&] { checkAnswer(reply); });
        QObject::connect(&reply, &QNetworkReply::readyRead, &loop, [&] { readBlocks(reply); });
        QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer poll;
        poll.setInterval(kStopPoll);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] { checkStop(reply); });
        if (m_stop != nullptr)
            poll.start();
        // From the request on: a server that does not answer stalls as one that stops sending.
        QTimer stall;
        stall.setInterval(static_cast<int>(m_limits.stallTimeout.count()));
        QObject::connect(&stall, &QTimer::timeout, &loop, [&] { checkStall(reply); });
        stall.start();
        m_loop = &loop;
        if (!reply.isFinished())
            loop.exec();
        m_loop = nullptr;
        poll.stop();
        stall.stop();
        if (failed() && !reply.isFinished())
            reply.abort();
        return finish(reply);
    }

private:
    bool failed() const { return m_error != DownloadError::None || m_stopped; }

    // Ends the transfer: the loop returns and the reply is aborted there, outside the reply's
    // own signals (aborting inside metaDataChanged confuses Qt's reply).
    void fail(QNetworkReply&, DownloadError error) {
        if (failed())
            return;
        m_error = error;
        if (m_loop != nullptr)
            m_loop->quit();
    }

    void checkStop(QNetworkReply&) {
        if (!failed() && stopRaised(m_stop)) {
            m_stopped = true;
            if (m_loop != nullptr)
                m_loop->quit();
        }
    }

    void checkStall(QNetworkReply& reply) {
        if (failed())
            return;
        if (m_done - m_doneAtWindow < kStallBytes) {
            qCWarning(lcUpgrader, "no more than %lld bytes in %lld ms: the server does not answer",
                      static_cast<long long>(m_done - m_doneAtWindow),
                      static_cast<long long>(m_limits.stallTimeout.count()));
            fail(reply, DownloadError::Stalled);
            return;
        }
        m_doneAtWindow = m_done;
    }

    // The headers are in: an error status, a length past the cap or past the free space ends
    // the download before the file is made.
    bool checkAnswer(QNetworkReply& reply) {
        if (failed())
            return false;
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        m_status = status.toInt();
        // A redirect being followed is no answer yet; one that is not followed ends as an
        // error status once the reply finishes.
        if (m_status >= 300 && m_status <= 399 && !reply.isFinished())
            return false;
        if (m_status < 200 || m_status > 299) {
            qCWarning(lcUpgrader, "%s answered HTTP %d", qUtf8Printable(reply.url().toDisplayString()),
                      m_status);
            fail(reply, DownloadError::HttpStatus);
            return false;
        }
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        m_total = length.isValid() ? std::max<qint64>(0, length.toLongLong()) : 0;
        if (m_total > m_limits.maxBytes) {
            qCWarning(lcUpgrader, "the package is announced with %lld bytes, past the cap of %lld",
                      static_cast<long long>(m_total), static_cast<long long>(m_limits.maxBytes));
            fail(reply, DownloadError::TooLarge);
            return false;
        }
        if (m_total > 0 && !roomFor(static_cast<quint64>(m_total))) {
            fail(reply, DownloadError::DiskFull);
            return false;
        }
        return true;
    }

    // Whether `bytes` more still leave the spare room free on the package's disk.
    bool roomFor(quint64 bytes) const {
        const QString where = m_file.isOpen() ? m_file.fileName()
                                              : QFileInfo(m_file.fileName()).absolutePath();
        const quint64 available = availableBytes(where);
        if (available >= bytes && available - bytes >= m_limits.spareBytes)
            return true;
        qCWarning(lcUpgrader, "%llu bytes free, %llu more needed with %llu kept free",
                  static_cast<unsigned long long>(available),
                  static_cast<unsigned long long>(bytes),
                  static_cast<unsigned long long>(m_limits.spareBytes));
        return false;
    }

    // The URL has answered: the package file is made now, as the first block arrives.
    bool openFile(QNetworkReply& reply) {
        if (m_opened)
            return true;
        if (!checkAnswer(reply))
            return false;
        if (!m_file.isOpen() &&
            !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
            qCWarning(lcUpgrader, "cannot create %s: %s", qUtf8Printable(m_file.fileName()),
                      qUtf8Printable(m_file.errorString()));
            fail(reply, DownloadError::LocalFile);
            return false;
        }
        m_clock.start();
        m_opened = true;
        return true;
    }

    void readBlocks(QNetworkReply& reply) {
        if (failed() || !openFile(reply))
            return;
        for (;;) {
            // Every read asks for a whole block, whatever the previous one gave.
            const qint64 got = reply.read(m_block.data(), kReadBlockBytes);
            if (got <= 0)
                return;
            if (m_done + got > m_limits.maxBytes) {
                qCWarning(lcUpgrader, "the body grows past the cap of %lld bytes",
                          static_cast<long long>(m_limits.maxBytes));
                fail(reply, DownloadError::TooLarge);
                return;
            }
            // The free space is looked at every few blocks: a disk that fills up (by us or
            // by anyone) ends the download while the database still has room.
            if (m_done >= m_nextSpaceCheck) {
                m_nextSpaceCheck = m_done + kSpaceCheckBytes;
                if (!roomFor(static_cast<quint64>(kSpaceCheckBytes))) {
                    fail(reply, DownloadError::DiskFull);
                    return;
                }
            }
            if (m_file.write(m_block.data(), got) != got) {
                const int error = errno;
                qCWarning(lcUpgrader, "cannot write %s: %s", qUtf8Printable(m_file.fileName()),
                          qUtf8Printable(m_file.errorString()));
                const bool full = error == ENOSPC || error == EDQUOT || !roomFor(0);
                fail(reply, full ? DownloadError::DiskFull : DownloadError::LocalFile);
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
        if (!checkAnswer(reply)) // a redirect that was not followed ends here too
            return m_error;
        if (error != QNetworkReply::NoError) {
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

    static constexpr qint64 kSpaceCheckBytes = qint64(1) << 20;

    QFile& m_file;
    const ProgressCallback& m_onProgress;
    const StopFlag* m_stop;
    const DownloadLimits& m_limits;
    QEventLoop* m_loop = nullptr;
    std::vector<char> m_block = std::vector<char>(kReadBlockBytes);
    QElapsedTimer m_clock;
    QElapsedTimer m_requestClock;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_doneAtWindow = 0;
    qint64 m_nextSpaceCheck = 0;
    int m_status = 0;
    DownloadError m_error = DownloadError::None;
    bool m_stopped = false;
    bool m_opened = false;
};

} // namespace

DownloadError downloadPackage(const QString& url, const QString& localPath,
                              const ProgressCallback& onProgress, const StopFlag* stop,
                              const DownloadLimits& limits, int* httpStatus) {
    QFile file(localPath);
    const DownloadError result = downloadPackage(url, file, onProgress, stop, limits, httpStatus);
    file.close();
    if (result == DownloadError::None && file.error() != QFileDevice::NoError) {
        qCWarning(lcUpgrader, "cannot close %s: %s", qUtf8Printable(localPath),
                  qUtf8Printable(file.errorString()));
        return DownloadError::LocalFile;
    }
    return result;
}

DownloadError downloadPackage(const QString& url, QFile& file, const ProgressCallback& onProgress,
                              const StopFlag* stop, const DownloadLimits& limits,
                              int* httpStatus) {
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
    QNetworkReply* reply = network.get(packageRequest(target));
    reply->setReadBufferSize(kReplyBufferBytes);
    Transfer transfer(file, onProgress, stop, limits);
    const DownloadError result = transfer.run(*reply, requestClock);
    if (httpStatus != nullptr)
        *httpStatus = transfer.httpStatus();
    delete reply;
    return result;
}

QString downloadErrorMessage(DownloadError error, int httpStatus) {
    switch (error) {
    case DownloadError::Session:
        return QStringLiteral("Internet连接错误!");
    case DownloadError::OpenUrl:
        return QStringLiteral("不能打开该URL!");
    case DownloadError::HttpStatus:
        if (httpStatus == 404 || httpStatus == 410)
            return QStringLiteral("服务器上没有这个升级包（HTTP %1），未安装任何文件！")
                .arg(httpStatus);
        return QStringLiteral("升级服务器的回答不是升级包（HTTP %1），未安装任何文件！")
            .arg(httpStatus);
    case DownloadError::LocalFile:
        return QStringLiteral("不能打开本地的文件!");
    case DownloadError::DiskFull:
        return QStringLiteral("磁盘空间不足，下载已停止，未安装任何文件！");
    case DownloadError::TooLarge:
        return QStringLiteral("升级包超过大小上限，下载已停止，未安装任何文件！");
    case DownloadError::Stalled:
        return QStringLiteral("升级服务器没有响应，下载已停止，未安装任何文件！");
    case DownloadError::Read:
        return QStringLiteral("读文件出错!");
    case DownloadError::None:
    case DownloadError::Stopped:
        break;
    }
    return QString();
}

} // namespace upgrader
