#include "rendering/RenderingFixtures.h"
#include "rendering/shaping/ShapingFixture.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

ShapeOptions const row_body_options { 0, PageNumbers::AsFramed, 0 };

// Every glyph and leader of two row texts, field by field, images and metrics through each
// text's own tables.
void expect_same_glyphs(LaidOutText const& kept, LaidOutText const& laid_again, std::string const& where)
{
    ASSERT_EQ(kept.rows.size(), laid_again.rows.size()) << where;
    EXPECT_EQ(kept.bounds(), laid_again.bounds()) << where;
    ASSERT_TRUE(kept.job && laid_again.job) << where;
    EXPECT_TRUE(*kept.job == *laid_again.job) << where;
    GlyphTables const& a_tables = kept.glyph_tables();
    GlyphTables const& b_tables = laid_again.glyph_tables();
    for (size_t r = 0; r < kept.rows.size(); ++r) {
        TextRow const& a = kept.rows[r];
        TextRow const& b = laid_again.rows[r];
        EXPECT_EQ(a.rect, b.rect) << where;
        EXPECT_EQ(a.spacing_extra, b.spacing_extra) << where;
        EXPECT_EQ(a.label_overhang, b.label_overhang) << where;
        EXPECT_EQ(a.section_index_at_start, b.section_index_at_start) << where;
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << where;
        for (size_t g = 0; g < a.glyphs.size(); ++g) {
            TextGlyph const& x = a.glyphs[g];
            TextGlyph const& y = b.glyphs[g];
            std::string const at = where + " glyph " + std::to_string(g);
            EXPECT_EQ(x.chr, y.chr) << at;
            EXPECT_EQ(x.x, y.x) << at;
            EXPECT_EQ(x.y, y.y) << at;
            EXPECT_EQ(x.advance, y.advance) << at;
            EXPECT_EQ(x.section_index, y.section_index) << at;
            EXPECT_EQ(x.kind, y.kind) << at;
            EXPECT_EQ(x.leader, y.leader) << at;
            EXPECT_EQ(x.large != 0, y.large != 0) << at;
            EXPECT_EQ(a_tables.atlas_rect(x), b_tables.atlas_rect(y)) << at;
            EXPECT_EQ(a_tables.section(x.section_index), b_tables.section(y.section_index)) << at;
        }
        ASSERT_EQ(a.leaders.size(), b.leaders.size()) << where;
        for (size_t l = 0; l < a.leaders.size(); ++l) {
            EXPECT_EQ(a.leaders[l].start, b.leaders[l].start) << where;
            EXPECT_EQ(a.leaders[l].end, b.leaders[l].end) << where;
            EXPECT_EQ(a.leaders[l].y, b.leaders[l].y) << where;
            EXPECT_EQ(a.leaders[l].image, b.leaders[l].image) << where;
        }
    }
}

struct ShedCase {
    char const* name;
    // At least so many lines, and rows with leaders.
    size_t lines;
    size_t leader_rows;
    std::function<void(FramedParagraph&)> change;
    ShapeOptions options { row_body_options };
    WrapPlan plan;
};

}

