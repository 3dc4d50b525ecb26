#pragma once

#include <QNetworkAccessManager>
#include <QObject>

namespace core {
struct AppContext;
}

namespace catalog {

// The path of the weekly ranking request on the web service.
inline constexpr const char* kRankRequestPath = "/webapi/webapi.asp?action=Getalex";

// Once per run, on a Sunday, asks the web service to refresh its site rankings; the answer is
// not used. The request never blocks the window: it runs on the event loop with a time-out.
class RankRefresh : public QObject {
    Q_OBJECT
public:
    explicit RankRefresh(const core::AppContext& context, QObject* parent = nullptr);

    // One tick of the main window's timer: on a Sunday (local date), with an even draw from
    // 1 to 10, and only while no request was sent in this run, sends the request.
    void onTick();
    bool requestSent() const { return m_sent; }

signals:
    // The request has ended, answered or not.
    void requestFinished();

private:
    const core::AppContext& m_context;
    QNetworkAccessManager m_network;
    bool m_sent = false;
};

} // namespace catalog
