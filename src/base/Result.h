#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vornesk {

// A value, or the sentence that says why there is none. Everything the user
// or a project file can get wrong comes back this way; nothing is thrown.
template <class T> class Result {
public:
    Result(T value) : m_value(std::move(value)) {}

    static Result failure(std::string message) {
        Result result;
        result.m_error = std::move(message);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const { return *m_value; }

    // Empty when ok().
    const std::string& error() const { return m_error; }

private:
    Result() = default;

    std::optional<T> m_value;
    std::string m_error;
};

} // namespace vornesk