// A row shed of its glyphs keeps what pages are stacked by, and laid out again (from the cache
// or after the cache let it go) it has the glyphs it had.
TEST(RowGlyphs, ShedRowsAreLaidOutAgainAsTheyWere)
{
    auto wrapped = [](FramedParagraph& p) { p.change_format([](ParagraphFormat& format) { format.wrap_width = 120; }); };
    ShedCase const cases[] = {
        { "plain", 1, 0, [](FramedParagraph&) {} },
        { "wrapped", 3, 0, wrapped },
        { "justified", 3, 0, [&](FramedParagraph& p) {
             wrapped(p);
             p.change_format([&](ParagraphFormat& format) { format.justification = static_cast<uint8_t>(Justification::Both); });
         } },
        { "centred", 3, 0, [&](FramedParagraph& p) {
             wrapped(p);
             p.change_format([&](ParagraphFormat& format) { format.justification = static_cast<uint8_t>(Justification::Center); });
         } },
        { "tab stops with leaders", 1, 1, [](FramedParagraph& p) {
             p.segments.clear();
             FramedSegment& segment = p.segments.emplace_back();
             segment.append_run("one\ttwo\tthree", format("mono", 10));
             p.change_format([&](ParagraphFormat& format) { format.tab_stops = { { 80, TabAlignment::Start, TabLeader::Dot }, { 300, TabAlignment::End, TabLeader::Hyphen } }; });
         } },
        { "proportional spacing", 3, 0, [&](FramedParagraph& p) {
             wrapped(p);
             p.change_format([&](ParagraphFormat& format) { format.line_rule = LineRule::Auto; format.line_spacing = 1.5f; });
         } },
        { "exact spacing", 3, 0, [&](FramedParagraph& p) {
             wrapped(p);
             p.change_format([&](ParagraphFormat& format) { format.line_rule = LineRule::Exact; format.line_spacing = 17.0f; });
         } },
        { "line grid", 3, 0, [&](FramedParagraph& p) {
             wrapped(p);
             p.change_format([&](ParagraphFormat& format) { format.grid_pitch = 15.6f; });
         } },
        { "two segments", 2, 0, [](FramedParagraph& p) {
             FramedSegment& segment = p.segments.emplace_back();
             segment.append_run("a second segment after a break", format("mono", 10));
         } },
        { "beside a drawing", 3, 0, wrapped, row_body_options, WrapPlan { { 100, 180, 0 }, { 100, 220, 6.5f }, { 140, 260, 3 } } },
        { "page number", 1, 0, [](FramedParagraph& p) {
             RunFormat field = format("mono", 10);
             field.page_field = true;
             p.segments[0].append_run("1", field);
         },
            ShapeOptions { 0, PageNumbers::Substituted, 12 } },
    };
    for (auto const& test_case : cases) {
        for (bool const cache_emptied : { false, true }) {
            std::string const where = std::string(test_case.name) + (cache_emptied ? ", cache emptied" : "");
            auto slot = test_slot();
            Shaper shaper(*slot, 1, false);
            FramedParagraph framed = mono_paragraph({ "words that wrap into a few rows of text " });
            test_case.change(framed);
            auto shape = [&] { return test_case.plan.empty() ? shaper.shape_paragraph(framed, test_case.options) : shaper.shape_paragraph(framed, test_case.options, test_case.plan); };
            // Shaped shedding the glyphs, and again keeping them.
            slot->shed_glyphs = true;
            ShapedParagraph const shed_paragraph = shape();
            slot->shed_glyphs = false;
            slot->text_cache.clear();
            slot->text_cache_bytes = 0;
            ShapedParagraph const paragraph = shape();
            ASSERT_EQ(shed_paragraph.items.size(), paragraph.items.size()) << where;
            if (cache_emptied) {
                slot->text_cache.clear();
                slot->text_cache_bytes = 0;
            }
            size_t lines = 0;
            size_t leader_rows = 0;
            for (size_t i = 0; i < paragraph.items.size(); ++i) {
                auto const* line = paragraph.items[i].as_line();
                if (!line || !line->row_text)
                    continue;
                ++lines;
                auto const& kept = line->row_text;
                leader_rows += kept->rows.front().leaders.empty() ? 0 : 1;
                // Rows that keep their glyphs keep nothing to lay them out again from.
                EXPECT_FALSE(kept->source()) << where;
                auto const* shed_line = shed_paragraph.items[i].as_line();
                ASSERT_TRUE(shed_line && shed_line->row_text) << where;
                auto const& shed = shed_line->row_text;
                ASSERT_TRUE(shed->source()) << where;
                ASSERT_TRUE(shed->glyphs_shed) << where;
                EXPECT_FALSE(kept->glyphs_shed) << where;
                // It keeps its paragraph's stops and its job in its source, no copies.
                EXPECT_EQ(shed->job.get(), &shed->source()->job) << where;
                EXPECT_EQ(shed->source()->how().tab_stops.shared(), framed.format().tab_stops.shared()) << where;
                EXPECT_EQ(shed->rows.front().rect, kept->rows.front().rect) << where;
                EXPECT_EQ(shed->rows.front().spacing_extra, kept->rows.front().spacing_extra) << where;
                EXPECT_TRUE(shed->rows.front().glyphs.empty()) << where;
                EXPECT_FALSE(shed->tables) << where;
                // A text that keeps its glyphs is its own.
                EXPECT_EQ(TextCache::row_glyphs(kept), kept) << where;
                auto laid_again = TextCache::row_glyphs(shed);
                ASSERT_TRUE(laid_again) << where;
                EXPECT_FALSE(laid_again->glyphs_shed) << where;
                EXPECT_TRUE(shed->rows.front().glyphs.empty()) << where;
                expect_same_glyphs(*kept, *laid_again, where + " line " + std::to_string(lines));
            }
            EXPECT_GE(lines, test_case.lines) << where;
            EXPECT_GE(leader_rows, test_case.leader_rows) << where;
        }
    }
}

