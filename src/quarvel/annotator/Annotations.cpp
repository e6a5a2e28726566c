#include "quarvel/annotator/Annotations.h"

#include "rendering/shaping/ShapingThreads.h"
#include "stdx/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <utility>

namespace quarvel::annotator {

namespace {

// Stands between paragraphs in the text the matcher reads: no byte of UTF-8, so no term
// matches across it.
constexpr char paragraph_separator = '\xFF';

bool is_letter(uint32_t code_point)
{
    if (code_point < 0x80)
        return (code_point | 0x20) >= 'a' && (code_point | 0x20) <= 'z';
    return u_isUAlphabetic(static_cast<UChar32>(code_point));
}

// The glyphs of the canvas's items in order, as the matcher's text: the characters of text
// and generated text (kinds 0 and 1) in UTF-8, a separator at each paragraph's end, and for
// each byte of the text the number of the glyph it belongs to (the number of glyphs at the
// end). Made for one build and sized from the canvas's glyph count: a long document's text
// is tens of megabytes, which are not kept between builds.
struct GlyphText {
    // Per glyph: its character (kinds 0 to 2) or `no_character`, with `paragraph_start` set on
    // the first glyph of each paragraph's first line, whose glyph before is no neighbour.
    static constexpr uint32_t no_character = 0x00FF'FFFF;
    static constexpr uint32_t paragraph_start = 0x8000'0000;
    std::vector<uint32_t> glyphs;
    std::string text;
    std::vector<uint32_t> glyph_at;
};

// A glyph's character, or `GlyphText::no_character`.
uint32_t glyph_character(rendering::LayoutGlyph const& glyph)
{
    return glyph.has_code_point() && glyph.code_point < GlyphText::no_character ? glyph.code_point : GlyphText::no_character;
}

bool in_text(rendering::LayoutGlyph const& glyph)
{
    return glyph.kind <= 1;
}

// A character's UTF-8 bytes written at `out`, as `stdx::append_utf8` appends them (a surrogate
// or a number past U+10FFFF as U+FFFD); how many, at most four.
size_t utf8_bytes(uint32_t code_point, char* out)
{
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
        code_point = 0xFFFD;
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

void append_character_bytes(std::string& text, uint32_t code_point)
{
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
        return;
    }
    char bytes[4];
    text.append(bytes, utf8_bytes(code_point, bytes));
}

void build_glyph_text(cursor::Canvas const& canvas, GlyphText& result)
{
    size_t const glyphs = canvas.glyphs_before(canvas.item_count());
    result.glyphs.reserve(glyphs);
    // Nearly every glyph is one byte of text, and a paragraph's end one more.
    result.text.reserve(glyphs + glyphs / 8 + 4096);
    result.glyph_at.reserve(glyphs + glyphs / 8 + 4096);
    // Pages are walked one at a time: the paragraph is kept, not the item.
    std::optional<cursor::Cursor> paragraph;
    canvas.for_each_item([&](cursor::CanvasItem const& item) {
        // A line of another paragraph (a header between two pages of one, say) never joins
        // the one before.
        bool const new_paragraph = !paragraph || !paragraph->same_paragraph(item.cursor);
        if (new_paragraph && !result.text.empty() && result.text.back() != paragraph_separator) {
            result.glyph_at.push_back(static_cast<uint32_t>(result.glyphs.size()));
            result.text += paragraph_separator;
        }
        paragraph = item.cursor;
        // The line's codes, bytes and byte owners are written in place, past room for four
        // bytes a glyph, and the room not taken given back.
        size_t const count = item.glyphs.size();
        size_t const first_number = result.glyphs.size();
        size_t const text_from = result.text.size();
        size_t const at_from = result.glyph_at.size();
        result.glyphs.resize(first_number + count);
        result.text.resize(text_from + 4 * count);
        result.glyph_at.resize(at_from + 4 * count);
        uint32_t* codes = result.glyphs.data() + first_number;
        char* const text_start = result.text.data();
        char* text = text_start + text_from;
        uint32_t* const at_start = result.glyph_at.data();
        uint32_t* at = at_start + at_from;
        uint32_t first = new_paragraph ? GlyphText::paragraph_start : 0;
        for (size_t g = 0; g < count; ++g) {
            auto const& glyph = item.glyphs[g];
            auto const number = static_cast<uint32_t>(first_number + g);
            codes[g] = glyph_character(glyph) | std::exchange(first, 0);
            if (in_text(glyph)) {
                size_t const length = utf8_bytes(glyph.code_point, text);
                text += length;
                for (size_t b = 0; b < length; ++b)
                    *at++ = number;
            } else if (glyph.kind == 3) {
                *at++ = number;
                *text++ = paragraph_separator;
            }
        }
        result.text.resize(static_cast<size_t>(text - text_start));
        result.glyph_at.resize(static_cast<size_t>(at - at_start));
    }, cursor::Canvas::ItemGlyphs::TextOnly);
    result.glyph_at.push_back(static_cast<uint32_t>(result.glyphs.size()));
}


// The page-by-page pass: each page's glyphs are read as the whole pass reads them, numbered
// from the page's first. A paragraph that starts on the page after its first item is a break;
// the text between the first and the last break is the page's own (no term runs across a
// paragraph's end), matched once and kept; the text before the first and after the last is
// matched at each pass with what the neighbouring pages give it.
constexpr uint32_t in_text_flag = 0x4000'0000;

// The text across page breaks is matched in windows of this many bytes.
constexpr size_t open_window_bytes = size_t(1) << 20;

uint32_t code_character(uint32_t code)
{
    return code & GlyphText::no_character;
}

// The glyphs of one page as `build_glyph_text` reads them, and the page's own text.
struct PageText {
    std::vector<uint32_t> codes;
    std::string text;
    std::vector<uint32_t> glyph_at;
    std::vector<stdx::MultiPatternMatcher::Match> matches;
};

// Whether a use passes the word-bound checks, from what one page knows: yes, no, or not known
// (a glyph it looks at is on another page, or is the page's first, whose paragraph start the
// page before decides).
enum class Bound : uint8_t {
    Passes,
    Fails,
    Unknown,
};

bool code_is_letter(uint32_t code)
{
    uint32_t const c = code_character(code);
    return c != GlyphText::no_character && is_letter(c);
}

Bound page_start_bound(std::vector<uint32_t> const& codes, size_t first)
{
    if (first == 0)
        return Bound::Unknown;
    if (codes[first] & GlyphText::paragraph_start)
        return Bound::Passes;
    return code_is_letter(codes[first - 1]) ? Bound::Fails : Bound::Passes;
}

Bound page_end_bound(std::vector<uint32_t> const& codes, size_t end)
{
    auto joined = [&](size_t n) { return !(codes[n] & GlyphText::paragraph_start) && code_is_letter(codes[n]); };
    if (end >= codes.size())
        return Bound::Unknown;
    if (!joined(end))
        return Bound::Passes;
    if (code_character(codes[end]) != U's')
        return Bound::Fails;
    if (end + 1 >= codes.size())
        return Bound::Unknown;
    return joined(end + 1) ? Bound::Fails : Bound::Passes;
}

std::shared_ptr<document::TermPage const> read_page(cursor::Canvas const& canvas, size_t p, stdx::MultiPatternMatcher const& matcher, PageText& scratch)
{
    auto page = std::make_shared<document::TermPage>();
    page->items_id = canvas.page_items_id(p);
    auto& codes = scratch.codes;
    auto& text = scratch.text;
    auto& glyph_at = scratch.glyph_at;
    codes.clear();
    text.clear();
    glyph_at.clear();
    auto add_break = [&](size_t at, bool always) {
        if (!page->first_break)
            page->first_break = at;
        page->last_break = at;
        if (always || (!text.empty() && text.back() != paragraph_separator)) {
            glyph_at.push_back(static_cast<uint32_t>(at));
            text += paragraph_separator;
        }
    };
    std::optional<cursor::Cursor> previous;
    canvas.for_each_item_of_page(p, [&](cursor::CanvasItem const& item) {
        bool const new_paragraph = previous && !previous->same_paragraph(item.cursor);
        if (!previous) {
            page->first_item = item.cursor;
            page->first_item_has_glyphs = !item.glyphs.empty();
        }
        if (new_paragraph)
            add_break(codes.size(), false);
        previous = item.cursor;
        uint32_t first = new_paragraph ? GlyphText::paragraph_start : 0;
        for (auto const& glyph : item.glyphs) {
            auto const number = static_cast<uint32_t>(codes.size());
            uint32_t const character = glyph_character(glyph);
            codes.push_back(character | (in_text(glyph) ? in_text_flag : 0) | std::exchange(first, 0));
            if (in_text(glyph)) {
                size_t const from = text.size();
                append_character_bytes(text, glyph.code_point);
                glyph_at.insert(glyph_at.end(), text.size() - from, number);
            } else if (glyph.kind == 3) {
                add_break(number, true);
            }
        }
    }, cursor::Canvas::ItemGlyphs::TextOnly);
    page->last_item = previous;
    page->glyphs = codes.size();
    glyph_at.push_back(static_cast<uint32_t>(codes.size()));
    if (!page->first_break) {
        page->head = codes;
        return page;
    }
    size_t const first_break = *page->first_break;
    size_t const last_break = page->last_break;
    page->head.assign(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), first_break + 2)));
    page->tail.assign(codes.begin() + static_cast<std::ptrdiff_t>(last_break > 0 ? last_break - 1 : 0), codes.end());
    matcher.find_all(text, scratch.matches);
    for (auto const& match : scratch.matches) {
        if (match.pattern >= matcher.pattern_count() || match.start >= match.end || match.end >= glyph_at.size())
            continue;
        size_t const first = glyph_at[match.start];
        size_t const end = glyph_at[match.end];
        // The text before the first break and after the last is matched with the neighbours'.
        if (first >= end || first < first_break || first >= last_break)
            continue;
        Bound const at_start = page_start_bound(codes, first);
        Bound const at_end = page_end_bound(codes, end);
        if (at_start == Bound::Fails || at_end == Bound::Fails)
            continue;
        page->uses.push_back(document::TermPage::Use {
            .start = first,
            .end = end,
            .pattern = match.pattern,
            .check_start = at_start == Bound::Unknown,
            .check_end = at_end == Bound::Unknown,
        });
    }
    return page;
}

