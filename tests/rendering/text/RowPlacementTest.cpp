#include "rendering/text/RowPlacement.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quarvel::rendering;

namespace {

TextRow row_of(std::u32string const& text, float x = 0)
{
    TextRow row;
    for (char32_t c : text) {
        TextGlyph glyph;
        glyph.chr = c;
        glyph.x = x;
        glyph.advance = 1;
        row.glyphs.push_back(glyph);
        x += 1;
    }
    row.rect = Rect { row.glyphs.empty() ? 0 : row.glyphs.front().x, 0, x, 0 };
    return row;
}

std::vector<float> xs(TextRow const& row)
{
    std::vector<float> result;
    for (auto const& glyph : row.glyphs)
        result.push_back(glyph.x);
    return result;
}

TextLayoutJob job_of(float wrap_width, float leading_space = 0)
{
    TextLayoutJob job;
    job.wrap_width = wrap_width;
    job.sections.push_back(TextSection { RunFormat {}, 0, 0, leading_space });
    return job;
}

}

TEST(RowPlacement, AlignsRowsToTheirAnchor)
{
    struct Case {
        Justification justification;
        std::vector<float> xs;
        float min_x;
        float max_x;
    };
    Case const cases[] = {
        { Justification::Left, { 0, 1, 2 }, 0, 3 },
        { Justification::Start, { 0, 1, 2 }, 0, 3 },
        { Justification::End, { 0, 1, 2 }, 0, 3 },
        { Justification::Right, { -3, -2, -1 }, -3, 0 },
        { Justification::Center, { -1.5f, -0.5f, 0.5f }, -1.5f, 1.5f },
        { Justification::Both, { 0, 1, 2 }, 0, 3 }, // a last row keeps its spacing
    };
    for (auto const& c : cases) {
        std::vector<TextRow> rows { row_of(U"abc") };
        RowPlacement::align_rows(rows, job_of(10), c.justification, 1);
        EXPECT_EQ(xs(rows[0]), c.xs) << int(c.justification);
        EXPECT_EQ(rows[0].rect.min_x, c.min_x) << int(c.justification);
        EXPECT_EQ(rows[0].rect.max_x, c.max_x) << int(c.justification);
    }
}

TEST(RowPlacement, JustifiedRowsSpreadWholePixelsBetweenGlyphsAndTheRestOverSpaces)
{
    std::vector<TextRow> rows { row_of(U"ab cd"), row_of(U"ef gh"), row_of(U"i") };
    RowPlacement::align_rows(rows, job_of(10), Justification::Both, 1);
    // 5 units of room: 1 per glyph gap (1.25 floored to the pixel), the last 1 to the space.
    EXPECT_EQ(xs(rows[0]), (std::vector<float> { 0, 2, 4, 7, 9 }));
    EXPECT_EQ(rows[0].rect.max_x, 10.0f);
    EXPECT_EQ(xs(rows[1]), (std::vector<float> { 0, 2, 4, 7, 9 }));
    EXPECT_EQ(xs(rows[2]), (std::vector<float> { 0 }));

    // The glyph gap is floored to whole pixels: at two pixels per point it keeps halves.
    std::vector<TextRow> coarse { row_of(U"ab cd"), row_of(U"x") };
    RowPlacement::align_rows(coarse, job_of(11), Justification::Both, 1);
    EXPECT_EQ(xs(coarse[0]), (std::vector<float> { 0, 2, 4, 8, 10 }));
    std::vector<TextRow> fine { row_of(U"ab cd"), row_of(U"x") };
    RowPlacement::align_rows(fine, job_of(11), Justification::Both, 2);
    EXPECT_EQ(xs(fine[0]), (std::vector<float> { 0, 2.5f, 5, 7.5f, 10 }));

    // Without spaces every gap takes an equal share; a no-break space counts as a space.
    std::vector<TextRow> letters { row_of(U"abcde"), row_of(U"a\u00A0b"), row_of(U"x") };
    RowPlacement::align_rows(letters, job_of(9), Justification::Both, 1);
    EXPECT_EQ(xs(letters[0]), (std::vector<float> { 0, 2, 4, 6, 8 }));
    EXPECT_EQ(xs(letters[1]), (std::vector<float> { 0, 4, 8 }));

    // An infinite wrap width never stretches.
    std::vector<TextRow> open { row_of(U"ab cd"), row_of(U"x") };
    RowPlacement::align_rows(open, job_of(std::numeric_limits<float>::infinity()), Justification::Both, 1);
    EXPECT_EQ(xs(open[0]), (std::vector<float> { 0, 1, 2, 3, 4 }));
}

TEST(RowPlacement, FirstRowKeepsTheLeadingSpace)
{
    std::vector<TextRow> rows { row_of(U"ab", 4), row_of(U"cd", 1) };
    RowPlacement::align_rows(rows, job_of(20, 4), Justification::Right, 1);
    // The row's own leading space stays inside its extent.
    EXPECT_EQ(xs(rows[0]), (std::vector<float> { -2, -1 }));
    EXPECT_EQ(rows[0].rect.min_x, -6.0f);
    EXPECT_EQ(xs(rows[1]), (std::vector<float> { -3, -2 }));
}

