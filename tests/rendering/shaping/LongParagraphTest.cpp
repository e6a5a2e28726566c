#include "rendering/RenderingFixtures.h"
#include "rendering/shaping/ShapingFixture.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/shaping/TextPieces.h"
#include "rendering/text/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

ShapeOptions const long_body_options { 0, PageNumbers::AsFramed, 0 };

std::string repeated(std::string_view piece, size_t bytes)
{
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

// `unit` repeated into lines of about `line_bytes` (a newline after each), `bytes` in all: the
// pen positions of the text laid out at once stay exact (floats lose the fractions of an
// advance far from a line's start).
std::string lines_of(std::string_view unit, size_t line_bytes, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += repeated(unit, line_bytes) + "\n";
    return text;
}

// The row texts of a shaped paragraph's lines, in order.
std::vector<std::shared_ptr<LaidOutText const>> shaped_line_texts(ShapedParagraph const& paragraph)
{
    std::vector<std::shared_ptr<LaidOutText const>> texts;
    for (auto const& item : paragraph.items) {
        if (auto const* line = item.as_line(); line && line->row_text)
            texts.push_back(line->row_text);
    }
    return texts;
}

std::string characters_of(TextRow const& row)
{
    std::string text;
    for (auto const& glyph : row.glyphs) {
        if (glyph.chr < 0x80)
            text += static_cast<char>(glyph.chr);
        else
            text += "<" + std::to_string(glyph.chr) + ">";
    }
    return text;
}

// A stop every `interval` up to `end`, as a paragraph's default stops are.
std::vector<TabStop> every_stop(float interval, float end, TabAlignment alignment = TabAlignment::Start)
{
    std::vector<TabStop> stops;
    for (float position = interval; position < end; position += interval)
        stops.push_back(TabStop { position, alignment });
    return stops;
}

struct LongCase {
    char const* name;
    std::function<void(FramedParagraph&)> build;
};

void one_run(FramedParagraph& paragraph, std::string const& text)
{
    paragraph.segments.clear();
    FramedSegment& segment = paragraph.segments.emplace_back();
    segment.append_run(text, format("mono", 10));
    paragraph.change_format([](ParagraphFormat& format) { format.wrap_width = 300; });
}

// The rows of a case's paragraph shaped (in pieces) against its text laid out at once.
void check_pieces_against_whole(LongCase const& test_case)
{
    {
        auto slot = test_slot();
        slot->shed_glyphs = false;
        FramedParagraph framed = mono_paragraph({});
        test_case.build(framed);
        FramedSegment const& segment = framed.segments.front();
        ASSERT_GT(segment.text.size(), 2 * TextPieces::piece_bytes) << test_case.name;

        auto const lines = shaped_line_texts(Shaper(*slot, 1, false).shape_paragraph(framed, long_body_options));
        auto job = std::make_shared<TextLayoutJob>();
        job->text = segment.text;
        job->sections = segment.sections.to_vector();
        job->wrap_width = framed.format().wrap_width;
        LaidOutText const whole = layout_text(*slot->font_set, job, framed.format().tab_stops, static_cast<Justification>(framed.format().justification));

        EXPECT_EQ(lines.size(), whole.rows.size()) << test_case.name;
        for (size_t r = 0; r < std::min(lines.size(), whole.rows.size()); ++r) {
            std::string const where = std::string(test_case.name) + " row " + std::to_string(r);
            TextRow const& row = lines[r]->rows.front();
            TextRow const& expected = whole.rows[r];
            ASSERT_EQ(characters_of(row), characters_of(expected)) << where;
            EXPECT_NEAR(row.rect.min_x, expected.rect.min_x, 0.05) << where;
            EXPECT_NEAR(row.rect.max_x, expected.rect.max_x, 0.05) << where;
            EXPECT_NEAR(row.rect.max_y - row.rect.min_y, expected.rect.max_y - expected.rect.min_y, 0.01) << where;
            for (size_t g = 0; g < row.glyphs.size(); ++g)
                ASSERT_NEAR(row.glyphs[g].x, expected.glyphs[g].x, 0.05) << where << " glyph " << g;
        }
    }
}

}