// The glyphs of every page by global number, from what the pages kept: the glyphs around each
// page's breaks and at its ends, which are all that a check across pages looks at.
class PageGlyphs {
public:
    PageGlyphs(std::span<std::shared_ptr<document::TermPage const> const> pages, std::vector<size_t> const& first_glyph, std::vector<bool> const& starts_paragraph)
        : m_pages(pages)
        , m_first_glyph(first_glyph)
        , m_starts_paragraph(starts_paragraph)
    {
    }

    size_t count() const { return m_first_glyph.back(); }
    // The glyph's code (its paragraph start as the whole pass reads it).
    uint32_t code(size_t number) const
    {
        size_t const p = page_of(number);
        return code_on(p, number - m_first_glyph[p]);
    }
    // Gives `visit(number, code)` the glyphs from `from` on, up to `end` or until it answers
    // false; the glyph it stopped at (or `end`).
    template<typename Visit>
    size_t walk(size_t from, size_t end, Visit&& visit) const
    {
        if (from >= end)
            return end;
        size_t p = page_of(from);
        for (size_t number = from; number < end; ++number) {
            while (m_first_glyph[p + 1] <= number)
                ++p;
            if (!visit(number, code_on(p, number - m_first_glyph[p])))
                return number;
        }
        return end;
    }

private:
    // The last page that starts at or before the glyph (pages without glyphs are skipped).
    size_t page_of(size_t number) const
    {
        auto const after = std::upper_bound(m_first_glyph.begin(), m_first_glyph.end() - 1, number);
        return static_cast<size_t>(after - m_first_glyph.begin()) - 1;
    }
    uint32_t code_on(size_t p, size_t local) const
    {
        auto const& page = *m_pages[p];
        uint32_t code = GlyphText::no_character;
        if (local < page.head.size())
            code = page.head[local];
        else if (page.glyphs - local <= page.tail.size())
            code = page.tail[page.tail.size() - (page.glyphs - local)];
        else
            assert(false && "a glyph no check across pages looks at");
        if (local == 0 && page.first_item_has_glyphs)
            code = (code & ~GlyphText::paragraph_start) | (m_starts_paragraph[p] ? GlyphText::paragraph_start : 0);
        return code;
    }

