#include "document/LoweredText.h"

#include <algorithm>
#include <climits>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>

namespace quarvel::document {

LoweredText LoweredText::of(std::string_view source)
{
    LoweredText lowered;
    // ICU counts in 32 bits; a longer text is left as it is.
    if (source.size() > INT32_MAX) {
        lowered.m_text = std::string(source);
        return lowered;
    }
    lowered.m_text.reserve(source.size());
    icu::StringByteSink<std::string> sink(&lowered.m_text);
    icu::Edits edits;
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(source.data(), static_cast<int32_t>(source.size())), sink, &edits, status);
    if (U_FAILURE(status)) {
        lowered.m_text = std::string(source);
        return lowered;
    }
    auto changes = edits.getFineChangesIterator();
    while (changes.next(status)) {
        if (changes.oldLength() == changes.newLength())
            continue;
        lowered.m_changes.push_back(Change {
            static_cast<size_t>(changes.destinationIndex()),
            static_cast<size_t>(changes.sourceIndex()),
            static_cast<size_t>(changes.newLength()),
            static_cast<size_t>(changes.oldLength()),
        });
    }
    return lowered;
}

LoweredText::Change const* LoweredText::change_before(size_t offset) const
{
    auto after = std::upper_bound(m_changes.begin(), m_changes.end(), offset, [](size_t value, Change const& change) { return value < change.lowered; });
    return after == m_changes.begin() ? nullptr : &*(after - 1);
}

size_t LoweredText::source_start(size_t offset) const
{
    Change const* change = change_before(offset);
    if (!change)
        return offset;
    if (offset < change->lowered + change->lowered_length)
        return change->source;
    return change->source + change->source_length + (offset - change->lowered - change->lowered_length);
}

size_t LoweredText::source_end(size_t offset) const
{
    Change const* change = change_before(offset);
    if (!change)
        return offset;
    if (offset == change->lowered)
        return change->source;
    if (offset < change->lowered + change->lowered_length)
        return change->source + change->source_length;
    return change->source + change->source_length + (offset - change->lowered - change->lowered_length);
}

}