// A text longer than a piece is laid out a piece at a time, and its rows are those the whole
// text laid out at once has: the same characters on each row, at the same places.
TEST(LongParagraph, PiecesGiveTheRowsOfTheWholeText)
{
    LongCase const cases[] = {
        { "words", [](FramedParagraph& p) { one_run(p, lines_of("lorem ipsum dolor sit amet ", 1800, 30000)); } },
        { "one character without spaces", [](FramedParagraph& p) { one_run(p, lines_of("&", 1500, 30000)); } },
        { "characters of two bytes", [](FramedParagraph& p) { one_run(p, lines_of("d\xc3\xa9j\xc3\xa0 vu, \xc3\xa9t\xc3\xa9 ", 2000, 30000)); } },
        { "runs of two sizes", [](FramedParagraph& p) {
             one_run(p, "");
             FramedSegment& segment = p.segments.front();
             for (int i = 0; i < 40; ++i)
                 segment.append_run(repeated(i % 2 ? "small print here " : "LARGE TERMS ", 700) + (i % 2 ? "\n" : ""), format("mono", i % 2 ? 10.0f : 20.0f));
         } },
        { "justified", [](FramedParagraph& p) {
             one_run(p, lines_of("justified words of text ", 1800, 25000));
             p.change_format([&](ParagraphFormat& format) { format.justification = static_cast<uint8_t>(Justification::Both); });
         } },
        { "centred", [](FramedParagraph& p) {
             one_run(p, lines_of("centred words ", 1800, 25000));
             p.change_format([&](ParagraphFormat& format) { format.justification = static_cast<uint8_t>(Justification::Center); });
         } },
        { "no newline, breaks at spaces", [](FramedParagraph& p) { one_run(p, repeated("lorem ipsum dolor sit amet ", 30000)); } },
        // Lines of a few rows each: a piece that begins inside a line finds the stops that
        // line's pen reaches.
        { "tabs on lines cut into rows", [](FramedParagraph& p) {
             one_run(p, lines_of("a\tbcdefg ", 230, 30000));
             p.change_format([&](ParagraphFormat& format) { format.tab_stops = every_stop(36, 300); });
         } },
        { "centred and end tabs on lines cut into rows", [](FramedParagraph& p) {
             one_run(p, lines_of("a\tbc\tdefgh ", 190, 30000));
             auto stops = every_stop(36, 300, TabAlignment::Centre);
             stops.push_back(TabStop { 320, TabAlignment::End });
             p.change_format([&](ParagraphFormat& format) { format.tab_stops = std::move(stops); });
         } },
    };
    for (auto const& test_case : cases)
        check_pieces_against_whole(test_case);
}

// A row whose glyphs were shed is laid out again with its piece only: fetching it lays out no
// more than a piece's bytes however long the paragraph, the rows of one piece are laid out
// once between them, and each comes back with the glyphs it was shaped with.
TEST(LongParagraph, ARowIsLaidOutAgainWithItsPieceOnly)
{
    // Every stretch of it its own, so that no piece is another's.
    std::string text;
    for (size_t clause = 0; text.size() < (1u << 20); ++clause)
        text += "clause " + std::to_string(clause) + " binds the lessee to keep the premises ";
    FramedParagraph framed = mono_paragraph({});
    one_run(framed, text);

    auto kept_slot = test_slot();
    kept_slot->shed_glyphs = false;
    auto const kept = shaped_line_texts(Shaper(*kept_slot, 1, false).shape_paragraph(framed, long_body_options));

    auto slot = test_slot();
    uint64_t const before_shaping = text_bytes_laid_out();
    ShapedParagraph const paragraph = Shaper(*slot, 1, false).shape_paragraph(framed, long_body_options);
    uint64_t const shaping = text_bytes_laid_out() - before_shaping;
    // Each piece but the last lays out its last row again with the next one.
    EXPECT_LE(shaping, text.size() + text.size() / 20);
    EXPECT_GE(shaping, text.size());

    auto const shed = shaped_line_texts(paragraph);
    ASSERT_EQ(shed.size(), kept.size());
    ASSERT_GT(shed.size(), 10000u);
    {
        std::lock_guard lock(slot->mutex);
        slot->text_cache.clear();
        slot->text_cache_bytes = 0;
    }
    auto fetch = [&](size_t line) {
        ASSERT_TRUE(shed[line]->glyphs_shed) << line;
        uint64_t const before = text_bytes_laid_out();
        auto const laid_again = TextCache::row_glyphs(shed[line]);
        uint64_t const work = text_bytes_laid_out() - before;
        EXPECT_LE(work, TextPieces::piece_bytes) << "line " << line;
        ASSERT_FALSE(laid_again->glyphs_shed) << line;
        EXPECT_EQ(characters_of(laid_again->rows.front()), characters_of(kept[line]->rows.front())) << "line " << line;
        EXPECT_EQ(laid_again->rows.front().glyphs.size(), kept[line]->rows.front().glyphs.size()) << "line " << line;
    };
    for (size_t line = 0; line < shed.size(); line += 997)
        fetch(line);
    fetch(shed.size() - 1);

    // A page's worth of rows in a row, as a page shows them.
    {
        std::lock_guard lock(slot->mutex);
        slot->text_cache.clear();
        slot->text_cache_bytes = 0;
    }
    size_t const first = shed.size() / 2;
    uint64_t const before_page = text_bytes_laid_out();
    for (size_t line = first; line < first + 50; ++line)
        fetch(line);
    EXPECT_LE(text_bytes_laid_out() - before_page, 2 * TextPieces::piece_bytes);
}

