#pragma once

#include <atomic>

namespace upgrader {

// Raised by the window's thread when the user confirms closing; the worker looks at it
// between blocks, entries and steps and starts nothing further once it is up.
class StopFlag {
public:
    void raise() { m_raised.store(true, std::memory_order_release); }
    bool raised() const { return m_raised.load(std::memory_order_acquire); }

private:
    std::atomic_bool m_raised{false};
};

inline bool stopRaised(const StopFlag* stop) {
    return stop != nullptr && stop->raised();
}

} // namespace upgrader
