#pragma once

#include "dms/Records.h"
#include "stdx/Report.h"

#include <string>
#include <utility>
#include <variant>

namespace quarvel::dms {

// The failure of a request to the document-management service. Its texts never hold a
// secret: the client's errors do not quote header values or form bodies.
struct DmsError {
    // Building or sending the request failed, a limit ran out, or a body did not read as the
    // record its status calls for.
    struct Network {
        stdx::Report error;
    };
    // A status other than success, 401 and 404.
    struct Status {
        long code { 0 };
        std::string reason;
    };
    std::variant<Network, Unauthorized, NotFound, Status> kind;

    static DmsError network(stdx::Report error) { return DmsError { Network { std::move(error) } }; }

    bool is_network() const { return std::holds_alternative<Network>(kind); }
    std::string message() const;
};

// A value, or the service's failure.
template<typename T>
class [[nodiscard]] DmsOr {
public:
    DmsOr(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }
    DmsOr(DmsError error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool is_error() const { return m_storage.index() == 1; }
    T& value() { return std::get<0>(m_storage); }
    T const& value() const { return std::get<0>(m_storage); }
    T release_value() { return std::move(std::get<0>(m_storage)); }
    DmsError const& error() const { return std::get<1>(m_storage); }
    DmsError release_error() { return std::move(std::get<1>(m_storage)); }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

private:
    std::variant<T, DmsError> m_storage;
};

// The standard reason phrase of an HTTP status ("" for codes without one).
std::string_view reason_phrase(long status);

}
