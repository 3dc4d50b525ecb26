/*
 * Runs a second SQLite connection on its own thread that begins an exclusive transaction, reports
 * through a promise whether that worked, keeps the lock for holdMs and then commits. The
 * constructor blocks on the matching future, and waitReleased or the destructor joins the thread.
 */
#include "tests/support/db_lock.h"

#include <sqlite3.h>

#include <chrono>
#include <future>

namespace testsupport {

ExclusiveLock::ExclusiveLock(const QString& path, int holdMs) {
    std::promise<bool> locked;
    std::future<bool> lockHeld = locked.get_future();
    m_holder = std::thread([utf8 = path.toUtf8(), holdMs, &locked] {
        sqlite3* db = nullptr;
        bool ok =
            sqlite3_open_v2(utf8.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        locked.set_value(ok);
        if (ok) {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    // Blocking here keeps `locked` alive until the thread has set it, since the thread refers to
    // it by reference.
    m_held = lockHeld.get();
}

ExclusiveLock::~ExclusiveLock() {
    waitReleased();
}

void ExclusiveLock::waitReleased() {
    if (m_holder.joinable())
        m_holder.join();
}

} // namespace testsupport
