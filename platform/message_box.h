#pragma once

#include <QString>
#include <QStringList>

#include <deque>

namespace platform {

// SaveDiscardCancel: "保存", "不保存", "取消", asked before unsaved work is left.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageIcon { None, Information, Warning, Question };
enum class MessageAnswer { Ok, Yes, No, Cancel, Save, Discard };

struct MessageRecord {
    QString text;
    QString caption;
    MessageButtons buttons;
    MessageIcon icon;
};

// Every message box of the program goes through this seam, so tests can answer it.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer show(const QString& text,
                               const QString& caption = QStringLiteral("信息："),
                               MessageButtons buttons = MessageButtons::Ok,
                               MessageIcon icon = MessageIcon::None) = 0;
};

// Records every message and answers from a queue (when empty: Ok, Yes for a yes/no question,
// Save when asked to save).
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                       MessageIcon icon) override;

    void queueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    const std::deque<MessageRecord>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    std::deque<MessageAnswer> m_answers;
    std::deque<MessageRecord> m_shown;
};

} // namespace platform
