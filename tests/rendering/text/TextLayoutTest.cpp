#include "rendering/RenderingFixtures.h"
#include "rendering/tessellation/RowTessellator.h"
#include "rendering/text/SizedFamily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

constexpr float size = 10;
constexpr float mono_advance = 1229.0f / 2048.0f * size;
constexpr float mono_row_height = 2320.0f / 2048.0f * size;
constexpr float infinite = std::numeric_limits<float>::infinity();

LaidOutText lay_out(FontSet& set, std::shared_ptr<TextLayoutJob> job, std::vector<TabStop> const& tab_stops, Justification justification = Justification::Left)
{
    return layout_text(set, std::move(job), tab_stops, justification);
}

// Start stops at these positions.
LaidOutText lay_out(FontSet& set, std::shared_ptr<TextLayoutJob> job, std::vector<float> const& positions = {}, Justification justification = Justification::Left)
{
    std::vector<TabStop> stops;
    for (float position : positions)
        stops.push_back(TabStop { position });
    return lay_out(set, std::move(job), stops, justification);
}

}

TEST(TextLayout, JobWithoutSectionsIsOneEmptyRow)
{
    auto set = test_font_set();
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "ignored";
    auto laid_out = lay_out(*set, job);
    ASSERT_EQ(laid_out.rows.size(), 1u);
    EXPECT_TRUE(laid_out.rows[0].glyphs.empty());
    EXPECT_EQ(laid_out.rows[0].rect, (Rect { 0, 0, 0, 0 }));
    EXPECT_EQ(laid_out.bounds(), (Rect { 0, 0, 0, 0 }));
    auto const meshes = RowTessellator::tessellate(laid_out);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_TRUE(meshes[0].mesh_bounds.is_empty());
    EXPECT_TRUE(meshes[0].mesh.vertices.empty());
    EXPECT_EQ(laid_out.job, job);
}

TEST(TextLayout, NewlinesEndParagraphs)
{
    auto set = test_font_set();
    auto laid_out = lay_out(*set, single_section_job("a\nb", format("mono", size), infinite));
    EXPECT_EQ(row_texts(laid_out), (std::vector<std::string> { "a⏎", "b" }));
    TextGlyph const& newline = laid_out.rows[0].glyphs[1];
    EXPECT_EQ(newline.advance, 0.0f);
    EXPECT_NEAR(newline.x, mono_advance, 1e-4);
    EXPECT_EQ(newline.kind, 0);
    EXPECT_EQ(newline.image, 0u);
    EXPECT_EQ(laid_out.glyph_tables().atlas_rect(newline), AtlasRect {});
    EXPECT_NEAR(laid_out.glyph_tables().line_height(newline), mono_row_height, 1e-4);
    EXPECT_NEAR(laid_out.rows[1].rect.min_y, mono_row_height, 1e-4);
    EXPECT_NEAR(laid_out.bounds().max_y, 2 * mono_row_height, 1e-4);

    auto trailing = lay_out(*set, single_section_job("a\n", format("mono", size), infinite));
    ASSERT_EQ(trailing.rows.size(), 2u);
    EXPECT_TRUE(trailing.rows[1].glyphs.empty());
    EXPECT_NEAR(trailing.rows[1].rect.height(), mono_row_height, 1e-4);
}

TEST(TextLayout, ShownNewlineIsAGlyphThatStillEndsTheParagraph)
{
    auto set = test_font_set();
    auto job = single_section_job("a\nb", format("mono", size), infinite);
    job->formatting_marks = 1;
    auto laid_out = lay_out(*set, job);
    EXPECT_EQ(row_texts(laid_out), (std::vector<std::string> { "a⏎", "b" }));
    TextGlyph const& newline = laid_out.rows[0].glyphs[1];
    auto& family = set->sized_family(size, FontFamily::named("mono"));
    EXPECT_EQ(newline.advance, family.replacement(0).entry.advance);
    EXPECT_TRUE(laid_out.glyph_tables().atlas_rect(newline).has_image());
    // It has a face of its own: its baseline is placed against that face's height, where a
    // glyph without one would stand half the font's height lower.
    auto const shown = family.glyph(GlyphKey { '\n', 0, job->formatting_marks, 0 });
    ASSERT_NE(shown.face, nullptr);
    float const baseline = laid_out.rows[0].glyphs[0].y;
    float const faceless = baseline + shown.face->ascent_in_points() + 0.5f * family.row_height() - laid_out.glyph_tables().font_ascent(newline);
    EXPECT_LT(newline.y, faceless - 1.0f);
}

