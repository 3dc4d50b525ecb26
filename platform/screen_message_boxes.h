#pragma once

#include "platform/message_box.h"

namespace platform {

// Modal boxes on screen, task-modal and without an owner window.
class ScreenMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                       MessageIcon icon) override;
};

} // namespace platform
