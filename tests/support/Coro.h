#pragma once

#include <QCoroTask>

#include <optional>
#include <type_traits>

namespace quorvane::testing {

// Runs a task to its end in a nested event loop. QCoro::waitFor wants a default-constructible
// result, which Expected is not, so the result travels through an optional.
template <class T>
T run(QCoro::Task<T>&& task)
{
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(std::move(task));
    } else {
        auto wrap = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(inner); };
        return *QCoro::waitFor(wrap(std::move(task)));
    }
}

} // namespace quorvane::testing