TEST(TextLayout, EmptyMarkerSectionsLeaveOneGlyph)
{
    auto set = test_font_set();
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "ab";
    RunFormat marker = format("mono", size);
    marker.glyph_kind = 4;
    RunFormat empty = format("mono", size);
    job->sections = { TextSection { format("mono", size), 0, 2, 0 }, TextSection { marker, 2, 2, 0 }, TextSection { empty, 2, 2, 0 } };
    auto laid_out = lay_out(*set, job);
    ASSERT_EQ(laid_out.rows.size(), 1u);
    ASSERT_EQ(laid_out.rows[0].glyphs.size(), 3u);
    TextGlyph const& glyph = laid_out.rows[0].glyphs[2];
    EXPECT_EQ(glyph.chr, 0x20u);
    EXPECT_EQ(glyph.kind, 4);
    EXPECT_EQ(glyph.advance, 0.0f);
    EXPECT_NEAR(glyph.x, 2 * mono_advance, 1e-4);
    EXPECT_EQ(glyph.section_index, 1u);
    EXPECT_EQ(laid_out.glyph_tables().font_ascent(glyph), 0.0f);
    // Without a font's height it stands on the baseline.
    EXPECT_NEAR(glyph.y, laid_out.rows[0].glyphs[0].y, 1e-4);
    EXPECT_NEAR(laid_out.glyph_tables().line_height(glyph), mono_row_height, 1e-4);
    // The marker adds no depth to the row of text it ends.
    EXPECT_NEAR(laid_out.rows[0].rect.height(), mono_row_height, 1e-4);
}

TEST(TextLayout, TabsAdvanceToTheNextStop)
{
    auto set = test_font_set();
    struct Case {
        float leading_space;
        std::vector<float> stops;
        float advance;
    };
    Case const cases[] = {
        { 30, { 36, 72 }, 6 },
        { 36, { 36, 72 }, 36 },
        { 80, { 36, 72 }, mono_advance },
        { 0, {}, mono_advance },
        { 0, { 72, 36 }, 72 }, // the first greater stop in list order
    };
    for (auto const& c : cases) {
        auto job = single_section_job("\t", format("mono", size), infinite);
        job->sections[0].leading_space = c.leading_space;
        auto laid_out = lay_out(*set, job, c.stops);
        ASSERT_EQ(laid_out.rows[0].glyphs.size(), 1u);
        EXPECT_NEAR(laid_out.rows[0].glyphs[0].advance, c.advance, 1e-4) << c.leading_space;
        EXPECT_NEAR(laid_out.rows[0].glyphs[0].x, c.leading_space, 1e-4);
    }
}