    std::span<std::shared_ptr<document::TermPage const> const> m_pages;
    std::vector<size_t> const& m_first_glyph;
    std::vector<bool> const& m_starts_paragraph;
};

// The word-bound checks of `within_word_bounds` over glyphs given by number.
template<typename Code>
bool passes_start(Code const& code, size_t first)
{
    return first == 0 || (code(first) & GlyphText::paragraph_start) || !code_is_letter(code(first - 1));
}

template<typename Code>
bool passes_end(Code const& code, size_t count, size_t end)
{
    auto joined = [&](size_t n) { return n < count && !(code(n) & GlyphText::paragraph_start) && code_is_letter(code(n)); };
    if (!joined(end))
        return true;
    if (code_character(code(end)) != U's')
        return false;
    // A plural: "s" and then no letter.
    return !joined(end + 1);
}

bool within_word_bounds(GlyphText const& text, size_t first, size_t end)
{
    auto code = [&](size_t n) { return text.glyphs[n]; };
    return passes_start(code, first) && passes_end(code, text.glyphs.size(), end);
}

// The link of a term's uses: to its definition in this document when it has one, else to its
// first elsewhere; nothing when the term has none.
std::shared_ptr<document::TermLink const> link_for(document::DefinedTerms const& terms, document::DocumentHandle const& self, uint32_t pattern)
{
    auto const definitions = terms.occurrences(pattern);
    if (definitions.empty())
        return nullptr;
    auto const* chosen = &definitions.front();
    for (auto const& definition : definitions) {
        if (definition.document == self) {
            chosen = &definition;
            break;
        }
    }
    return std::make_shared<document::TermLink const>(document::TermLink {
        .other_document = !(chosen->document == self),
        .definition_document = chosen->document.weak(),
        .definition = chosen->term.position,
        .term = chosen->term.text,
    });
}