// Line breaking with no break opportunity anywhere is linear: a long run of one character is
// laid out once (and a row per piece again), into full rows of equal length.
TEST(LongParagraph, OneCharacterWithoutSpacesBreaksInLinearWork)
{
    for (char const character : { 'x', '&', '-' }) {
        std::string const text(size_t(2) << 20, character);
        FramedParagraph framed = mono_paragraph({});
        one_run(framed, text);
        auto slot = test_slot();
        // Its pieces are alike: kept nowhere, each is laid out anew.
        slot->text_cache_budget = 0;
        slot->shed_pieces_budget = 0;
        uint64_t const before = text_bytes_laid_out();
        auto const lines = shaped_line_texts(Shaper(*slot, 1, false).shape_paragraph(framed, long_body_options));
        uint64_t const work = text_bytes_laid_out() - before;
        EXPECT_LE(work, text.size() + text.size() / 20) << character;
        EXPECT_GE(work, text.size()) << character;
        ASSERT_GT(lines.size(), 1u) << character;
        // Shed rows keep no glyphs; their widths show how they were cut.
        float const full = lines.front()->rows.front().rect.width();
        EXPECT_GT(full, 250.0f) << character;
        EXPECT_LE(full, 300.0f) << character;
        // Every row but the last as full as the wrap width lets it be (a pen position far from
        // a piece's start may lose a thousandth of an advance).
        size_t const per_row = size_t(std::lround(full / 6.0009765625f));
        size_t glyphs = 0;
        for (size_t r = 0; r < lines.size(); ++r) {
            float const width = lines[r]->rows.front().rect.width();
            size_t const count = size_t(std::lround(width / 6.0009765625f));
            glyphs += count;
            if (r + 1 < lines.size()) {
                ASSERT_LE(width, 300.01f) << character << " row " << r;
                ASSERT_GE(count, per_row) << character << " row " << r;
                ASSERT_LE(count, per_row + 1) << character << " row " << r;
            }
        }
        EXPECT_EQ(glyphs, text.size()) << character;
    }
}

// A line of tabs that a piece boundary cuts through, at the end of a long paragraph, has its
// tabs where the same line alone (a short paragraph) has them: on every row, whichever piece
// it falls in.
TEST(LongParagraph, TabsInALaterPieceLandWhereTheyDoInAShortParagraph)
{
    auto slot = test_slot();
    slot->shed_glyphs = false;
    std::vector<TabStop> const stops = every_stop(36, 300);
    // A line of rows whose tabs find stops only where the line's pen is still below the last.
    std::string const line = repeated("a\tbcdefg a\tb\tcde ", 1200) + "\n";
    for (size_t filler : { size_t(7000), size_t(7600), size_t(8150) }) {
        SCOPED_TRACE(filler);
        FramedParagraph short_paragraph = mono_paragraph({});
        one_run(short_paragraph, line);
        short_paragraph.change_format([&](ParagraphFormat& format) { format.tab_stops = stops; });
        FramedParagraph long_paragraph = mono_paragraph({});
        std::string const before = lines_of("filler words ", 100, filler);
        one_run(long_paragraph, before + line);
        long_paragraph.change_format([&](ParagraphFormat& format) { format.tab_stops = stops; });

        auto const alone = shaped_line_texts(Shaper(*slot, 1, false).shape_paragraph(short_paragraph, long_body_options));
        auto const all = shaped_line_texts(Shaper(*slot, 1, false).shape_paragraph(long_paragraph, long_body_options));
        ASSERT_GT(all.size(), alone.size());
        size_t const first = all.size() - alone.size();
        size_t tabs_on_stops = 0;
        for (size_t r = 0; r < alone.size(); ++r) {
            TextRow const& row = all[first + r]->rows.front();
            TextRow const& expected = alone[r]->rows.front();
            ASSERT_EQ(characters_of(row), characters_of(expected)) << "row " << r;
            for (size_t g = 0; g < row.glyphs.size(); ++g) {
                ASSERT_NEAR(row.glyphs[g].x, expected.glyphs[g].x, 0.01) << "row " << r << " glyph " << g;
                if (expected.glyphs[g].chr == '\t' && expected.glyphs[g].advance > 7)
                    ++tabs_on_stops;
            }
        }
        // The line's first row reaches its stops; the rows after it have passed the last.
        EXPECT_GT(tabs_on_stops, 2u);
    }
}