TEST(TextLayout, CentredEndAndDecimalStopsPlaceTheTextAfterTheTab)
{
    auto set = test_font_set();
    float const a = mono_advance;
    struct Case {
        char const* what;
        char const* text;
        std::vector<TabStop> stops;
        // The glyph whose pen position is checked, and where it must stand.
        size_t glyph;
        float x;
    };
    Case const cases[] = {
        { "end: the text ends at the stop", "a\tbcd", { { 100, TabAlignment::End } }, 4, 100 - a },
        { "centre: the text is centred on the stop", "a\tbcd", { { 100, TabAlignment::Centre } }, 2, 100 - 1.5f * a },
        { "decimal: the point stands at the stop", "a\t12.5", { { 100, TabAlignment::Decimal } }, 4, 100 },
        { "decimal without a point ends at the stop", "a\t125", { { 100, TabAlignment::Decimal } }, 4, 100 - a },
        { "text longer than the room follows the tab", "a\tbcdef", { { 2 * a, TabAlignment::End } }, 2, a },
        { "the next tab goes on from the aligned text", "a\tb\tc", { { 50, TabAlignment::End }, { 80 } }, 4, 80 },
        { "the stop after the one passed", "abc\td", { { a, TabAlignment::End }, { 60, TabAlignment::End } }, 4, 60 - a },
    };
    for (auto const& c : cases) {
        auto laid_out = lay_out(*set, single_section_job(c.text, format("mono", size), infinite), c.stops);
        ASSERT_EQ(laid_out.rows.size(), 1u) << c.what;
        ASSERT_GT(laid_out.rows[0].glyphs.size(), c.glyph) << c.what;
        EXPECT_NEAR(laid_out.rows[0].glyphs[c.glyph].x, c.x, 1e-3) << c.what;
        // The tab takes the room: no glyph moves back over another.
        auto const& glyphs = laid_out.rows[0].glyphs;
        for (size_t g = 1; g < glyphs.size(); ++g)
            EXPECT_GE(glyphs[g].x + 1e-4f, glyphs[g - 1].x + glyphs[g - 1].advance) << c.what;
    }
}

TEST(TextLayout, TextEndingAtAStopOnTheWrapWidthStaysOnItsRow)
{
    // A footer's "Page 1 of 9" at an end stop on the right margin.
    auto set = test_font_set();
    for (int step = 0; step < 40; ++step) {
        float const wrap = 17 * mono_advance + 0.37f * static_cast<float>(step);
        auto laid_out = lay_out(*set, single_section_job("Title\tPage 1 of 9", format("mono", size), wrap), std::vector<TabStop> { { wrap, TabAlignment::End } });
        ASSERT_EQ(row_texts(laid_out), (std::vector<std::string> { "Title\tPage 1 of 9" })) << wrap;
        auto const& last = laid_out.rows[0].glyphs.back();
        EXPECT_NEAR(last.x + last.advance, wrap, 1e-3);
    }
}

TEST(TextLayout, ALeaderFillsTheRoomOfItsTab)
{
    auto set = test_font_set();
    auto job = single_section_job("a\tb", format("mono", size), infinite);
    auto plain = lay_out(*set, job, std::vector<TabStop> { { 100 } });
    auto dotted = lay_out(*set, job, std::vector<TabStop> { { 100, TabAlignment::Start, TabLeader::Dot } });
    EXPECT_TRUE(plain.rows[0].leaders.empty());
    ASSERT_EQ(dotted.rows[0].leaders.size(), 1u);
    RowLeader const& leader = dotted.rows[0].leaders[0];
    EXPECT_NEAR(leader.start, mono_advance, 1e-4);
    EXPECT_NEAR(leader.end, 100, 1e-4);
    EXPECT_NEAR(leader.advance, mono_advance, 1e-4);
    EXPECT_TRUE(leader.image.has_image());
    // The dots are drawn: whole copies on the grid of their advance between the tab's ends.
    size_t const copies = static_cast<size_t>((100 - std::ceil(leader.start / leader.advance) * leader.advance) / leader.advance);
    EXPECT_GT(copies, 10u);
    EXPECT_EQ(RowTessellator::tessellate(dotted)[0].mesh.vertices.size(), RowTessellator::tessellate(plain)[0].mesh.vertices.size() + 4 * copies);
    EXPECT_EQ(dotted.rows[0].glyphs[2].x, plain.rows[0].glyphs[2].x);
}

