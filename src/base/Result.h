#pragma once

#include <utility>
#include <variant>

namespace lullwick {

// A value or the failure that took its place. Failures are values here, never
// exceptions, so every caller has to look at which one it got.
template <typename T, typename E>
class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const E& error() const& { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

}  // namespace lullwick
