#pragma once

#include "docx/core/TextSink.h"

#include <cstddef>
#include <limits>
#include <string>

namespace quarvel::test {

// A sink target that fails ("disk full") at its n-th write, or once more than a number of
// bytes would have reached it; what it took before is in `written`.
class FailingSinkTarget final : public docx::SinkTarget {
public:
    static FailingSinkTarget at_write(size_t index) { return FailingSinkTarget(index, std::numeric_limits<size_t>::max()); }
    static FailingSinkTarget after_bytes(size_t budget) { return FailingSinkTarget(std::numeric_limits<size_t>::max(), budget); }

    stdx::ErrorOr<void> write(std::string_view bytes) override
    {
        if (m_calls++ == m_fail_at || written.size() + bytes.size() > m_budget)
            return stdx::Report("disk full");
        written.append(bytes);
        return {};
    }

    std::string written;

private:
    FailingSinkTarget(size_t fail_at, size_t budget)
        : m_fail_at(fail_at)
        , m_budget(budget)
    {
    }

    size_t m_fail_at;
    size_t m_budget;
    size_t m_calls { 0 };
};

}
