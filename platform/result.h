#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// What kind of failure it was: what a caller acts on and the user is told. Only the kinds some
// caller treats differently; everything else is Other, and the reason says more.
enum class FailureKind {
    Other,
    Busy,     // another program holds it for now: trying again later may succeed
    Missing,  // the file, row or site is not there
    Damaged,  // it is there, but what it holds cannot be read as what it should be
    ReadOnly, // it can be read, but writes are refused
    Io,       // the system could not open, read or write it (permissions, device, disk full)
    Declined, // the user said no: nothing was done, and nothing is wrong
};

// Why an operation failed: its kind, and the reason for the log (never shown to the user as it
// stands).
struct Failure {
    FailureKind kind = FailureKind::Other;
    QString reason;
};

inline Failure fail(QString reason) {
    return Failure{FailureKind::Other, std::move(reason)};
}

inline Failure fail(FailureKind kind, QString reason) {
    return Failure{kind, std::move(reason)};
}

// What an operation without a value of its own answers on success.
struct Done {};

// A value or the failure that left none. Converts to bool, so `if (auto r = op())` and
// `a() && b()` read as with a plain truth value, while the failure stays at hand.
// A value that itself tests as true or false (bool, a number, a pointer, an optional) is not
// allowed: `if (r)` would read as the value while it asks whether the operation went through.
template <typename T = Done>
    requires(!std::is_constructible_v<bool, T>)
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_failure(std::move(failure)) {
        if (m_failure.reason.isEmpty())
            m_failure.reason = QStringLiteral("unknown failure");
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const& { return *m_value; }

    // The failure; meaningful only when !ok().
    const Failure& failure() const { return m_failure; }
    FailureKind kind() const { return m_failure.kind; }
    // Empty on success.
    const QString& reason() const { return m_failure.reason; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

using Status = Result<Done>;

inline Status success() {
    return Done{};
}

} // namespace platform