TEST(TextLayout, ListLabelsStandAtTheNumberPositionByTheirAlignment)
{
    // The label "12." begins at the number position (-10: a hanging indent), is centred on it,
    // or ends there; its tab goes on to the first stop after its end. Justification keeps the
    // label where it stands.
    auto set = test_font_set();
    float const label_width = 3 * mono_advance;
    float const unchecked = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        LabelAlignment alignment;
        Justification justification;
        float label_x;
        float body_x;
    };
    Case const cases[] = {
        { LabelAlignment::Start, Justification::Left, -10, 36 },
        { LabelAlignment::Centre, Justification::Left, -10 - label_width / 2, 0 },
        { LabelAlignment::End, Justification::Left, -10 - label_width, 0 },
        { LabelAlignment::End, Justification::Both, -10 - label_width, unchecked },
        { LabelAlignment::End, Justification::Start, -10 - label_width, 0 },
        { LabelAlignment::Start, Justification::Both, -10, unchecked },
    };
    for (auto const& c : cases) {
        auto job = std::make_shared<TextLayoutJob>();
        job->text = "12.\tBody text that wraps";
        RunFormat label = format("mono", size);
        label.glyph_kind = static_cast<uint8_t>(GlyphKind::ListLabel);
        label.label_alignment = static_cast<uint8_t>(c.alignment);
        job->sections = { TextSection { label, 0, 4, -10 }, TextSection { format("mono", size), 4, static_cast<uint32_t>(job->text.size()), 0 } };
        job->wrap_width = 100;
        auto laid_out = lay_out(*set, job, { 0, 36, 72 }, c.justification);
        ASSERT_GE(laid_out.rows.size(), 2u);
        auto const& glyphs = laid_out.rows[0].glyphs;
        EXPECT_NEAR(glyphs[0].x, c.label_x, 1e-4) << int(c.alignment) << " " << int(c.justification);
        if (!std::isnan(c.body_x)) {
            EXPECT_NEAR(glyphs[4].x, c.body_x, 1e-4) << int(c.alignment);
        }
        EXPECT_NEAR(laid_out.rows[1].glyphs[0].x, 0, 1e-4);
    }
}

TEST(TextLayout, RowEndingExactlyAtTheWrapWidthStays)
{
    auto set = test_font_set();
    auto natural = lay_out(*set, single_section_job("ab cd", format("mono", size), infinite));
    float width = natural.rows[0].rect.max_x;
    EXPECT_EQ(lay_out(*set, single_section_job("ab cd", format("mono", size), width)).rows.size(), 1u);
    auto narrow = lay_out(*set, single_section_job("ab cd", format("mono", size), std::nextafter(width, 0.0f)));
    EXPECT_EQ(row_texts(narrow), (std::vector<std::string> { "ab ", "cd" }));
    EXPECT_EQ(narrow.rows[1].glyphs[0].x, 0.0f);
    EXPECT_EQ(row_texts(lay_out(*set, single_section_job("ab cd ef gh ij kl", format("mono", size), infinite))).size(), 1u);
}

TEST(TextLayout, KerningScalesWithTheSizeAndTheRaisedFactor)
{
    auto set = test_font_set();
    auto& serif = *set->sized_family(20, FontFamily::named("serif")).faces()[0];
    int16_t kern = serif.kerning_face().char_kerning('A', 'V');
    ASSERT_EQ(kern, -264);
    float a_advance = serif.glyph_entry(GlyphKey { 'A' })->advance;
    RunFormat kerned = format("serif", 20);
    kerned.kerning = true;
    auto laid_out = lay_out(*set, single_section_job("AV", kerned, infinite));
    EXPECT_NEAR(laid_out.rows[0].glyphs[1].x, a_advance + kern * 20.0f / 2048, 1e-4);
    // Without kerning asked for, pairs stand at their advances.
    EXPECT_NEAR(lay_out(*set, single_section_job("AV", format("serif", 20), infinite)).rows[0].glyphs[1].x, a_advance, 1e-4);

    RunFormat raised = kerned;
    raised.vertical_align = 1;
    auto super = lay_out(*set, single_section_job("AV", raised, infinite));
    float raised_advance = serif.glyph_entry(GlyphKey { 'A', 0, 0, 1 })->advance;
    EXPECT_NEAR(super.rows[0].glyphs[1].x, raised_advance + 0.58f * kern * 20.0f / 2048, 1e-4);

    // Sections do not kern across their boundary.
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "AV";
    job->sections = { TextSection { kerned, 0, 1, 0 }, TextSection { kerned, 1, 2, 0 } };
    EXPECT_NEAR(lay_out(*set, job).rows[0].glyphs[1].x, a_advance, 1e-4);
}

