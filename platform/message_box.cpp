/*
 * Records every message box asked for and answers it from a queue of answers set up in advance.
 */
#include "platform/message_box.h"

namespace platform {

MessageAnswer ScriptedMessageBoxes::show(const QString& text, const QString& caption,
                                         MessageButtons buttons, MessageIcon icon) {
    // Recorded before answering, so texts() also lists boxes answered while the queue was empty.
    m_shown.push_back(MessageRecord{text, caption, buttons, icon});
    if (m_answers.empty()) {
        if (buttons == MessageButtons::SaveDiscardCancel)
            return MessageAnswer::Save;
        const bool question =
            buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
        return question ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    // Queued answers are used in order, one per box, whatever buttons it shows: a queued Save
    // answers even an Ok box.
    const MessageAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList result;
    for (const MessageRecord& record : m_shown)
        result.append(record.text);
    return result;
}

} // namespace platform
