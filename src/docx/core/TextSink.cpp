/*
 * Passes buffered text to the target through hand_over, which records the first failed write for
 * flush, finish and status to heed.
 */
#include "docx/core/TextSink.h"

namespace quarvel::docx {

TextSink::TextSink(SinkTarget& target, size_t flush_threshold)
    : m_target(&target)
    , m_flush_threshold(flush_threshold)
{
    // The spare room lets a piece of up to 4096 bytes cross the threshold before the flush without
    // the string growing.
    m_buffer.reserve(flush_threshold + 4096);
}

void TextSink::flush()
{
    if (m_failed || !m_target || m_buffer.empty())
        return;
    hand_over(m_buffer);
    m_buffer.clear();
}

void TextSink::hand_over(std::string_view bytes)
{
    if (m_failed || bytes.empty())
        return;
    auto result = m_target->write(bytes);
    if (result.is_error()) {
        m_failed = true;
        m_error = std::make_unique<stdx::Report>(result.release_error());
    }
}

stdx::ErrorOr<void> TextSink::status() const
{
    if (m_failed)
        return *m_error;
    return {};
}

stdx::ErrorOr<void> TextSink::finish()
{
    flush();
    return status();
}

}