// The links of one pass, made once a term (and taken from the pass before with the same
// matcher), so that a use costs its glyph range and a shared link.
class Links {
public:
    Links(document::DefinedTerms const& terms, document::DocumentHandle const& self, std::vector<std::shared_ptr<document::TermLink const>> kept)
        : m_terms(terms)
        , m_self(self)
        , m_links(std::move(kept))
    {
        m_links.resize(terms.matcher() ? terms.matcher()->pattern_count() : 0);
        m_looked.assign(m_links.size(), false);
    }

    // A use found, linked to its definition; nothing when the term has none.
    std::optional<document::Annotation> annotation(uint32_t pattern, size_t first, size_t end)
    {
        if (pattern >= m_links.size())
            return std::nullopt;
        if (!m_links[pattern] && !m_looked[pattern]) {
            m_links[pattern] = link_for(m_terms, m_self, pattern);
            m_looked[pattern] = true;
        }
        if (!m_links[pattern])
            return std::nullopt;
        return document::Annotation { m_links[pattern], first, end };
    }

    std::vector<std::shared_ptr<document::TermLink const>> take() && { return std::move(m_links); }

private:
    document::DefinedTerms const& m_terms;
    document::DocumentHandle const& m_self;
    std::vector<std::shared_ptr<document::TermLink const>> m_links;
    std::vector<bool> m_looked;
};

}

bool update_defined_terms(document::DefinedTerms& terms, std::span<document::DocumentHandle const> open, document::DefinedTerms::Arriving const& arriving)
{
    terms.scan_open(open, arriving);
    if (!terms.changed())
        return false;
    // A failed build leaves no matcher: no uses are found until the terms change again.
    (void)terms.build_matcher();
    for (auto const& handle : open)
        handle.write()->annotations.reset();
    return true;
}

std::vector<document::Annotation> build_annotations(document::DefinedTerms const& terms, document::DocumentHandle const& self, document::OpenDocument const& record)
{
    std::vector<document::Annotation> annotations;
    auto const* matcher = terms.matcher();
    if (!matcher || matcher->pattern_count() == 0 || !record.canvas.is_built())
        return annotations;
    GlyphText text;
    std::vector<stdx::MultiPatternMatcher::Match> matches;
    build_glyph_text(record.canvas, text);
    matcher->find_all(text.text, matches);
    // Nearly every match is a use: one block of their number, not the doublings before it.
    annotations.reserve(matches.size());
    Links links(terms, self, {});
    for (auto const& match : matches) {
        if (match.pattern >= matcher->pattern_count() || match.start >= match.end || match.end >= text.glyph_at.size())
            continue;
        size_t const first = text.glyph_at[match.start];
        size_t const end = text.glyph_at[match.end];
        if (first >= end || !within_word_bounds(text, first, end))
            continue;
        if (auto annotation = links.annotation(match.pattern, first, end))
            annotations.push_back(std::move(*annotation));
    }
    return annotations;
}