// The same text shaped again with another line spacing (the cache's entry cut another way)
// keeps a source of its own, with that spacing and a job equal to the first's; each row laid
// out again has the glyphs its own spacing gives.
TEST(RowGlyphs, TheSameTextCutAnotherWayKeepsASourceOfItsOwn)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    FramedParagraph framed = mono_paragraph({ "words that wrap into a few rows of text " });
    framed.change_format([](ParagraphFormat& format) { format.wrap_width = 120; });
    framed.change_format([&](ParagraphFormat& format) { format.line_rule = LineRule::Auto; });
    std::vector<ShapedParagraph> shed;
    for (float const spacing : { 1.0f, 1.5f }) {
        framed.change_format([&](ParagraphFormat& format) { format.line_spacing = spacing; });
        shed.push_back(shaper.shape_paragraph(framed, row_body_options));
    }
    ASSERT_EQ(slot->text_cache.size(), 1u);
    auto const* first = shed[0].items.at(0).as_line();
    auto const* second = shed[1].items.at(0).as_line();
    ASSERT_TRUE(first && first->row_text && first->row_text->source() && second && second->row_text && second->row_text->source());
    RowSource const& a = *first->row_text->source();
    RowSource const& b = *second->row_text->source();
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.how().spacing(), std::optional(1.0f));
    EXPECT_EQ(b.how().spacing(), std::optional(1.5f));
    EXPECT_TRUE(a.job == b.job);
    EXPECT_EQ(second->row_text->job.get(), &b.job);
    slot->shed_glyphs = false;
    for (size_t k = 0; k < shed.size(); ++k) {
        framed.change_format([&](ParagraphFormat& format) { format.line_spacing = k == 0 ? 1.0f : 1.5f; });
        slot->text_cache.clear();
        slot->text_cache_bytes = 0;
        ShapedParagraph const kept = shaper.shape_paragraph(framed, row_body_options);
        ASSERT_EQ(kept.items.size(), shed[k].items.size());
        EXPECT_GE(kept.items.size(), 3u);
        for (size_t i = 0; i < kept.items.size(); ++i) {
            auto const* kept_line = kept.items[i].as_line();
            auto const* shed_line = shed[k].items[i].as_line();
            ASSERT_TRUE(kept_line && shed_line && kept_line->row_text && shed_line->row_text);
            ASSERT_TRUE(shed_line->row_text->glyphs_shed);
            auto laid_again = TextCache::row_glyphs(shed_line->row_text);
            expect_same_glyphs(*kept_line->row_text, *laid_again, "spacing " + std::to_string(k) + " line " + std::to_string(i));
        }
    }
}

