/*
 * Cuts, copies and patches the content of a paragraph by character offsets, with lengths taken
 * from ComparedText. Each walk lays the children of a list end to end, and where an offset falls
 * inside a child it goes on within that child with offsets counted from the child's start.
 * Dividing consumes its list and moves elements into the parts. Copying remembers counts and
 * positions between calls, so the source must not change while a copier is in use. Patching
 * rebuilds its list and leans on the divider for runs that a range covers only in part.
 */
#include "comparison/ContentCuts.h"

#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "stdx/Utf8.h"

#include <algorithm>

namespace quarvel::comparison {

namespace {

// Containers divided by their children where a cut falls inside them.
bool is_divisible(docx::Element const& element)
{
    return element.is(docx::Kind::Hyperlink) || element.is(docx::Kind::Ins) || element.is(docx::Kind::Del);
}

bool is_text(docx::Element const& element)
{
    return cursor::values::text_of(element) != nullptr;
}

// Whether a zero-width element at `at` belongs to the characters [from, to).
bool mark_inside(docx::Element const& element, uint64_t at, CharacterRange range)
{
    // An empty range takes no marks, not even those standing at its one offset.
    if (range.from >= range.to)
        return false;
    if (range.from < at && at < range.to)
        return true;
    bool const closing = is_closing_mark(element);
    // The start takes what opens and the end what closes. With the range [3, 7), a bookmark start
    // at 3 and a bookmark end at 7 are inside; a bookmark end at 3 and a bookmark start at 7 are
    // not.
    return (at == range.from && !closing) || (at == range.to && closing);
}

// The list among those of `cuts` that a zero-width element at `at` goes to.
size_t list_of_mark(std::span<uint64_t const> cuts, docx::Element const& element, uint64_t at)
{
    // The two searches differ only where a cut is exactly at `at`: with the cut 3, a closing mark
    // at 3 goes to list 0 and another element to list 1, the same sides as in mark_inside.
    auto found = is_closing_mark(element) ? std::lower_bound(cuts.begin(), cuts.end(), at) : std::upper_bound(cuts.begin(), cuts.end(), at);
    return static_cast<size_t>(found - cuts.begin());
}

// The list among those of `cuts` where characters from `at` on go.
size_t list_of_start(std::span<uint64_t const> cuts, uint64_t at)
{
    // This is the number of cuts at or before `at`, so a character right on a cut opens the next
    // list: with cuts 4 and 9, offset 3 gives 0, 4 gives 1 and 9 gives 2.
    return static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), at) - cuts.begin());
}

// A copy of a container or text without its content (children, or text): its attributes and
// properties. The content is set aside while the rest is copied.
docx::Element empty_copy(docx::Element& element)
{
    // With the text taken out first, a long string is not duplicated for each piece that keeps
    // only a part of it.
    if (auto* text = cursor::values::text_of(element)) {
        docx::Text held = std::move(*text);
        docx::Element copy = element.clone();
        *text = std::move(held);
        return copy;
    }
    // Anything that is not a text must have a child list here; the callers pass runs, hyperlinks,
    // insertions and deletions.
    docx::ElementList* children = element.children_mut();
    docx::ElementList held = std::move(*children);
    *children = docx::ElementList();
    docx::Element copy = element.clone();
    *children = std::move(held);
    return copy;
}

docx::Element empty_copy_of(docx::Element const& element)
{
    return empty_copy(const_cast<docx::Element&>(element));
}

// Reads only the attributes and properties of the run, so it still serves once the children have
// been moved out, as in patch_ranges.
docx::R empty_run_like(docx::R const& run)
{
    docx::R piece;
    piece.attributes = run.attributes;
    if (auto const* properties = run.rpr())
        piece.set_rpr(cursor::values::clone(*properties));
    return piece;
}

