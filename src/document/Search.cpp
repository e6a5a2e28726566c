#include "document/Search.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "document/LoweredText.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cassert>

namespace quarvel::document {

static_assert(sizeof(SearchIndex::Paragraph) == 24);

namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";

// Whether a paragraph end at a piece's edge shows: before a match it keeps the two apart.
enum class EdgeBreaks : uint8_t {
    Dropped,
    KeptAtEnd,
};

std::string characters_text(SearchIndex const& index, size_t from, size_t to, EdgeBreaks edges = EdgeBreaks::Dropped)
{
    std::string text;
    if (from >= to)
        return text;
    size_t begin = index.byte_offsets[from];
    size_t end = to < index.size() ? index.byte_offsets[to] : index.text.size();
    text.reserve(end - begin);
    // A paragraph's or cell's end reads as one blank, so neighbouring texts stay apart.
    bool pending_break = false;
    for (char c : std::string_view(index.text).substr(begin, end - begin)) {
        if (c == '\n') {
            pending_break = !text.empty();
            continue;
        }
        if (pending_break && text.back() != ' ' && c != ' ')
            text.push_back(' ');
        pending_break = false;
        text.push_back(c);
    }
    if (pending_break && edges == EdgeBreaks::KeptAtEnd && text.back() != ' ')
        text.push_back(' ');
    return text;
}

SearchPreview preview_of(SearchIndex const& index, size_t i, size_t e, unsigned context_chars)
{
    size_t const half = context_chars / 2;
    size_t const from = i > half ? i - half : 0;
    size_t const to = std::min(e + half, index.size());
    SearchPreview preview;
    if (from > 0)
        preview.before.append(ellipsis);
    preview.before += characters_text(index, from, i, EdgeBreaks::KeptAtEnd);
    preview.text = characters_text(index, i, e);
    preview.after = characters_text(index, e, to);
    // A match that ends its paragraph stays apart from the next one.
    if (e < index.size() && index.text[index.byte_offsets[e]] == '\n' && !preview.after.empty() && preview.after.front() != ' ')
        preview.after.insert(0, 1, ' ');
    if (to < index.size())
        preview.after.append(ellipsis);
    return preview;
}

// Every non-overlapping occurrence of the needle in the index, left to right.
void find_matches(SearchIndex const& index, std::string_view query, bool match_case, unsigned context_chars, DocumentSearchResults& results)
{
    if (query.empty() || index.size() == 0)
        return;
    std::optional<LoweredText> lowered;
    std::string lowered_query;
    std::string_view haystack = index.text;
    std::string_view needle = query;
    if (!match_case) {
        lowered = LoweredText::of(index.text);
        lowered_query = LoweredText::of(query).text();
        haystack = lowered->text();
        needle = lowered_query;
    }
    if (needle.empty())
        return;
    size_t at = 0;
    while ((at = haystack.find(needle, at)) != std::string_view::npos) {
        size_t const source_start = lowered ? lowered->source_start(at) : at;
        size_t const source_end = lowered ? lowered->source_end(at + needle.size()) : at + needle.size();
        at += needle.size();
        size_t const i = index.character_at(source_start);
        size_t const e = source_end >= index.text.size() ? index.size() : index.character_at(source_end);
        cursor::Cursor start = index.position(i);
        cursor::Cursor end;
        if (e < index.size()) {
            end = index.position(e);
        } else {
            end = index.position(index.size() - 1);
            end.is_after_character = true;
        }
        results.matches.emplace_back(std::move(start), std::move(end));
        results.previews.push_back(preview_of(index, i, e, context_chars));
    }
}

}

cursor::Cursor SearchIndex::position(size_t character) const
{
    auto after = std::upper_bound(paragraphs.begin(), paragraphs.end(), character, [](size_t value, Paragraph const& paragraph) { return value < size_t { paragraph.first }; });
    assert(after != paragraphs.begin());
    auto const& paragraph = *(after - 1);
    cursor::Cursor at;
    at.section_i = paragraph.section_i;
    at.container = stories[paragraph.story];
    at.path.depth = paragraph.depth;
    std::copy_n(path_offsets.begin() + paragraph.path_at, paragraph.depth + 1u, at.path.offsets.begin());
    at.char_i = paragraph.char_i + (character - paragraph.first);
    at.is_after_character = paragraph.is_after_character;
    at.border = paragraph.border;
    return at;
}

size_t SearchIndex::character_at(size_t byte_offset) const
{
    auto after = std::upper_bound(byte_offsets.begin(), byte_offsets.end(), byte_offset);
    return after == byte_offsets.begin() ? 0 : static_cast<size_t>(after - byte_offsets.begin()) - 1;
}

void SearchIndex::add_start(cursor::Cursor const& start, size_t first)
{
    if (stories.empty() || stories.back() != start.container)
        stories.push_back(start.container);
    auto const used = start.path.used();
    paragraphs.push_back(Paragraph {
        .first = static_cast<uint32_t>(first),
        .section_i = static_cast<uint32_t>(start.section_i),
        .char_i = static_cast<uint32_t>(start.char_i),
        .path_at = static_cast<uint32_t>(path_offsets.size()),
        .story = static_cast<uint32_t>(stories.size() - 1),
        .depth = start.path.depth,
        .is_after_character = start.is_after_character,
        .border = start.border,
    });
    path_offsets.insert(path_offsets.end(), used.begin(), used.end());
}