std::vector<document::Annotation> build_annotations(document::DefinedTerms const& terms, document::DocumentHandle const& self, document::OpenDocument const& record, document::TermPages const* known, document::TermPages& pages)
{
    std::vector<document::Annotation> annotations;
    pages = {};
    auto const* matcher = terms.matcher();
    // No term to find: the pages' text is not read (a long document's is tens of megabytes).
    if (!matcher || matcher->pattern_count() == 0 || !record.canvas.is_built())
        return annotations;
    auto const& canvas = record.canvas;
    size_t const count = canvas.counted_pages();
    pages.matcher_generation = terms.matcher_generation();
    pages.pages.resize(count);
    // The pages read before whose items are the same.
    std::vector<size_t> missing;
    {
        std::unordered_map<uint64_t, std::shared_ptr<document::TermPage const> const*> kept;
        if (known && known->matcher_generation == terms.matcher_generation()) {
            kept.reserve(known->pages.size());
            for (auto const& page : known->pages)
                kept.emplace(page->items_id, &page);
        }
        for (size_t p = 0; p < count; ++p) {
            auto const found = kept.find(canvas.page_items_id(p));
            if (found != kept.end())
                pages.pages[p] = *found->second;
            else
                missing.push_back(p);
        }
    }
    // Each page's items are built for the read alone, from its text without its glyphs' places
    // (no line is laid out again), and let go: the threads hold one page each.
    size_t const threads = missing.size() >= 8 ? rendering::shaping_threads(0) : 1;
    std::vector<PageText> scratch(rendering::threads_for(missing.size(), threads));
    rendering::for_each_index_in_parallel(missing.size(), threads, [&](size_t k, size_t thread) {
        pages.pages[missing[k]] = read_page(canvas, missing[k], *matcher, scratch[thread]);
    });
    scratch.clear();

    // Whether each page's first item starts a paragraph: whether it is of another one than the
    // last item before it.
    std::vector<size_t> first_glyph(count + 1, 0);
    std::vector<bool> starts_paragraph(count, false);
    {
        cursor::Cursor const* previous = nullptr;
        for (size_t p = 0; p < count; ++p) {
            auto const& page = *pages.pages[p];
            assert(page.glyphs == canvas.page_glyphs(p));
            first_glyph[p + 1] = first_glyph[p] + page.glyphs;
            if (!page.first_item)
                continue;
            starts_paragraph[p] = !previous || !previous->same_paragraph(*page.first_item);
            previous = &*page.last_item;
        }
    }
    PageGlyphs const glyphs(pages.pages, first_glyph, starts_paragraph);
    size_t const total = glyphs.count();
    // Nearly every use is one a page found between its breaks: one block of their number.
    {
        size_t uses = 0;
        for (auto const& page : pages.pages)
            uses += page->uses.size();
        annotations.reserve(uses + uses / 16 + 16);
    }
    Links links(terms, self, known && known->matcher_generation == terms.matcher_generation() ? known->links : std::vector<std::shared_ptr<document::TermLink const>> {});

    // The text that runs across page breaks: from the last break of a page (or a page's start)
    // to the first break of a later one (or a later page's start), glyphs `open_from` to
    // `open_end`, read from what the pages kept and matched a window at a time (one paragraph
    // over thousands of pages is tens of megabytes). A window's matches that start nearer its
    // end than the longest term are left to the next, which starts where they could: every
    // match is the one the whole text gives.
    size_t open_from = 0;
    size_t open_end = 0;
    std::string text;
    std::vector<uint32_t> glyph_at;
    std::vector<stdx::MultiPatternMatcher::Match> matches;
    auto const code = [&](size_t n) { return glyphs.code(n); };
    size_t const longest = matcher->longest_pattern();
    size_t const window_bytes = std::max(open_window_bytes, 4 * longest);
    auto match_open = [&] {
        size_t start = open_from;
        while (start < open_end) {
            text.clear();
            glyph_at.clear();
            size_t const window_end = glyphs.walk(start, open_end, [&](size_t number, uint32_t glyph_code) {
                if (text.size() >= window_bytes)
                    return false;
                if (!(glyph_code & in_text_flag))
                    return true;
                uint32_t const character = code_character(glyph_code);
                size_t const from = text.size();
                // A character past the code's bits is no character, written as the replacement.
                append_character_bytes(text, character == GlyphText::no_character ? 0xFFFD : character);
                glyph_at.insert(glyph_at.end(), text.size() - from, static_cast<uint32_t>(number));
                return true;
            });
            glyph_at.push_back(static_cast<uint32_t>(window_end));
            bool const last = window_end == open_end;
            size_t const taken_below = last ? text.size() : text.size() - std::min(text.size(), longest);
            size_t next = last ? open_end : std::max<size_t>(glyph_at[taken_below], start + 1);
            matcher->find_all(text, matches);
            for (auto const& match : matches) {
                if (!last && match.start >= taken_below)
                    break;
                if (match.pattern >= matcher->pattern_count() || match.start >= match.end || match.end >= glyph_at.size())
                    continue;
                size_t const first = glyph_at[match.start];
                size_t const end = glyph_at[match.end];
                next = std::max(next, end);
                if (first >= end || !passes_start(code, first) || !passes_end(code, total, end))
                    continue;
                if (auto annotation = links.annotation(match.pattern, first, end))
                    annotations.push_back(std::move(*annotation));
            }
            start = next;
        }
        open_from = open_end;
    };
    // The run goes on with `glyph_count` glyphs from `from`, the glyphs after it.
    auto add_open = [&](size_t from, size_t glyph_count) {
        if (glyph_count == 0)
            return;
        assert(open_from == open_end || open_end == from);
        if (open_from == open_end)
            open_from = from;
        open_end = from + glyph_count;
    };
    for (size_t p = 0; p < count; ++p) {
        auto const& page = *pages.pages[p];
        if (page.first_item && starts_paragraph[p])
            match_open();
        size_t const from = first_glyph[p];
        if (!page.first_break) {
            add_open(from, page.glyphs);
            continue;
        }
        size_t const first_break = *page.first_break;
        add_open(from, first_break);
        match_open();
        for (auto const& use : page.uses) {
            size_t const first = from + use.start;
            size_t const end = from + use.end;
            if ((use.check_start && !passes_start(code, first)) || (use.check_end && !passes_end(code, total, end)))
                continue;
            if (auto annotation = links.annotation(use.pattern, first, end))
                annotations.push_back(std::move(*annotation));
        }
        add_open(from + page.last_break, page.glyphs - page.last_break);
    }
    match_open();
    pages.links = std::move(links).take();
    return annotations;
}