// A text divided at offsets inside it (ascending), in one pass: one piece per stretch.
std::vector<docx::Element> divided_text(docx::Element& text, std::span<uint64_t const> cuts)
{
    std::string_view whole = *cursor::values::text_of(text);
    std::vector<docx::Element> pieces;
    size_t byte = 0;
    size_t piece_start = 0;
    uint64_t character = 0;
    auto piece_until = [&](size_t end) {
        docx::Element piece = empty_copy(text);
        *cursor::values::text_of(piece) = whole.substr(piece_start, end - piece_start);
        pieces.push_back(std::move(piece));
        piece_start = end;
    };
    for (uint64_t cut : cuts) {
        // A character is one byte and the continuation bytes (10xxxxxx) after it. In "aéb" with a
        // cut at 2 the walk passes one byte and then two, and the pieces are "aé" and "b".
        while (character < cut && byte < whole.size()) {
            ++byte;
            while (byte < whole.size() && (static_cast<unsigned char>(whole[byte]) & 0xC0) == 0x80)
                ++byte;
            ++character;
        }
        piece_until(byte);
    }
    piece_until(whole.size());
    return pieces;
}

// Piece k goes to list first + k, so the lists must reach that far. In cut_list they do: the cuts
// inside a child make last - first + 1 pieces, and last is at most the number of cuts.
template<typename Container>
void distribute(std::vector<Container>& lists, size_t first, std::vector<docx::Element> pieces)
{
    for (size_t k = 0; k < pieces.size(); ++k)
        lists[first + k].push_back(std::move(pieces[k]));
}

// Goes down through the kinds that hold content until it meets a run, which is patched as a whole
// and not entered.
void patch_all_runs(docx::Element& element, cursor::RunFormatPatch const& patch)
{
    if (auto* run = element.as<docx::R>()) {
        cursor::apply_format_patch(*run, patch);
        return;
    }
    if (!cursor::holds_content(element.kind()))
        return;
    if (auto* children = element.children_mut()) {
        for (auto& child : *children)
            patch_all_runs(child, patch);
    }
}

}

// The cuts must ascend, since they are searched by halves. A list may come out empty, for instance
// before a cut at 0, but the number of lists is fixed, so callers can match them to the cuts by
// index.
std::vector<docx::ElementList> cut_list(docx::ElementList list, std::span<uint64_t const> cuts, ComparedText const& text)
{
    std::vector<docx::ElementList> lists(cuts.size() + 1);
    uint64_t start = 0;
    for (auto& child : list) {
        uint64_t const length = text.length(child);
        uint64_t const end = start + length;
        if (length == 0) {
            lists[list_of_mark(cuts, child, start)].push_back(std::move(child));
            continue;
        }
        // The cuts from first up to last lie strictly inside the child. With cuts 3, 5 and 9 and a
        // child over [3, 9), first is 1 and last is 2, so only the cut at 5 divides it.
        size_t const first = list_of_start(cuts, start);
        size_t const last = static_cast<size_t>(std::lower_bound(cuts.begin(), cuts.end(), end) - cuts.begin());
        bool const divisible = is_text(child) || (!text.is_unit(child) && (child.is(docx::Kind::R) || is_divisible(child)));
        if (first >= last || !divisible) {
            lists[first].push_back(std::move(child));
            start = end;
            continue;
        }
        std::vector<uint64_t> inside;
        for (size_t k = first; k < last; ++k)
            inside.push_back(cuts[k] - start);
        if (is_text(child)) {
            distribute(lists, first, divided_text(child, inside));
        } else {
            docx::ElementList* children = child.children_mut();
            auto parts = cut_list(std::move(*children), inside, text);
            for (size_t k = 0; k < parts.size(); ++k) {
                // A part can be empty where an element that cannot be divided reaches over a whole
                // stretch; no empty run or hyperlink is made for it.
                if (parts[k].empty())
                    continue;
                docx::Element piece = empty_copy(child);
                *piece.children_mut() = std::move(parts[k]);
                lists[first + k].push_back(std::move(piece));
            }
        }
        start = end;
    }
    return lists;
}