TEST(TextLayout, JustifiedTextStretchesEveryRowButTheLast)
{
    auto set = test_font_set();
    auto job = single_section_job("a b\nc d e f g h", format("mono", size), 7.5f * mono_advance);
    auto laid_out = lay_out(*set, job, std::vector<float> {}, Justification::Both);
    // The space after "f" hangs past the wrap width rather than break the row before "f".
    EXPECT_EQ(row_texts(laid_out), (std::vector<std::string> { "a b⏎", "c d e f ", "g h" }));
    // The last row of the inner paragraph is stretched too: 9 whole units between its glyphs,
    // the rest shared by its two white-space glyphs, the newline included (whose own share
    // falls after it).
    float wrap = job->wrap_width;
    float row0_per_space = (wrap - 3 * mono_advance - 27) / 2;
    EXPECT_NEAR(laid_out.rows[0].glyphs[2].x, 2 * mono_advance + 18 + row0_per_space, 1e-3);
    EXPECT_NEAR(laid_out.rows[0].glyphs[3].x, 3 * mono_advance + 27 + row0_per_space, 1e-3);
    // The hanging space takes no part: less than a unit between glyphs, the rest of the half
    // advance shared by the three spaces inside the row; the hanging one follows its "f".
    float row1_per_space = (wrap - 7 * mono_advance) / 3;
    EXPECT_NEAR(laid_out.rows[1].glyphs[4].x, 4 * mono_advance + 2 * row1_per_space, 1e-3);
    EXPECT_NEAR(laid_out.rows[1].glyphs[6].x + mono_advance, wrap, 1e-3);
    EXPECT_NEAR(laid_out.rows[1].glyphs[7].x, wrap, 1e-3);
    // The job's last row keeps its natural spacing.
    ASSERT_EQ(laid_out.rows[2].glyphs.size(), 3u);
    EXPECT_NEAR(laid_out.rows[2].glyphs[2].x, 2 * mono_advance, 1e-4);
    EXPECT_EQ(laid_out.rows[2].rect.min_x, 0.0f);
}

TEST(TextLayout, GlyphsOfOneRowShareABaseline)
{
    auto set = test_font_set();
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "ab";
    RunFormat small = format("mono", size);
    RunFormat large = format("serif", 2 * size);
    job->sections = { TextSection { small, 0, 1, 5 }, TextSection { large, 1, 2, 0 } };
    auto laid_out = lay_out(*set, job);
    auto const& row = laid_out.rows[0];
    EXPECT_NEAR(row.glyphs[0].x, 5, 1e-5);
    // The small glyph sits on the large one's baseline, below the tallest ascent and the
    // line gap above it.
    EXPECT_NEAR(row.glyphs[0].y, (1825.0f + 87) / 2048 * 2 * size, 1e-4);
    EXPECT_NEAR(row.glyphs[1].y, (1825.0f + 87) / 2048 * 2 * size, 1e-4);
    // As deep as the deepest descent: the serif's, here.
    EXPECT_NEAR(row.rect.height(), 2355.0f / 2048 * 2 * size, 1e-4);

    // A taller ascent of one section and a deeper descent of the other add up.
    auto mixed = std::make_shared<TextLayoutJob>();
    mixed->text = "ab";
    mixed->sections = { TextSection { format("serif", size), 0, 1, 0 }, TextSection { format("mono", size), 1, 2, 0 } };
    auto const mixed_text = lay_out(*set, mixed);
    auto const& mixed_row = mixed_text.rows[0];
    float const ascent = std::max(1825.0f + 87, 1705.0f) / 2048 * size;
    float const descent = std::max(2355.0f - 1825 - 87, 2320.0f - 1705) / 2048 * size;
    EXPECT_NEAR(mixed_row.glyphs[1].y, ascent, 1e-4);
    EXPECT_NEAR(mixed_row.rect.height(), ascent + descent, 1e-4);
    EXPECT_EQ(row.glyphs[1].section_index, 1u);
    EXPECT_EQ(row.section_index_at_start, 0u);
}