namespace {

// Whether `found` draws as the cached uses did: each of the same term where it stood or moved
// by the glyphs the change added or took, as stale uses are drawn.
bool drawn_alike(std::optional<document::Annotations> const& cached, std::vector<document::Annotation> const& found, size_t glyph_count)
{
    if (!cached)
        return found.empty();
    if (cached->uses.size() != found.size())
        return false;
    auto const moved_by = static_cast<std::ptrdiff_t>(glyph_count) - static_cast<std::ptrdiff_t>(cached->glyph_count);
    for (size_t i = 0; i < found.size(); ++i) {
        auto const& before = cached->uses[i];
        auto const& now = found[i];
        // Links of one matcher are shared: most uses are told alike without reading the term.
        if (before.link != now.link && (before.link->term != now.link->term || before.link->other_document != now.link->other_document))
            return false;
        bool const stood = before.start == now.start && before.end == now.end;
        bool const moved = static_cast<std::ptrdiff_t>(before.start) + moved_by == static_cast<std::ptrdiff_t>(now.start)
            && static_cast<std::ptrdiff_t>(before.end) + moved_by == static_cast<std::ptrdiff_t>(now.end);
        if (!stood && !moved)
            return false;
    }
    return true;
}

}

std::optional<rendering::MonotonicTime> annotations_due(document::OpenDocument const& record)
{
    if (record.annotations && record.annotations->stamp == record.stamp())
        return std::nullopt;
    if (!record.canvas.has_pages() || !record.canvas.is_built())
        return std::nullopt;
    if (!record.annotations)
        return rendering::MonotonicTime {};
    return record.canvas.laid_out_at() + typing_pause;
}

AnnotationsRefresh refresh_annotations(document::DefinedTerms const& terms, document::DocumentHandle const& handle, rendering::MonotonicTime now)
{
    std::vector<document::Annotation> built;
    document::TermPages pages;
    rendering::MonotonicTime stamp;
    size_t glyph_count = 0;
    bool changed = false;
    {
        auto record = handle.read();
        auto const due = annotations_due(*record);
        if (!due)
            return {};
        if (*due > now)
            return { false, due };
        stamp = record->stamp();
        built = build_annotations(terms, handle, *record, record->annotations ? &record->annotations->pages : nullptr, pages);
        glyph_count = record->canvas.glyphs_before(record->canvas.item_count());
        changed = !drawn_alike(record->annotations, built, glyph_count);
    }
    handle.write()->annotations = document::Annotations { stamp, std::move(built), glyph_count, std::move(pages) };
    return { changed, std::nullopt };
}

}
