/*
 * Links each report to its cause through an owning pointer, so that copying clones the whole chain
 * and wrapping moves the old report under a new one.
 */
#include "stdx/Report.h"

namespace quarvel::stdx {

Report::Report(std::string message, SourceLocation location)
    : m_message(std::move(message))
    , m_location(location)
{
}

Report::Report(std::string message, Report cause, SourceLocation location)
    : m_message(std::move(message))
    , m_cause(std::make_unique<Report>(std::move(cause)))
    , m_location(location)
{
}

Report::Report(Report const& other)
    : m_message(other.m_message)
    , m_cause(other.m_cause ? std::make_unique<Report>(*other.m_cause) : nullptr)
    , m_location(other.m_location)
{
}

Report& Report::operator=(Report const& other)
{
    // The copy is complete before anything here changes, so a failed allocation leaves this report
    // as it was.
    if (this != &other)
        *this = Report(other);
    return *this;
}

Report::~Report()
{
    // Unlink the chain iteratively so a long chain cannot exhaust the stack.
    auto next = std::move(m_cause);
    // Each cause is detached before its owner is destroyed, so no nested destructor finds a chain
    // to follow.
    while (next)
        next = std::move(next->m_cause);
}

Report Report::context(std::string message, SourceLocation location) &&
{
    return Report(std::move(message), std::move(*this), location);
}

std::string Report::chain() const
{
    std::string out = m_message;
    for (Report const* r = m_cause.get(); r; r = r->m_cause.get()) {
        out += ": ";
        out += r->m_message;
    }
    return out;
}

}
