/*
 * Builds the fixed-size workbench dialog: the web view, the action list below it, the
 * fill-settings group and the probe icon. It wires their buttons to the action rows, the probe
 * session and playback. The page bridge wraps the web view and is shared by the probe session and
 * playback, so the browser has to be built before them. Messages from binding, inserting, saving
 * and playback all land in the single status label at the bottom.
 */
#include "lumarc/workbench/workbench_window.h"

#include "lumarc/core/app_context.h"
#include "lumarc/workbench/action_editing.h"
#include "lumarc/workbench/action_list_view.h"
#include "lumarc/workbench/action_rows.h"
#include "lumarc/workbench/binding_menu.h"
#include "lumarc/workbench/fill_script.h"
#include "lumarc/workbench/fill_script_store.h"
#include "lumarc/workbench/playback.h"
#include "lumarc/workbench/probe_icon.h"
#include "lumarc/workbench/probe_session.h"
#include "lumarc/workbench/workbench_log.h"
#include "platform/page_bridge_engine.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QWebEngineView>

namespace workbench {
namespace {

// Sets the object name only when one is given, fixes the geometry, and returns the widget so that
// it can be stored in the same statement.
template <typename W> W* place(W* widget, const char16_t* name, int x, int y, int w, int h) {
    if (name)
        widget->setObjectName(QString::fromUtf16(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

WorkbenchWindow::WorkbenchWindow(const core::AppContext& context,
                                 std::function<profile::CompanyProfile()> profile, QWidget* parent)
    : QDialog(parent), m_context(context), m_rows(std::make_unique<ActionRows>()),
      m_profile(std::move(profile)) {
    setObjectName(QStringLiteral("半自动注册窗口"));
    setWindowTitle(QStringLiteral("半自动注册网站帐户："));
    setFixedSize(kWidth, kHeight);

    buildBrowser();
    // The bridge needs the view, and the probe and playback need the bridge, so the construction
    // order here is fixed.
    m_bridge = std::make_unique<platform::EnginePageBridge>(m_browser);
    m_probe = std::make_unique<ProbeSession>(*m_bridge);
    // Playback gets the same profile provider and reads the profile at each action.
    m_playback = std::make_unique<Playback>(*m_bridge, *m_rows, m_profile, m_context.randomBelow);

    buildActionList();
    buildFillGroup();
    buildProbe();
    m_status = place(new QLabel(this), u"状态文本_标签", 2, 676, 296, 13);

    connect(m_probe.get(), &ProbeSession::labelChanged, m_kindLabel, &QLabel::setText);
    connect(m_probe.get(), &ProbeSession::boxTextChanged, m_elementBox, &QLineEdit::setText);
    connect(m_playback.get(), &Playback::finished, this, &WorkbenchWindow::onPlayed);
}

WorkbenchWindow::~WorkbenchWindow() {
    // Any run is stopped first, without finished(), so no later step or page answer acts on the
    // window's parts while they are destroyed.
    m_playback->cancel();
}

QString WorkbenchWindow::statusText() const {
    return m_status->text();
}

void WorkbenchWindow::buildBrowser() {
    m_browser = place(new QWebEngineView(this), u"互联网浏览器1", 1, 24, 686, 472);
}

void WorkbenchWindow::buildActionList() {
    m_actionList = place(new ActionListView(*m_rows, this), u"高级表格1", 0, 500, 484, 170);
}

void WorkbenchWindow::buildFillGroup() {
    auto* group = place(new QGroupBox(QStringLiteral("自动填表设置："), this),
                        u"自动填表设置_分组框", 488, 501, 200, 170);
    place(new QLabel(QStringLiteral("探测到："), group), nullptr, 8, 20, 48, 16);
    m_kindLabel = place(new QLabel(group), u"探测到的元素_透明标签", 56, 20, 136, 16);
    m_elementBox = place(new QLineEdit(group), u"元素名称_编辑框", 8, 39, 184, 22);

    auto* bind = place(new QPushButton(QStringLiteral("绑定企业资料"), group), u"绑定企业资料_按钮",
                       6, 64, 80, 24);
    auto* insert =
        place(new QPushButton(QStringLiteral("插入动作"), group), u"插入动作_按钮", 88, 64, 54, 24);
    auto* remove = place(new QPushButton(QStringLiteral("删除动作"), group), u"删除动作_按钮", 143,
                         64, 54, 24);

    place(new QLabel(QStringLiteral("插入延时动作："), group), nullptr, 8, 92, 100, 16);
    place(new QLabel(QStringLiteral("延时："), group), nullptr, 8, 114, 36, 16);
    m_delayBox =
        place(new QLineEdit(QStringLiteral("1"), group), u"延时秒数_编辑框", 44, 111, 28, 22);
    // One character, and the validator accepts only a digit, so a delay is 0 to 9 seconds.
    m_delayBox->setMaxLength(1);
    m_delayBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), m_delayBox));
    place(new QLabel(QStringLiteral("秒"), group), nullptr, 76, 114, 16, 16);
    auto* delay =
        place(new QPushButton(QStringLiteral("延时"), group), u"加延时_按钮", 98, 110, 47, 24);

    auto* save =
        place(new QPushButton(QStringLiteral("保存配置"), group), u"保存配置_按钮", 8, 139, 88, 24);
    auto* play = place(new QPushButton(QStringLiteral("测试动作"), group), u"执行动作_按钮", 98,
                       139, 95, 24);

    m_bindingMenu = new BindingMenu(this);
    connect(bind, &QPushButton::clicked, m_bindingMenu, &BindingMenu::popupAtCursor);
    connect(m_bindingMenu, &BindingMenu::fieldChosen, this, &WorkbenchWindow::onBindField);
    connect(insert, &QPushButton::clicked, this, &WorkbenchWindow::onInsertAction);
    // Removal goes straight to the rows at their cursor, with no status message.
    connect(remove, &QPushButton::clicked, m_rows.get(), &ActionRows::removeAtCursor);
    connect(delay, &QPushButton::clicked, this, &WorkbenchWindow::onInsertDelay);
    connect(save, &QPushButton::clicked, this, &WorkbenchWindow::onSaveScript);
    connect(play, &QPushButton::clicked, this, &WorkbenchWindow::onPlay);
}

void WorkbenchWindow::buildProbe() {
    place(new QLabel(QStringLiteral("鼠标左键按下拖到网页输入框，放开"), this), u"探测提示_标签",
          691, 496, 195, 18);
    m_probeIcon = place(new ProbeIcon(this), u"图片框_拖动图标", 692, 517, 195, 153);
    connect(m_probeIcon, &ProbeIcon::pressed, this, &WorkbenchWindow::onProbePressed);
    connect(m_probeIcon, &ProbeIcon::moved, this, &WorkbenchWindow::onProbeMoved);
    connect(m_probeIcon, &ProbeIcon::released, this, &WorkbenchWindow::onProbeReleased);
}

void WorkbenchWindow::loadFillScript(int siteId) {
    // The qualified name calls the free function rather than this member; the script for siteId
    // replaces every row.
    m_rows->replaceAll(workbench::loadFillScript(m_context.databasePath(), siteId));
}

void WorkbenchWindow::clearProbe() {
    m_probe->clear();
}

void WorkbenchWindow::onProbePressed() {
    m_probe->begin();
    m_probeIcon->showDragging(true);
}

void WorkbenchWindow::onProbeMoved(QPoint globalPos) {
    // Moves only count while the icon shows a drag that started with a press on it.
    if (!m_probeIcon->isDragging())
        return;
    // Widget pixels are CSS pixels scaled by the page's zoom; the device pixel ratio applies
    // to both alike.
    const QPointF viewPoint = m_browser->mapFromGlobal(globalPos);
    // At zoom 1.25, a point 250 widget pixels from the view's left edge becomes CSS x 200.
    m_probe->track(viewPoint / m_browser->zoomFactor());
}

void WorkbenchWindow::onProbeReleased() {
    m_probeIcon->showDragging(false);
    m_probe->end();
}

void WorkbenchWindow::onBindField(const QString& caption) {
    // The binding works from the probed kind and name and the box's current text; the box is
    // rewritten only when the binding reports a change.
    const BoundField bound =
        bindProfileField(m_probe->kind(), m_probe->name(), m_elementBox->text(), caption);
    if (bound.changed)
        m_elementBox->setText(bound.boxText);
    if (!bound.message.isEmpty())
        setStatus(bound.message);
}

void WorkbenchWindow::onInsertAction() {
    // A message and a line can both come back: the status is set first, and the line goes in at
    // the cursor only when it is non-empty.
    const PreparedAction prepared = prepareAction(m_elementBox->text(), m_probe->kind());
    if (!prepared.message.isEmpty())
        setStatus(prepared.message);
    if (!prepared.line.isEmpty())
        m_rows->insertAtCursor(prepared.line);
}

void WorkbenchWindow::onInsertDelay() {
    m_rows->insertAtCursor(formatDelayAction(m_delayBox->text()));
}

void WorkbenchWindow::onSaveScript() {
    const platform::Status saved =
        saveFillScript(m_context.databasePath(), m_siteId, m_rows->lines());
    // The status message is worded from the site id and the outcome of the save.
    setStatus(saveFillScriptMessage(m_siteId, saved));
}

void WorkbenchWindow::onPlay() {
    // One run at a time: a second press while a run waits would interleave two runs' steps.
    if (!m_playback->start())
        setStatus(QStringLiteral("正在执行动作，请稍候！"));
}

void WorkbenchWindow::onPlayed(const QList<ActionResult>& results) {
    setStatus(playbackSummary(results));
}

void WorkbenchWindow::setStatus(const QString& text) {
    m_status->setText(text);
}

} // namespace workbench
