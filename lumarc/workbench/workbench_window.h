#pragma once

#include "lumarc/profile/profile_store.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;

namespace platform {
class EnginePageBridge;
}
namespace core {
struct AppContext;
}

namespace workbench {

class ActionListView;
class ActionRows;
class BindingMenu;
class Playback;
class ProbeIcon;
class ProbeSession;
struct ActionResult;

// The registration workbench "半自动注册网站帐户：": the browser, the action list, the group
// "自动填表设置：" with the probe, and the status line. Opened modally from the main window.
class WorkbenchWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 895;
    static constexpr int kHeight = 716;

    // `profile` answers the company profile as the profile page holds it at that moment.
    WorkbenchWindow(const core::AppContext& context,
                    std::function<profile::CompanyProfile()> profile, QWidget* parent = nullptr);
    ~WorkbenchWindow() override;

    QWebEngineView* browser() const { return m_browser; }
    ActionRows& actionRows() const { return *m_rows; }
    ProbeSession& probe() const { return *m_probe; }
    Playback& playback() const { return *m_playback; }
    QString statusText() const;

    // The chosen site (-1: none), whose script "保存配置" stores.
    int currentSiteId() const { return m_siteId; }
    void setCurrentSiteId(int siteId) { m_siteId = siteId; }
    // Replaces the action rows with the site's stored script.
    void loadFillScript(int siteId);
    void clearProbe();

private:
    void buildBrowser();
    void buildActionList();
    void buildFillGroup();
    void buildProbe();

    void onProbePressed();
    void onProbeMoved(QPoint globalPos);
    void onProbeReleased();
    void onBindField(const QString& caption);
    void onInsertAction();
    void onInsertDelay();
    void onSaveScript();
    void onPlay();
    void onPlayed(const QList<ActionResult>& results);
    void setStatus(const QString& text);

    const core::AppContext& m_context;
    int m_siteId = -1;

    QWebEngineView* m_browser = nullptr;
    ActionListView* m_actionList = nullptr;
    QLabel* m_kindLabel = nullptr;
    QLineEdit* m_elementBox = nullptr;
    QLineEdit* m_delayBox = nullptr;
    ProbeIcon* m_probeIcon = nullptr;
    BindingMenu* m_bindingMenu = nullptr;
    QLabel* m_status = nullptr;

    // Destroyed in reverse order, before the browser they talk to.
    std::unique_ptr<ActionRows> m_rows;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<ProbeSession> m_probe;
    std::unique_ptr<Playback> m_playback;
    std::function<profile::CompanyProfile()> m_profile;
};

} // namespace workbench
