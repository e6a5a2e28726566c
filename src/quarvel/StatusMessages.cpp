#include "quarvel/StatusMessages.h"

#include <algorithm>

namespace quarvel::app {

void StatusMessages::notify(std::string text)
{
    notice = std::move(text);
    errors_seen = errors.size();
    ++m_notices_posted;
}

std::span<std::string const> StatusMessages::unseen_errors() const
{
    return std::span<std::string const>(errors).subspan(std::min(errors_seen, errors.size()));
}

std::string StatusMessages::shown() const
{
    if (errors.size() > errors_seen)
        return errors.back();
    return notice.value_or(std::string());
}

void StatusMessages::begin_frame(bool user_acted)
{
    // A library of a million broken entries posts a failure each.
    if (errors.size() > kept_errors) {
        size_t const dropped = errors.size() - kept_errors / 2;
        errors.erase(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(dropped));
        errors_seen -= std::min(errors_seen, dropped);
        m_errors_dropped += dropped;
    }
    m_at_start = { user_acted, errors.size(), m_notices_posted };
}

void StatusMessages::action_succeeded()
{
    errors_seen = errors.size();
    notice.reset();
}

void StatusMessages::settle()
{
    if (!m_at_start.user_acted || errors.size() != m_at_start.errors || m_notices_posted != m_at_start.notices)
        return;
    errors_seen = errors.size();
    notice.reset();
}

}
