/*
 * Carries either a result or a report of failure as a function's return value. Values and reports
 * convert implicitly, so a function can return either directly. Callers test is_error() before
 * reading a side, or use TRY, which passes the report up to the enclosing function's caller and
 * otherwise yields the value.
 */
#pragma once

#include "stdx/Report.h"

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quarvel::stdx {

// A value or the report of why there is none.
template<typename T>
class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }
    ErrorOr(Report error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool is_error() const { return m_storage.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    T& value() &
    {
        // Reading the wrong side is a caller's mistake; where asserts are compiled out, std::get
        // still throws std::bad_variant_access.
        assert(!is_error());
        return std::get<0>(m_storage);
    }
    T const& value() const&
    {
        assert(!is_error());
        return std::get<0>(m_storage);
    }
    T release_value()
    {
        assert(!is_error());
        // Moves the value out but the index stays 0, so is_error() is still false and a second
        // call gets a moved-from value.
        return std::move(std::get<0>(m_storage));
    }
    Report const& error() const
    {
        assert(is_error());
        return std::get<1>(m_storage);
    }
    Report release_error()
    {
        assert(is_error());
        return std::move(std::get<1>(m_storage));
    }

    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() { return value(); }
    T const& operator*() const { return value(); }

private:
    std::variant<T, Report> m_storage;
};

// With no value to hold, success is an empty optional, which is also what default construction
// gives.
template<>
class [[nodiscard]] ErrorOr<void> {
public:
    ErrorOr() = default;
    ErrorOr(Report error)
        : m_error(std::move(error))
    {
    }

    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return !is_error(); }
    Report const& error() const
    {
        assert(is_error());
        return *m_error;
    }
    Report release_error()
    {
        assert(is_error());
        return std::move(*m_error);
    }
    // Does nothing, but lets TRY end in the same call for void results.
    void release_value() { }

private:
    std::optional<Report> m_error;
};

}

// Returns the error of an ErrorOr expression from the enclosing function, else yields its value.
#define TRY(expression)                         \
    __extension__({                             \
        auto _try_result = (expression);        \
        if (_try_result.is_error())             \
            return _try_result.release_error(); \
        _try_result.release_value();            \
    })