// A paragraph of one line holds its row's text and source in one block: the text shed from the
// source first stands there; the same text shaped again (the cache's rows) is shed apart with the
// same source. Outliving its paragraph and the cache, the text reads its characters and is laid
// out again as it was, and the block goes with its last holder.
TEST(RowGlyphs, AOneLineRowTextStandsInItsSourcesBlock)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    auto empty_cache = [&] {
        slot->text_cache.clear();
        slot->text_cache_bytes = 0;
    };
    std::vector<std::string> const texts { "a line", "another line, longer than a string holds in place" };
    std::vector<ShapedParagraph> kept;
    std::vector<std::shared_ptr<LaidOutText const>> shed;
    slot->shed_glyphs = false;
    for (auto const& text : texts)
        kept.push_back(shaper.shape_paragraph(mono_paragraph({ text }), row_body_options));
    empty_cache();
    slot->shed_glyphs = true;
    for (auto const& text : texts) {
        ShapedParagraph const paragraph = shaper.shape_paragraph(mono_paragraph({ text }), row_body_options);
        ASSERT_EQ(paragraph.items.size(), 1u) << text;
        auto const& row_text = paragraph.items[0].as_line()->row_text;
        ASSERT_TRUE(row_text && row_text->glyphs_shed && row_text->source()) << text;
        EXPECT_TRUE(row_text->job.in_block()) << text;
        EXPECT_EQ(row_text->source()->room.load(), RowSource::Room::Taken) << text;
        ShapedParagraph const again = shaper.shape_paragraph(mono_paragraph({ text }), row_body_options);
        auto const& apart = again.items.at(0).as_line()->row_text;
        ASSERT_TRUE(apart && apart->glyphs_shed) << text;
        EXPECT_FALSE(apart->job.in_block()) << text;
        EXPECT_NE(apart, row_text) << text;
        EXPECT_EQ(apart->source(), row_text->source()) << text;
        shed.push_back(row_text);
    }
    empty_cache();
    std::vector<std::weak_ptr<LaidOutText const>> watched(shed.begin(), shed.end());
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(watched[k].use_count(), 1) << texts[k];
        EXPECT_EQ(shed[k]->source()->job.text.view(), texts[k]);
        EXPECT_EQ(shed[k]->job.get(), &shed[k]->source()->job);
    }
    // Each text's characters read from its own job, the texts taken in turn.
    for (size_t k : { 0, 1, 0, 1 }) {
        LaidOutText const& reference = *kept[k].items.at(0).as_line()->row_text;
        auto const characters = TextCache::shed_row_characters(*shed[k]);
        ASSERT_EQ(characters.size(), reference.rows.front().glyphs.size()) << texts[k];
        for (size_t g = 0; g < characters.size(); ++g) {
            EXPECT_EQ(characters[g].chr, reference.rows.front().glyphs[g].chr) << texts[k];
            EXPECT_EQ(characters[g].kind, reference.rows.front().glyphs[g].kind) << texts[k];
        }
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        auto const laid_again = TextCache::row_glyphs(shed[k]);
        ASSERT_TRUE(laid_again && !laid_again->glyphs_shed) << texts[k];
        expect_same_glyphs(*kept[k].items.at(0).as_line()->row_text, *laid_again, texts[k]);
    }
    empty_cache();
    for (size_t k = 0; k < texts.size(); ++k) {
        shed[k].reset();
        EXPECT_TRUE(watched[k].expired()) << texts[k];
    }
}

// A text laid out on its own has no source and keeps its glyphs.
TEST(RowGlyphs, ATextWithoutASourceIsNotShed)
{
    auto text = std::make_shared<LaidOutText>();
    text->rows.emplace_back().glyphs.push_back(TextGlyph { 'a' });
    std::shared_ptr<LaidOutText const> const kept = text;
    EXPECT_EQ(TextCache::shed_glyphs(kept), kept);
}

// A row shed after its slot went (fonts registered, another density) stays without glyphs.
TEST(RowGlyphs, NothingIsLaidOutAgainWithoutTheSlot)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    ShapedParagraph paragraph = shaper.shape_paragraph(mono_paragraph({ "a line" }), row_body_options);
    auto shed = TextCache::shed_glyphs(paragraph.items.at(0).as_line()->row_text);
    EXPECT_FALSE(TextCache::row_glyphs(shed)->rows.front().glyphs.empty());
    paragraph = {};
    slot.reset();
    EXPECT_EQ(TextCache::row_glyphs(shed), shed);
}

// A row shed before its slot's font set was replaced (another atlas, fonts registered: the
// cache goes with it, and the frame's generation moves on) is laid out again in the new set:
// its glyphs' images are where the new atlas holds them, as a fresh shaping there gives.
TEST(RowGlyphs, ARowShedBeforeItsFontSetWasReplacedDrawsWhatTheNewSetGives)
{
    auto slot = test_slot();
    slot->shed_glyphs = true;
    FramedParagraph framed = mono_paragraph({ "words that wrap into a few rows of text " });
    framed.change_format([](ParagraphFormat& format) { format.wrap_width = 120; });
    ShapedParagraph shed = Shaper(*slot, 1, false).shape_paragraph(framed, row_body_options);
    slot->shed_glyphs = false;
    ShapedParagraph before = Shaper(*slot, 1, false).shape_paragraph(framed, row_body_options);
    {
        std::lock_guard lock(slot->mutex);
        slot->font_set = test_font_set(1);
        slot->text_cache.clear();
        slot->text_cache_bytes = 0;
        ++slot->generation;
    }
    // Other glyphs take the new atlas's first places.
    (void)Shaper(*slot, 1, false).shape_paragraph(mono_paragraph({ "QXZJK 0123456789 qxzjk" }), row_body_options);
    {
        std::lock_guard lock(slot->mutex);
        slot->text_cache.clear();
        slot->text_cache_bytes = 0;
    }
    ShapedParagraph fresh = Shaper(*slot, 1, false).shape_paragraph(framed, row_body_options);
    ASSERT_EQ(shed.items.size(), fresh.items.size());
    ASSERT_EQ(before.items.size(), fresh.items.size());
    bool moved = false;
    for (size_t i = 0; i < fresh.items.size(); ++i) {
        auto const* line = shed.items[i].as_line();
        if (!line || !line->row_text)
            continue;
        ASSERT_TRUE(line->row_text->glyphs_shed);
        auto const laid_again = TextCache::row_glyphs(line->row_text);
        auto const& expected = fresh.items[i].as_line()->row_text;
        expect_same_glyphs(*expected, *laid_again, "line " + std::to_string(i));
        auto const& old = before.items[i].as_line()->row_text;
        for (size_t g = 0; g < old->rows.front().glyphs.size(); ++g)
            moved = moved || !(old->glyph_tables().atlas_rect(old->rows.front().glyphs[g]) == expected->glyph_tables().atlas_rect(expected->rows.front().glyphs[g]));
    }
    // The old set's images stood elsewhere: drawn from them the row would show other glyphs.
    EXPECT_TRUE(moved);
}