TEST(RowPlacement, StacksRowsAndPlacesBaselines)
{
    // Line heights 10, 14 and 30 by section, no ascent.
    std::vector<SectionMetrics> const sections { { 10, 0 }, { 14, 0 }, { 30, 0 } };
    std::vector<TextRow> rows { row_of(U"ab"), TextRow {}, row_of(U"c") };
    rows[0].glyphs[1].section_index = 1;
    rows[1].rect = Rect { 0, 0, 0, 9 };
    TextGlyph mark;
    mark.chr = U'¶';
    mark.kind = 3;
    mark.section_index = 2;
    rows[2].glyphs.push_back(mark);
    RowFaces faces(1);
    faces[0] = std::vector<GlyphFace>(rows[0].glyphs.size(), GlyphFace { 13, 11, 8 });
    float height = RowPlacement::place_rows(rows, faces, sections);
    EXPECT_EQ(rows[0].rect.min_y, 0.0f);
    EXPECT_EQ(rows[0].rect.max_y, 14.0f);
    EXPECT_EQ(rows[1].rect.min_y, 14.0f);
    EXPECT_EQ(rows[1].rect.max_y, 23.0f);
    // The paragraph mark counts only while the row has no height yet.
    EXPECT_EQ(rows[2].rect.max_y, 33.0f);
    EXPECT_EQ(height, 33.0f);
    EXPECT_EQ(rows[0].glyphs[0].y, 8.0f + 1.0f);
    EXPECT_EQ(rows[2].glyphs[0].y, 23.0f);

    std::vector<TextRow> lonely_mark { TextRow {} };
    lonely_mark[0].glyphs.push_back(mark);
    EXPECT_EQ(RowPlacement::place_rows(lonely_mark, {}, sections), 30.0f);

    // The marker a page or column break leaves has no ascent: after text it adds no depth.
    TextGlyph marker;
    marker.chr = U' ';
    marker.kind = 4;
    marker.section_index = 2;
    std::vector<TextRow> broken { row_of(U"ab"), TextRow {} };
    broken[0].glyphs[1].section_index = 1;
    broken[0].glyphs.push_back(marker);
    broken[1].glyphs.push_back(marker);
    EXPECT_EQ(RowPlacement::place_rows(broken, {}, sections), 14.0f + 30.0f);
    EXPECT_EQ(broken[0].rect.max_y, 14.0f);
}

// The empty marker of an anchored drawing or a comment reference adds no depth wherever it
// stands in the row, and beside the paragraph mark alone the mark gives the row its height.
TEST(RowPlacement, AnEmptyMarkerAddsNoHeightWhereverItStands)
{
    // Line heights 10, 14 and 30 by section, no ascent.
    std::vector<SectionMetrics> const sections { { 10, 0 }, { 14, 0 }, { 30, 0 } };
    TextGlyph marker;
    marker.chr = U' ';
    marker.kind = 4;
    marker.section_index = 2;
    TextGlyph mark;
    mark.chr = U'¶';
    mark.kind = 3;
    mark.section_index = 1;

    std::vector<TextRow> leading { TextRow {} };
    leading[0].glyphs.push_back(marker);
    for (auto const& glyph : row_of(U"ab").glyphs)
        leading[0].glyphs.push_back(glyph);
    EXPECT_EQ(RowPlacement::place_rows(leading, {}, sections), 10.0f) << "a marker before the text";

    std::vector<TextRow> alone { TextRow {} };
    alone[0].glyphs.push_back(marker);
    alone[0].glyphs.push_back(mark);
    EXPECT_EQ(RowPlacement::place_rows(alone, {}, sections), 14.0f) << "a marker before the paragraph mark";

    std::vector<TextRow> only { TextRow {} };
    only[0].glyphs.push_back(marker);
    EXPECT_EQ(RowPlacement::place_rows(only, {}, sections), 30.0f) << "a marker alone";
}

// A justified row spreads its room over its spaces only: the empty marker of an anchored drawing
// or a comment reference, inside a word or beside a space, takes none of it.
TEST(RowPlacement, AJustifiedRowGivesAnEmptyMarkerNoRoom)
{
    TextGlyph marker;
    marker.chr = U' ';
    marker.kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
    for (size_t at : { size_t(1), size_t(3) }) {
        TextRow const plain = row_of(U"ab cd ef");
        TextRow row;
        row.rect = plain.rect;
        for (size_t g = 0; g < plain.glyphs.size(); ++g) {
            if (g == at) {
                marker.x = plain.glyphs[g].x;
                row.glyphs.push_back(marker);
            }
            row.glyphs.push_back(plain.glyphs[g]);
        }
        std::vector<TextRow> rows { row, row_of(U"x") };
        RowPlacement::align_rows(rows, job_of(11), Justification::Both, 1);
        std::vector<float> letters;
        for (auto const& glyph : rows[0].glyphs) {
            if (glyph.kind != marker.kind)
                letters.push_back(glyph.x);
        }
        // 3 units of room, less than a pixel a glyph gap: half to each of the two spaces.
        EXPECT_EQ(letters, (std::vector<float> { 0, 1, 2, 4.5f, 5.5f, 6.5f, 9, 10 })) << "the marker before glyph " << at;
    }
}