// Typing in a paragraph far larger than the text cache holds: each key lays out again the
// piece it falls in and the pieces after it that no longer begin where they did, never the
// whole paragraph, and the paragraph comes out as it would shaped afresh.
TEST(LongParagraph, AKeyTypedInAParagraphPastTheTextCacheLaysOutOnlyThePiecesItChanges)
{
    // Words of many lengths, as prose has them: a row break that an edit moves is followed,
    // within a few rows, by rows that begin where they did.
    char const* const words[] = { "the", "lessee", "shall", "keep", "premises", "in", "good", "repair", "and", "condition", "throughout", "term", "of", "this", "lease" };
    std::string text;
    uint32_t state = 1;
    for (size_t word = 0; text.size() < (size_t(5) << 20); ++word) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % std::size(words)];
        text += word % 12 == 11 ? " " + std::to_string(word) + ". " : " ";
    }
    auto slot = test_slot();
    ASSERT_GT(text.size(), slot->text_cache_budget);
    auto shape = [](FontSetSlot& in, std::string const& paragraph_text) {
        FramedParagraph framed = mono_paragraph({});
        one_run(framed, paragraph_text);
        return Shaper(in, 1, false).shape_paragraph(framed, long_body_options);
    };
    ShapedParagraph shown = shape(*slot, text);

    struct Key {
        char const* name;
        // Where, as a share of the text, and what is typed there (empty: a character deleted).
        double at;
        std::string typed;
    };
    Key const keys[] = {
        { "a letter near the start", 0.001, "Z" },
        { "a letter in the middle", 0.5, "Z" },
        { "the next letter beside it", 0.5, "Y" },
        { "a space, which moves a row break", 0.25, " " },
        { "a character deleted", 0.75, "" },
        { "a line break", 0.6, "\n" },
        { "a letter in the last piece", 0.9999, "Z" },
    };
    for (auto const& key : keys) {
        size_t const at = size_t(double(text.size()) * key.at);
        if (key.typed.empty())
            text.erase(at, 1);
        else
            text.insert(at, key.typed);
        uint64_t const before = text_bytes_laid_out();
        shown = shape(*slot, text);
        uint64_t const work = text_bytes_laid_out() - before;
        EXPECT_LE(work, 3 * TextPieces::piece_bytes) << key.name;
        EXPECT_GT(work, 0u) << key.name;
    }

    // The paragraph as typed is the one shaped afresh: the same rows, cut at the same places.
    auto fresh_slot = test_slot();
    ShapedParagraph const fresh = shape(*fresh_slot, text);
    auto const typed_rows = shaped_line_texts(shown);
    auto const fresh_rows = shaped_line_texts(fresh);
    ASSERT_EQ(typed_rows.size(), fresh_rows.size());
    for (size_t r = 0; r < typed_rows.size(); ++r) {
        Rect const& typed = typed_rows[r]->rows.front().rect;
        Rect const& expected = fresh_rows[r]->rows.front().rect;
        ASSERT_NEAR(typed.min_x, expected.min_x, 0.01) << "row " << r;
        ASSERT_NEAR(typed.max_x, expected.max_x, 0.01) << "row " << r;
        ASSERT_NEAR(typed.height(), expected.height(), 0.01) << "row " << r;
        if (r % 401 == 0 || r + 1 == typed_rows.size()) {
            EXPECT_EQ(characters_of(TextCache::row_glyphs(typed_rows[r])->rows.front()), characters_of(TextCache::row_glyphs(fresh_rows[r])->rows.front())) << "row " << r;
        }
    }
}

// What is kept of long paragraphs' pieces for typing stays within its budget, and the pieces of
// a paragraph no line holds any more go before those of one still shown.
TEST(LongParagraph, ThePiecesKeptForTypingStayWithinTheirBudget)
{
    auto text_of = [](char const* word, size_t bytes) {
        std::string text;
        for (size_t n = 0; text.size() < bytes; ++n)
            text += std::string(word) + " " + std::to_string(n) + " ";
        return text;
    };
    auto slot = test_slot();
    slot->shed_pieces_budget = 256 << 10;
    auto shape = [&](std::string const& text) {
        FramedParagraph framed = mono_paragraph({});
        one_run(framed, text);
        return Shaper(*slot, 1, false).shape_paragraph(framed, long_body_options);
    };
    {
        ShapedParagraph const closed = shape(text_of("lessor", 2 << 20));
        EXPECT_LE(slot->shed_pieces_bytes, slot->shed_pieces_budget);
        EXPECT_FALSE(slot->shed_pieces.empty());
    }
    ShapedParagraph const shown = shape(text_of("lessee", 1 << 20));
    EXPECT_LE(slot->shed_pieces_bytes, slot->shed_pieces_budget);
    ASSERT_FALSE(slot->shed_pieces.empty());
    for (auto const& [key, entry] : slot->shed_pieces) {
        ASSERT_FALSE(entry.rows.empty());
        EXPECT_FALSE(entry.rows.front().expired()) << "an entry of the paragraph no line holds";
    }
}