// Paragraphs of one style, one after the other, share their rows' settings, and a paragraph of
// another spacing between them has its own; a short paragraph's job holds its sections in
// place. Each row shed of its glyphs is laid out again as it was. Settings made in a slot that
// is gone are never taken for another slot's rows, or those rows could not be laid out again.
TEST(RowGlyphs, ParagraphsOfOneStyleShareTheirRowsSettings)
{
    quarvel::stdx::SharedConst<RowSettings> gone_slots;
    for (int round = 0; round < 2; ++round) {
        auto slot = test_slot();
        Shaper shaper(*slot, 1, false);
        std::vector<ShapedParagraph> shed;
        std::vector<ShapedParagraph> kept;
        FramedParagraph framed = mono_paragraph({ "one" });
        framed.change_format([&](ParagraphFormat& format) { format.line_rule = LineRule::Auto; });
        for (auto const* text : { "first", "second", "other", "third" }) {
            framed.segments[0].text = text;
            framed.segments[0].sections[0].byte_end = static_cast<uint32_t>(framed.segments[0].text.size());
            framed.change_format([&](ParagraphFormat& format) { format.line_spacing = std::string_view(text) == "other" ? 1.5f : 1.0f; });
            slot->shed_glyphs = true;
            shed.push_back(shaper.shape_paragraph(framed, row_body_options));
            // The job keeps the framed segment's sections, not a copy of them.
            auto const& shed_text = shed.back().items[0].as_line()->row_text;
            EXPECT_TRUE(shed_text && shed_text->source() && shed_text->source()->job.sections.shares_with(framed.segments[0].sections)) << text;
            slot->shed_glyphs = false;
            kept.push_back(shaper.shape_paragraph(framed, row_body_options));
        }
        slot->shed_glyphs = true;
        std::vector<RowSource const*> sources;
        for (size_t p = 0; p < shed.size(); ++p) {
            std::string const where = "round " + std::to_string(round) + " paragraph " + std::to_string(p);
            ASSERT_EQ(shed[p].items.size(), 1u) << where;
            auto const& text = shed[p].items[0].as_line()->row_text;
            ASSERT_TRUE(text && text->source() && text->glyphs_shed) << where;
            sources.push_back(text->source());
            EXPECT_TRUE(text->rows.is_inline()) << where;
            ASSERT_TRUE(text->source()->settings) << where;
            EXPECT_EQ(text->source()->how().slot.lock(), slot) << where;
            auto const laid_again = TextCache::row_glyphs(text);
            ASSERT_TRUE(laid_again && !laid_again->glyphs_shed) << where;
            expect_same_glyphs(*kept[p].items[0].as_line()->row_text, *laid_again, where);
        }
        EXPECT_EQ(sources[0]->settings, sources[1]->settings);
        EXPECT_EQ(sources[1]->settings, sources[3]->settings);
        EXPECT_NE(sources[0]->settings, sources[2]->settings);
        EXPECT_EQ(sources[2]->how().spacing(), std::optional(1.5f));
        EXPECT_NE(sources[0]->settings, gone_slots);
        if (round == 0)
            gone_slots = sources[0]->settings;
        else
            EXPECT_TRUE(gone_slots->slot.expired());
    }
}