// Children of 3, 0 and 4 characters give 0, 3, 3, 7. The span stays valid while nested copies add
// other lists, because an unordered_map does not move its values when it grows.
std::span<uint64_t const> RangeCopier::starts_of(std::span<docx::Element const> list)
{
    auto& starts = m_starts[list.data()];
    // A counted list has at least its closing entry, so an empty vector means not counted yet.
    if (starts.empty()) {
        starts.reserve(list.size() + 1);
        uint64_t at = 0;
        for (auto const& child : list) {
            starts.push_back(at);
            at += m_text.length(child);
        }
        starts.push_back(at);
    }
    return starts;
}

// Walks on from the last place found, forwards or backwards, or from the beginning where that is
// nearer. After character 100, asking for 40 starts again at 0, since 80 < 100, while 60 walks
// back 40 characters. An offset past the end gives the content's size.
size_t RangeCopier::byte_of(docx::Element const& text, std::string_view content, uint64_t character)
{
    if (m_last_text != text.record() || character * 2 < m_last_character) {
        m_last_text = text.record();
        m_last_character = 0;
        m_last_byte = 0;
    }
    auto is_continuation = [&](size_t byte) { return byte < content.size() && (static_cast<unsigned char>(content[byte]) & 0xC0) == 0x80; };
    while (m_last_character < character && m_last_byte < content.size()) {
        ++m_last_byte;
        while (is_continuation(m_last_byte))
            ++m_last_byte;
        ++m_last_character;
    }
    while (m_last_character > character && m_last_byte > 0) {
        --m_last_byte;
        while (m_last_byte > 0 && is_continuation(m_last_byte))
            --m_last_byte;
        --m_last_character;
    }
    return m_last_byte;
}

docx::ElementList RangeCopier::copy(std::span<docx::Element const> list, CharacterRange range, bool whole)
{
    docx::ElementList out;
    auto const starts = starts_of(list);
    // The first child that ends at or after the range's start; none past its end is looked at.
    size_t index = whole ? 0 : static_cast<size_t>(std::lower_bound(starts.begin() + 1, starts.end(), range.from) - (starts.begin() + 1));
    // Both comparisons include equality so that zero-width elements at the two ends are reached.
    // With starts 0, 3, 3, 7 and a range from 3, the search gives child 0, which is passed over,
    // and then the zero-width child 1 is put to mark_inside.
    for (; index < list.size() && (whole || starts[index] <= range.to); ++index) {
        auto const& child = list[index];
        uint64_t const start = starts[index];
        uint64_t const end = starts[index + 1];
        if (start == end) {
            if (whole || mark_inside(child, start, range))
                out.push_back(child.clone());
        } else if (end <= range.from || start >= range.to) {
        } else if (start >= range.from && end <= range.to) {
            out.push_back(child.clone());
        } else if (m_text.is_unit(child) && !is_text(child)) {
            // A unit is never cut by a token's end; one straddling the start belongs before it.
            if (start >= range.from)
                out.push_back(child.clone());
        } else {
            // For a child over [4, 10) and the range [6, 20), the inner range is [2, 6).
            CharacterRange inner { range.from > start ? range.from - start : 0, std::min(range.to, end) - start };
            if (is_text(child)) {
                std::string_view content = *cursor::values::text_of(child);
                size_t const from = byte_of(child, content, inner.from);
                size_t const to = byte_of(child, content, inner.to);
                docx::Element piece = empty_copy_of(child);
                *cursor::values::text_of(piece) = content.substr(from, to - from);
                out.push_back(std::move(piece));
            } else if (auto const* run = child.as<docx::R>()) {
                docx::R piece = empty_run_like(*run);
                piece.children = copy(run->children, inner, false);
                // Nothing is taken when, say, the only unit of the run begins before the range;
                // the run is then left out.
                if (!piece.children.empty())
                    out.push_back(docx::Element::make<docx::R>(std::move(piece)));
            } else if (is_divisible(child)) {
                docx::Element piece = empty_copy_of(child);
                *piece.children_mut() = copy(*child.children(), inner, false);
                if (!piece.children_mut()->empty())
                    out.push_back(std::move(piece));
            } else if (auto children = child.children(); children && cursor::holds_content(child.kind())) {
                for (auto& inner_child : copy(*children, inner, false))
                    out.push_back(std::move(inner_child));
            }
        }
    }
    return out;
}

