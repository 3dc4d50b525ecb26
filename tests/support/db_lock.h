#pragma once

#include <QString>

#include <thread>

namespace testsupport {

// Another connection that holds an exclusive lock on a database file for a while, as a
// second program writing to it would. The constructor returns once the lock is held (or
// could not be taken: held() says which); the lock ends after `holdMs` or at destruction.
class ExclusiveLock {
public:
    ExclusiveLock(const QString& path, int holdMs);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool held() const { return m_held; }
    // Waits until the lock has been released.
    void waitReleased();

private:
    std::thread m_holder;
    bool m_held = false;
};

} // namespace testsupport
