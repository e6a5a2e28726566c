#pragma once

#include "comparison/ComparedText.h"
#include "cursor/Formatting.h"
#include "docx/core/ElementList.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace quarvel::comparison {

// The cuts, copies and marks a redline makes in the content of a paragraph, each in one pass
// however many places it touches. Offsets count the characters of ComparedText. A run is divided
// by its characters, a hyperlink, insertion or deletion by its children (each part in a copy of
// it); any other element holding text (a content control, a field) is not divided. A zero-width
// element on a cut goes with what follows it, unless it closes something (is_closing_mark).

struct CharacterRange {
    uint64_t from { 0 };
    uint64_t to { 0 };
};

// Divides a child list at ascending offsets: n cuts give n + 1 lists, in order. An element that
// cannot be divided goes whole to the list where it starts.
std::vector<docx::ElementList> cut_list(docx::ElementList list, std::span<uint64_t const> cuts, ComparedText const&);

// Copies of parts of the content of one document, each reading little more than what it
// copies: the first character of each child of a list is counted once, and a series of
// lookups in one long text walks it about once.
class RangeCopier {
public:
    explicit RangeCopier(ComparedText const& text)
        : m_text(text)
    {
    }

    // A copy of the content of a child list from `from` to `to`: whole children where they
    // lie inside, divided runs and containers where they straddle an end, the content of a
    // container that cannot be divided where only part of it lies inside. With `whole`, every
    // zero-width element at the two ends comes along too.
    docx::ElementList copy(std::span<docx::Element const> list, CharacterRange, bool whole);

private:
    std::span<uint64_t const> starts_of(std::span<docx::Element const> list);
    size_t byte_of(docx::Element const& text, std::string_view content, uint64_t character);

    ComparedText const& m_text;
    // By the list's first element: its children's first characters, then the list's length.
    std::unordered_map<docx::Element const*, std::vector<uint64_t>> m_starts;
    // The last character found in a text and its byte.
    void const* m_last_text { nullptr };
    uint64_t m_last_character { 0 };
    size_t m_last_byte { 0 };
};

// Applies the patch to the runs of a list that hold the characters of the ranges (ascending,
// apart), dividing the runs that straddle an end; a zero-width run in a range is patched too.
void patch_ranges(docx::ElementList& list, std::span<CharacterRange const> ranges, cursor::RunFormatPatch const&, ComparedText const&);

}
