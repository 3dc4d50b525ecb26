#pragma once

#include <QTest>

#include <optional>

namespace workbenchtests {

// Waits for the answer of one asynchronous page call: `op` receives the callback.
template <typename T, typename Op> T awaitAnswer(Op op, int timeoutMs = 5000) {
    std::optional<T> result;
    op([&result](T value) { result = std::move(value); });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, timeoutMs))
        qWarning("a page call was not answered");
    return result.value_or(T{});
}

} // namespace workbenchtests