void SearchIndex::add_characters(size_t from, size_t to)
{
    std::string_view const added = std::string_view(text).substr(from, to - from);
    size_t offset = 0;
    while (offset < added.size()) {
        byte_offsets.push_back(static_cast<uint32_t>(from + offset));
        if (static_cast<unsigned char>(added[offset]) < 0x80) {
            ++offset;
            continue;
        }
        // Element texts are valid UTF-8; a stray byte is a character of its own, kept as it is.
        auto decoded = stdx::decode_utf8(added, offset);
        offset += decoded ? decoded->length : 1;
    }
}

void SearchIndex::add_paragraph(cursor::Cursor const& start, size_t from)
{
    add_start(start, size());
    add_characters(from, text.size());
}

void build_search_index(cursor::Story const& story, docx::ElementList const& list, SearchIndex& index)
{
    // The text first, each paragraph's start with its first byte; then the characters, into
    // offsets made room for once.
    size_t const first_added = index.paragraphs.size();
    size_t const text_from = index.text.size();
    cursor::for_each_paragraph(list, story, [&](docx::P const& paragraph, std::optional<cursor::Cursor> const& start) {
        // Deeper than a path can name: not indexed.
        if (!start)
            return;
        size_t const from = index.text.size();
        cursor::append_elements_text(index.text, paragraph.children);
        index.text.push_back('\n');
        index.add_start(*start, from);
    });
    // One offset a character: the bytes that start one.
    size_t const characters = static_cast<size_t>(std::count_if(index.text.begin() + static_cast<std::ptrdiff_t>(text_from), index.text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    size_t const wanted = index.byte_offsets.size() + characters;
    if (wanted > index.byte_offsets.capacity())
        index.byte_offsets.reserve(std::max(wanted, 2 * index.byte_offsets.capacity()));
    for (size_t k = first_added; k < index.paragraphs.size(); ++k) {
        size_t const from = index.paragraphs[k].first;
        size_t const to = k + 1 < index.paragraphs.size() ? index.paragraphs[k + 1].first : index.text.size();
        index.paragraphs[k].first = static_cast<uint32_t>(index.size());
        index.add_characters(from, to);
    }
}

DocumentSearchResults SearchState::search(DocumentHandle const& handle, std::string_view wanted) const
{
    DocumentSearchResults results;
    results.query = std::string(wanted);
    results.document = handle;
    auto record = handle.read();
    results.searched_at = record->stamp();
    if (!record->is_pdf) {
        SearchIndex index;
        build_search_index(cursor::Story::body(), record->docx.document.body.children, index);
        find_matches(index, wanted, match_case, context_chars, results);
        return results;
    }
    // A PDF: each laid-out line on its own; a match never spans two. The pages are read one
    // at a time and let go, so that a search keeps none of them.
    results.searched_text = record->pdf_data.pages_with_text;
    record->canvas.for_each_item([&](cursor::CanvasItem const& item) {
        std::string text;
        for (auto const& glyph : item.glyphs) {
            if (glyph.has_code_point())
                stdx::append_utf8(text, static_cast<char32_t>(glyph.code_point));
        }
        SearchIndex line;
        line.text = std::move(text);
        line.add_paragraph(item.cursor, 0);
        find_matches(line, wanted, match_case, context_chars, results);
    }, cursor::Canvas::ItemGlyphs::TextOnly);
    return results;
}

bool DocumentSearchResults::is_current() const
{
    if (document.is_null())
        return true;
    auto record = document.read();
    return record->stamp() == searched_at && record->pdf_data.pages_with_text == searched_text;
}

bool SearchState::drop_stale_results()
{
    if (!results)
        return false;
    for (auto const& entry : *results) {
        if (!entry.is_current()) {
            results.reset();
            return true;
        }
    }
    return false;
}

// Never an entry searched before the document's last edit.
DocumentSearchResults const* SearchState::entry_for(DocumentHandle const& handle) const
{
    if (!results)
        return nullptr;
    for (auto const& entry : *results) {
        if (entry.document == handle)
            return entry.is_current() ? &entry : nullptr;
    }
    return nullptr;
}

std::optional<cursor::EditTarget> SearchState::select_match(DocumentHandle const& handle)
{
    auto const* entry = entry_for(handle);
    if (!entry || current >= entry->matches.size())
        return std::nullopt;
    auto const& [start, end] = entry->matches[current];
    auto record = handle.write();
    record->selection.primary = start;
    record->selection.secondary = end;
    record->selection.dragging = false;
    record->selection.expanding = false;
    record->selection.active = start != end;
    return cursor::EditTarget::range(start, end);
}

std::optional<cursor::EditTarget> SearchState::next_match(DocumentHandle const& handle)
{
    auto const* entry = entry_for(handle);
    if (!entry || entry->matches.empty())
        return std::nullopt;
    size_t const n = entry->matches.size();
    current = current + 1 < n ? current + 1 : 0;
    return select_match(handle);
}

std::optional<cursor::EditTarget> SearchState::previous_match(DocumentHandle const& handle)
{
    auto const* entry = entry_for(handle);
    if (!entry || entry->matches.empty())
        return std::nullopt;
    size_t const n = entry->matches.size();
    current = current == 0 || current > n ? n - 1 : current - 1;
    return select_match(handle);
}

}
