#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quarvel::stdx {

// Where a report was made (SourceLocation is missing from clang with libstdc++ 12).
struct SourceLocation {
    char const* file { "" };
    unsigned line { 0 };
    char const* function { "" };

    static constexpr SourceLocation current(char const* file = __builtin_FILE(), unsigned line = __builtin_LINE(), char const* function = __builtin_FUNCTION())
    {
        return SourceLocation { file, line, function };
    }
};

// An error report: a message, the report it was caused by, and where it was made.
class Report {
public:
    explicit Report(std::string message, SourceLocation location = SourceLocation::current());
    Report(std::string message, Report cause, SourceLocation location = SourceLocation::current());

    Report(Report const& other);
    Report& operator=(Report const& other);
    Report(Report&&) noexcept = default;
    Report& operator=(Report&&) noexcept = default;
    ~Report();

    std::string const& message() const { return m_message; }
    Report const* cause() const { return m_cause.get(); }
    SourceLocation const& location() const { return m_location; }

    // Wraps this report as the cause of a new one.
    Report context(std::string message, SourceLocation location = SourceLocation::current()) &&;

    // "message: cause: cause's cause".
    std::string chain() const;

private:
    std::string m_message;
    std::unique_ptr<Report> m_cause;
    SourceLocation m_location;
};

}
