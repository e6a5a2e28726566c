#pragma once

#include "stdx/ErrorOr.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel::docx {

// Where a sink's buffered text finally goes (a ZIP entry, a file).
class SinkTarget {
public:
    virtual ~SinkTarget() = default;
    virtual stdx::ErrorOr<void> write(std::string_view bytes) = 0;
};

// The one sink every element writer appends to. Text is buffered and handed to the target
// in large pieces; without a target the buffer is the result. The first failure sticks:
// nothing more reaches the target and every later status is that failure.
class TextSink {
public:
    TextSink() = default;
    explicit TextSink(SinkTarget& target, size_t flush_threshold = 1 << 16);

    void append(std::string_view text)
    {
        if (m_failed)
            return;
        // A piece past the threshold goes to the target as it is, not through the buffer.
        if (m_target && text.size() >= m_flush_threshold) {
            flush();
            hand_over(text);
            return;
        }
        m_buffer.append(text);
        if (m_target && m_buffer.size() >= m_flush_threshold)
            flush();
    }
    void append(char c)
    {
        if (m_failed)
            return;
        m_buffer.push_back(c);
        if (m_target && m_buffer.size() >= m_flush_threshold)
            flush();
    }
    template<typename Integer>
    void append_number(Integer value)
    {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }

    bool failed() const { return m_failed; }
    stdx::ErrorOr<void> status() const;

    // Hands everything buffered to the target; the status afterwards.
    stdx::ErrorOr<void> finish();

    // The text written so far (without a target: all of it).
    std::string const& buffer() const { return m_buffer; }
    std::string take_buffer() { return std::move(m_buffer); }
    // Empties the buffer, keeping its room for the next text.
    void clear_buffer() { m_buffer.clear(); }

private:
    void flush();
    void hand_over(std::string_view bytes);

    SinkTarget* m_target { nullptr };
    size_t m_flush_threshold { 1 << 16 };
    std::string m_buffer;
    bool m_failed { false };
    std::unique_ptr<stdx::Report> m_error;
};

}
