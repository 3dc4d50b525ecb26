#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace platform {

// The reason an operation failed, for the log; never shown to the user as it stands.
struct Failure {
    QString reason;
};

inline Failure fail(QString reason) {
    return Failure{std::move(reason)};
}

// What an operation without a value of its own answers on success.
struct Done {};

// A value or the reason there is none. Converts to bool, so `if (auto r = op())` and
// `a() && b()` read as with a plain truth value, while the reason stays at hand.
template <typename T = Done> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_reason(std::move(failure.reason)) {
        if (m_reason.isEmpty())
            m_reason = QStringLiteral("unknown failure");
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const& { return *m_value; }

    // Empty on success.
    const QString& reason() const { return m_reason; }

private:
    std::optional<T> m_value;
    QString m_reason;
};

using Status = Result<Done>;

inline Status success() {
    return Done{};
}

} // namespace platform