// Works into a new list because one run may become several. The ranges must ascend, as first_range
// only moves forward.
void patch_ranges(docx::ElementList& list, std::span<CharacterRange const> ranges, cursor::RunFormatPatch const& patch, ComparedText const& text)
{
    if (ranges.empty())
        return;
    docx::ElementList out;
    out.reserve(list.size());
    uint64_t start = 0;
    size_t first_range = 0;
    for (auto& child : list) {
        uint64_t const length = text.length(child);
        uint64_t const end = start + length;
        // Ranges that end before this child can touch nothing from here on.
        while (first_range < ranges.size() && ranges[first_range].to < start)
            ++first_range;
        if (length == 0) {
            bool inside = false;
            // A range that ends exactly here has not been passed over yet, since a closing mark at
            // its end still belongs to it.
            for (size_t k = first_range; k < ranges.size() && ranges[k].from <= start && !inside; ++k)
                inside = mark_inside(child, start, ranges[k]);
            if (inside)
                patch_all_runs(child, patch);
            out.push_back(std::move(child));
            continue;
        }
        std::vector<CharacterRange> touching;
        for (size_t k = first_range; k < ranges.size() && ranges[k].from < end; ++k) {
            // Kept in the child's own offsets: the range [5, 12) on a child over [8, 20) becomes
            // [0, 4).
            if (ranges[k].to > start)
                touching.push_back({ std::max(ranges[k].from, start) - start, std::min(ranges[k].to, end) - start });
        }
        bool const covered = touching.size() == 1 && touching.front().from == 0 && touching.front().to == length;
        if (touching.empty()) {
            out.push_back(std::move(child));
        } else if (covered || (text.is_unit(child) && !is_text(child))) {
            // A unit that is reached only in part follows its first character, as it does in
            // RangeCopier::copy.
            if (covered || touching.front().from == 0)
                patch_all_runs(child, patch);
            out.push_back(std::move(child));
        } else if (auto* run = child.as<docx::R>()) {
            std::vector<uint64_t> cuts;
            for (auto const& range : touching) {
                // The run's own ends are no cuts, as they would only add empty parts. For a run of
                // 10 characters and the ranges [0, 3) and [5, 7), the cuts are 3, 5 and 7.
                if (range.from > 0)
                    cuts.push_back(range.from);
                if (range.to < length)
                    cuts.push_back(range.to);
            }
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            auto parts = cut_list(std::move(run->children), cuts, text);
            // Position is summed from the real lengths of the parts, because a unit can overrun a
            // cut. With a unit over [2, 6) and the range [4, 8), the parts are [0, 6), [6, 8) and
            // so on; the first starts before the range and stays plain, the second is patched.
            uint64_t at = 0;
            size_t next_range = 0;
            for (auto& part : parts) {
                uint64_t const part_length = text.length(part);
                docx::R piece = empty_run_like(*run);
                piece.children = std::move(part);
                while (next_range < touching.size() && touching[next_range].to <= at)
                    ++next_range;
                if (part_length > 0 && next_range < touching.size() && touching[next_range].from <= at)
                    cursor::apply_format_patch(piece, patch);
                at += part_length;
                if (!piece.children.empty())
                    out.push_back(docx::Element::make<docx::R>(std::move(piece)));
            }
        } else {
            // Other containers stay whole, and only the runs inside them are divided; the touching
            // ranges already count from this child's start.
            if (auto* children = child.children_mut(); children && cursor::holds_content(child.kind()))
                patch_ranges(*children, touching, patch, text);
            out.push_back(std::move(child));
        }
        start = end;
    }
    list = std::move(out);
}

}
