#pragma once

#include <optional>
#include <utility>
#include <variant>

namespace quorvane {

// A value or the reason there is none. Qt code here does not use exceptions, so
// fallible operations (decoding, requests) return this instead.
template <class E>
struct Unexpected
{
    E error;
};

template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error)
{
    return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Expected
{
public:
    Expected(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    template <class G>
    Expected(Unexpected<G> error) : m_data(std::in_place_index<1>, E(std::move(error.error)))
    {
    }

    [[nodiscard]] bool hasValue() const { return m_data.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    const E& error() const { return std::get<1>(m_data); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, E> m_data;
};

template <class E>
class [[nodiscard]] Expected<void, E>
{
public:
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> error) : m_error(E(std::move(error.error)))
    {
    }

    [[nodiscard]] bool hasValue() const { return !m_error.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const E& error() const { return *m_error; }

private:
    std::optional<E> m_error;
};

} // namespace quorvane