TEST(TextLayout, BrokenRangesAndBytesDoNotStopTheLayout)
{
    auto set = test_font_set();
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "a\xFF" "b\xE2\x82";
    job->sections = { TextSection { format("mono", size), 0, 99, 0 }, TextSection { format("mono", size), 3, 1, 0 } };
    auto laid_out = lay_out(*set, job);
    EXPECT_EQ(row_texts(laid_out), (std::vector<std::string> { "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" }));
}

// A glyph holds no image or metrics of its own: its text keeps each image once, and every
// section's line height and ascent; what a glyph looks up is what its family gives it.
TEST(TextLayout, GlyphsLookUpTheirImagesAndMetricsInTheirTextsTables)
{
    auto set = test_font_set();
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "banana bread\nbanana";
    RunFormat big = format("mono", 2 * size);
    RunFormat object = format("mono", size);
    object.glyph_kind = static_cast<uint8_t>(GlyphKind::InlineObject);
    object.object_width = 30;
    object.object_height = 25;
    job->text += "\xEF\xBF\xBC";
    job->sections = { TextSection { format("mono", size), 0, 7, 0 }, TextSection { big, 7, 19, 0 }, TextSection { object, 19, 22, 0 } };
    auto laid_out = lay_out(*set, job);
    GlyphTables const& tables = laid_out.glyph_tables();
    ASSERT_EQ(tables.sections.size(), 3u);
    SizedFamily& small_family = set->sized_family(size, FontFamily::named("mono"));
    SizedFamily& big_family = set->sized_family(2 * size, FontFamily::named("mono"));
    EXPECT_EQ(tables.sections[0], (SectionMetrics { small_family.row_height(), small_family.ascent() }));
    EXPECT_EQ(tables.sections[1], (SectionMetrics { big_family.row_height(), big_family.ascent() }));
    EXPECT_EQ(tables.sections[2], (SectionMetrics { 25, 25 }));

    // "banana " small and "bread\nbanana" big: each image once.
    for (size_t i = 0; i < tables.images.size(); ++i) {
        for (size_t j = i + 1; j < tables.images.size(); ++j)
            EXPECT_FALSE(tables.images[i] == tables.images[j]) << i << " and " << j;
    }
    size_t glyphs = 0;
    for (auto const& row : laid_out.rows) {
        for (auto const& glyph : row.glyphs) {
            ++glyphs;
            if (glyph.kind == static_cast<uint8_t>(GlyphKind::InlineObject) || glyph.chr == '\n') {
                EXPECT_EQ(glyph.image, 0u);
                continue;
            }
            SizedFamily& family = glyph.section_index == 0 ? small_family : big_family;
            AtlasRect const expected = family.glyph(GlyphKey { glyph.chr, 0, 0, 0 }).entry.rect;
            EXPECT_EQ(tables.atlas_rect(glyph), expected) << char(glyph.chr);
            EXPECT_EQ(glyph.image != 0, !(expected == AtlasRect {})) << char(glyph.chr);
        }
    }
    EXPECT_EQ(glyphs, 20u);
    // b, a, n (and a space if it has an image) small; b, r, e, a, d, n big.
    EXPECT_GE(tables.images.size(), 9u);
    EXPECT_LE(tables.images.size(), 10u);
}
