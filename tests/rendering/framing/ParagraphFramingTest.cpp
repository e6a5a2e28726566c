/*
 * Frames small WordprocessingML bodies and checks the paragraph-level results: tab stops, spacing,
 * indents, flags, shading, borders, section breaks and list labels. Most tests pass one
 * paragraph's XML through only_paragraph, which runs the fixture's frame_document and hands back a
 * copy; tests needing styles, settings, numbering or several paragraphs fill a PackageParts
 * themselves and read the staged result. Expected numbers are twips divided by 16, and
 * every_45_from builds the default tab stops that the framed ones are compared with. The tests
 * share no state, so each can run alone.
 */
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// At 16 twips a unit, the default A4 page has a text area 564.125 units wide from x 90.
constexpr float left_edge = 90;
// The page is 11906 twips wide with 1440 taken off for each side margin: 9026 / 16 = 564.125.
// Sixteenths are exact in a float, which is why many checks below can compare with plain equality.
constexpr float text_width = (11906 - 1440 - 1440) / 16.0f;

// Frames a body that should hold exactly one paragraph and returns it by value, because the stages
// it was framed in end with this function. The count is checked with EXPECT, since gtest's ASSERT
// macros cannot be used in a function that returns a value. An empty result therefore has to be
// handled below before front() is dereferenced.
FramedParagraph only_paragraph(std::string const& body, bool show_marks = false)
{
    PackageParts parts;
    parts.body = body;
    auto stages = frame_document(parts, show_marks);
    auto paragraphs = body_paragraphs(stages.framed);
    EXPECT_EQ(paragraphs.size(), 1u);
    return paragraphs.empty() ? FramedParagraph {} : *paragraphs.front();
}

// Default stops every 720 twips (45 units) of the text area, from `start`, measured from an
// indent of `indent`.
std::vector<float> every_45_from(float start, float indent = 0)
{
    std::vector<float> stops;
    // The bound is tested before the indent is taken off, so an indent shifts the stops without
    // changing how many there are. From 0 this gives 0, 45, ... 540, which is 13 stops, as 585
    // lies beyond 564.125.
    for (float stop = start; stop < text_width; stop += 45)
        stops.push_back(stop - indent);
    return stops;
}

// Drops alignment and leader, so a list of stops can be compared with a plain list of floats.
std::vector<float> positions(std::span<TabStop const> stops)
{
    std::vector<float> result;
    for (auto const& stop : stops)
        result.push_back(stop.position);
    return result;
}

}

TEST(ParagraphFraming, EmptyParagraphWithoutProperties)
{
    // Showing marks may change the text of an empty paragraph but not its structure: with or
    // without them there is one segment with one section, and the format and edges are the same.
    for (bool marks : { false, true }) {
        FramedParagraph paragraph = only_paragraph("<w:p/>", marks);
        ASSERT_EQ(paragraph.segments.size(), 1u);
        EXPECT_EQ(paragraph.segments[0].text, marks ? "\u00B6" : "");
        ASSERT_EQ(paragraph.segments[0].sections.size(), 1u);
        EXPECT_EQ(paragraph.segments[0].sections[0].format->glyph_kind, 3);
        EXPECT_TRUE(paragraph.format().widow_control);
        EXPECT_EQ(paragraph.format().justification, 10);
        EXPECT_EQ(paragraph.format().line_rule, LineRule::None);
        // The spacing is an optional, and this checks that it is unset, not that it is zero.
        EXPECT_FALSE(paragraph.format().line_spacing);
        EXPECT_EQ(paragraph.x0, left_edge);
        EXPECT_EQ(paragraph.x1, left_edge + text_width);
        // The list begins with a stop at position 0, the text area's edge itself.
        EXPECT_EQ(positions(paragraph.format().tab_stops), every_45_from(0));
        // Rows wrap at the text area's edge; spaces at their ends hang past it.
        EXPECT_FLOAT_EQ(paragraph.format().wrap_width, text_width);
    }
}

TEST(ParagraphFraming, TabStops)
{
    // The lambda's auto return type copies the stops out of the temporary paragraph. Returning a
    // reference here would leave callers with a destroyed object.
    auto with_tabs = [](std::string const& tabs, std::string const& indent = {}) {
        return only_paragraph("<w:p><w:pPr><w:tabs>" + tabs + "</w:tabs>" + indent + "</w:pPr></w:p>").format().tab_stops;
    };
    // Default stops stand at every half inch past the last explicit one.
    std::vector<float> explicit_stops { 90, 180 };
    // The last explicit stop is 2880 / 16 = 180, so defaults resume at the next multiple of 45,
    // which is 225. The two explicit stops are written in descending order to show that framing
    // sorts them by position.
    auto defaults = every_45_from(225);
    explicit_stops.insert(explicit_stops.end(), defaults.begin(), defaults.end());
    EXPECT_EQ(positions(with_tabs("<w:tab w:val=\"left\" w:pos=\"2880\"/><w:tab w:val=\"start\" w:pos=\"1440\"/>")), explicit_stops);

    // Centred, end and decimal stops keep their alignment and leader; a cleared stop, a bar and
    // a stop without a kind take no tab.
    auto aligned = with_tabs("<w:tab w:val=\"center\" w:pos=\"2880\"/><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"1440\"/><w:tab w:val=\"clear\" w:pos=\"720\"/>"
                             "<w:tab w:pos=\"800\"/><w:tab w:val=\"bar\" w:pos=\"400\"/><w:tab w:val=\"decimal\" w:leader=\"underscore\" w:pos=\"4000\"/>");
    // The three stops are indexed next, so a shorter list must end the test here. More entries are
    // expected, as defaults follow the explicit stops.
    ASSERT_GE(aligned.size(), 3u);
    EXPECT_EQ(aligned[0], (TabStop { 90, TabAlignment::End, TabLeader::Dot }));
    EXPECT_EQ(aligned[1], (TabStop { 180, TabAlignment::Centre, TabLeader::None }));
    EXPECT_EQ(aligned[2], (TabStop { 250, TabAlignment::Decimal, TabLeader::Underscore }));
    // The first default stop is the first half inch past the last explicit one.
    std::vector<float> after_decimal { 90, 180, 250 };
    // 4000 / 16 = 250 is not a multiple of 45. The defaults stay on the grid counted from the edge
    // and go on at 270, not at 250 + 45 = 295.
    for (float stop : every_45_from(270))
        after_decimal.push_back(stop);
    EXPECT_EQ(positions(aligned), after_decimal);

    // Stops stand where the document puts them from the text area's edge, whatever the indent:
    // the rows start at the indent, so the stops are given from there.
    auto indented = every_45_from(225, 90);
    indented.insert(indented.begin(), 90);
    EXPECT_EQ(positions(with_tabs("<w:tab w:val=\"left\" w:pos=\"2880\"/>", "<w:ind w:left=\"1440\"/>")), indented);
    // With an indent of 22.5 the default stop at the edge becomes -22.5. Stops left of the indent
    // stay in the list with negative positions.
    EXPECT_EQ(positions(only_paragraph("<w:p><w:pPr><w:ind w:left=\"360\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>").format().tab_stops), every_45_from(0, 22.5f));
}

// Stops are measured from the text area's edge, not from a negative indent, and the default
// stops stand at the document's interval from that edge past the last explicit stop.
TEST(ParagraphFraming, TabStopsAfterANegativeIndentStandFromTheEdge)
{
    PackageParts parts;
    parts.settings = "<w:defaultTabStop w:val=\"720\"/>";
    // The indent of -720 twips puts the rows 45 units left of the text area, while the stop at 360
    // twips remains 22.5 units right of its edge.
    parts.body = "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"-720\" w:right=\"-360\"/></w:pPr>"
                 "<w:r><w:tab/><w:t>(a)</w:t><w:tab/><w:t>Equity Financing</w:t></w:r></w:p>";
    auto const stages = frame_document(parts);
    auto const paragraphs = body_paragraphs(stages.framed);
    ASSERT_EQ(paragraphs.size(), 1u);
    auto const& paragraph = *paragraphs[0];
    EXPECT_EQ(paragraph.format().indent_left, -45);
    // From the rows' origin half an inch left of the edge: the stop at a quarter inch, then
    // the defaults at a half inch, an inch, ... from the edge.
    auto const stops = positions(paragraph.format().tab_stops);
    ASSERT_GE(stops.size(), 3u);
    // Taking off a negative indent adds to the position: 22.5 - (-45) = 67.5. The defaults at 45
    // and 90 become 90 and 135 in the same way.
    EXPECT_EQ(stops[0], 22.5f + 45);
    EXPECT_EQ(stops[1], 45 + 45);
    EXPECT_EQ(stops[2], 90 + 45);

    // Another interval spaces the defaults by it, from the edge.
    parts.settings = "<w:defaultTabStop w:val=\"709\"/>";
    // Only the settings changed, so the same body is framed again. The second result gets its own
    // variable because the paragraph pointers refer into it.
    auto const other = frame_document(parts);
    auto const other_stops = positions(body_paragraphs(other.framed)[0]->format().tab_stops);
    ASSERT_GE(other_stops.size(), 2u);
    // Entry 0 is still the explicit stop. The first default past it is one interval from the edge,
    // 709 / 16 = 44.3125, held as 89.3125.
    EXPECT_FLOAT_EQ(other_stops[1], 709.0f / 16 + 45);
}

// Paragraphs with equal stops must point at one shared list, and those with different stops at
// different lists. The comparison is of addresses, so equal contents in two separate lists would
// fail.
TEST(ParagraphFraming, EqualTabStopsAreHeldOnce)
{
    PackageParts parts;
    std::string const hanging = "<w:p><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:r><w:t>h</w:t></w:r></w:p>";
    std::string const explicit_stop = "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"2880\"/></w:tabs></w:pPr><w:r><w:t>e</w:t></w:r></w:p>";
    // Three kinds of paragraph (defaults alone, hanging indent, explicit stop) appear twice in the
    // same order, so paragraph i and paragraph i + 3 should share. The repeats are not adjacent,
    // so comparing with just the previous paragraph would not be enough to find them.
    parts.body = "<w:p><w:r><w:t>a</w:t></w:r></w:p>" + hanging + explicit_stop + "<w:p><w:r><w:t>b</w:t></w:r></w:p>" + hanging + explicit_stop;
    auto stages = frame_document(parts);
    auto paragraphs = body_paragraphs(stages.framed);
    ASSERT_EQ(paragraphs.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(paragraphs[i]->format().tab_stops.shared(), nullptr) << i;
        EXPECT_EQ(paragraphs[i]->format().tab_stops.shared(), paragraphs[i + 3]->format().tab_stops.shared()) << i;
        // Comparing each kind with the ones before it covers every pair of the three once.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(paragraphs[i]->format().tab_stops.shared(), paragraphs[j]->format().tab_stops.shared()) << i << " " << j;
    }
    EXPECT_EQ(positions(paragraphs[0]->format().tab_stops), every_45_from(0));
    EXPECT_EQ(positions(paragraphs[2]->format().tab_stops).front(), 180.0f);
}

TEST(ParagraphFraming, LineSpacing)
{
    // The expected value is empty when the rule is None, which is how no usable line spacing is
    // told apart from a spacing of zero.
    struct Case {
        char const* spacing;
        LineRule rule;
        std::optional<float> value;
    };
    // The unit of w:line depends on the rule. Under auto it counts 240ths of a line, so 360 gives
    // 1.5, and a missing rule means auto. Under exact and atLeast it is in twips, so 240 gives 15
    // and 320 gives 20. An unknown rule drops the value along with the rule.
    Case const cases[] = {
        { "w:line=\"360\" w:lineRule=\"auto\"", LineRule::Auto, 1.5f },
        { "w:line=\"360\"", LineRule::Auto, 1.5f },
        { "w:line=\"240\" w:lineRule=\"exact\"", LineRule::Exact, 15.0f },
        { "w:line=\"320\" w:lineRule=\"atLeast\"", LineRule::AtLeast, 20.0f },
        { "w:line=\"320\" w:lineRule=\"sometimes\"", LineRule::None, std::nullopt },
        { "w:before=\"240\" w:after=\"160\"", LineRule::None, std::nullopt },
    };
    for (auto const& c : cases) {
        auto paragraph = only_paragraph(std::string("<w:p><w:pPr><w:spacing ") + c.spacing + "/></w:pPr></w:p>");
        EXPECT_EQ(paragraph.format().line_rule, c.rule) << c.spacing;
        EXPECT_EQ(paragraph.format().line_spacing, c.value) << c.spacing;
    }
    auto spaced = only_paragraph("<w:p><w:pPr><w:spacing w:before=\"240\" w:after=\"160\"/></w:pPr></w:p>");
    EXPECT_EQ(spaced.format().space_before, 15.0f);
    EXPECT_EQ(spaced.format().space_after, 10.0f);
}

TEST(ParagraphFraming, IndentsSwapOnlyInRightToLeftParagraphs)
{
    struct Case {
        char const* properties;
        float left;
        float right;
    };
    // Right justification alone swaps nothing; w:bidi does, moving the 45 from left to right. When
    // both spellings are present, left wins over start: 720 gives 45, where start's 320 would give
    // 20.
    Case const cases[] = {
        { "<w:ind w:left=\"720\" w:hanging=\"360\"/>", 45, 0 },
        { "<w:jc w:val=\"right\"/><w:ind w:left=\"720\" w:hanging=\"360\"/>", 45, 0 },
        { "<w:bidi/><w:ind w:left=\"720\" w:hanging=\"360\"/>", 0, 45 },
        { "<w:ind w:start=\"320\" w:left=\"720\" w:end=\"160\"/>", 45, 10 },
        { "<w:ind w:start=\"320\" w:right=\"480\"/>", 20, 30 },
    };
    for (auto const& c : cases) {
        auto paragraph = only_paragraph(std::string("<w:p><w:pPr>") + c.properties + "</w:pPr><w:r><w:t>text</w:t></w:r></w:p>");
        EXPECT_EQ(paragraph.format().indent_left, c.left) << c.properties;
        EXPECT_EQ(paragraph.format().indent_right, c.right) << c.properties;
        // Both indents narrow the rows, so left 45 and right 10 leave 564.125 - 55 = 509.125.
        EXPECT_FLOAT_EQ(paragraph.format().wrap_width, text_width - c.left - c.right) << c.properties;
    }
    auto hanging = only_paragraph("<w:p><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:r><w:t>text</w:t></w:r></w:p>");
    // A hanging indent reaches framing as negative space before the first section: 360 / 16 = 22.5
    // units back from the indent at 45.
    EXPECT_EQ(hanging.segments[0].sections[0].leading_space, -22.5f);
    // The default stops from the text area's edge, and the hanging indent's at the indent.
    auto hanging_stops = every_45_from(0, 45);
    // Measured from the indent of 45, the defaults read -45, 0, 45, and so on. The hanging indent
    // adds its own stop at 0, so that position stands twice; the expected list must keep both
    // entries.
    hanging_stops.insert(hanging_stops.begin() + 2, 0.0f);
    EXPECT_EQ(positions(hanging.format().tab_stops), hanging_stops);
    auto first_line = only_paragraph("<w:p><w:pPr><w:ind w:firstLine=\"360\"/></w:pPr><w:r><w:t>text</w:t></w:r></w:p>");
    EXPECT_EQ(first_line.segments[0].sections[0].leading_space, 22.5f);
    // A first-line indent moves only the first row's text. Unlike a hanging indent, it adds no
    // stop and shifts none.
    EXPECT_EQ(positions(first_line.format().tab_stops), every_45_from(0));
}

TEST(ParagraphFraming, FlagsJustificationAndShading)
{
    auto paragraph = only_paragraph("<w:p><w:pPr><w:pStyle w:val=\"Body\"/><w:keepNext/><w:keepLines/><w:pageBreakBefore/><w:widowControl w:val=\"0\"/>"
                                    "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/><w:contextualSpacing/><w:jc w:val=\"both\"/></w:pPr></w:p>");
    ASSERT_TRUE(paragraph.format().style);
    EXPECT_EQ(*paragraph.format().style, "Body");
    EXPECT_TRUE(paragraph.format().keep_lines && paragraph.format().page_break_before && paragraph.format().contextual_spacing);
    EXPECT_FALSE(paragraph.format().widow_control);
    // Compare the 10 that a paragraph without w:jc gets in the first test.
    EXPECT_EQ(paragraph.format().justification, 3);
    EXPECT_EQ(paragraph.shading(), (quarvel::stdx::Color { 255, 255, 0, 255 }));
    // A solid pattern is painted in w:color, so a fill alone gives no shading. The border test
    // below has the case where solid does have a colour.
    EXPECT_FALSE(only_paragraph("<w:p><w:pPr><w:shd w:val=\"solid\" w:fill=\"FFFF00\"/></w:pPr></w:p>").shading());
    // An automatic fill names no colour, so it counts as no shading rather than as black or white.
    EXPECT_FALSE(only_paragraph("<w:p><w:pPr><w:shd w:val=\"clear\" w:fill=\"auto\"/></w:pPr></w:p>").shading());
}

TEST(ParagraphFraming, BordersWithTheirDistancesAndFromTheStyle)
{
    auto paragraph = only_paragraph("<w:p><w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"4\" w:color=\"FF0000\"/>"
                                    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"8\"/><w:bottom w:val=\"nil\"/><w:between w:val=\"single\" w:sz=\"4\" w:space=\"1\"/>"
                                    "</w:pBdr><w:ind w:left=\"720\"/><w:shd w:val=\"solid\" w:color=\"00FF00\"/></w:pPr></w:p>");
    ASSERT_TRUE(paragraph.borders());
    auto const& borders = *paragraph.borders();
    ASSERT_TRUE(borders.top);
    // Border widths are in eighths of a point and distances in whole points, and a point is 20 /
    // 16 = 1.25 units. So sz 8 is one point, 1.25 units, and the space of 4 points below is 5
    // units.
    EXPECT_EQ(borders.top->width, 1.25f);
    EXPECT_EQ(borders.top->color, (quarvel::stdx::Color { 255, 0, 0, 255 }));
    EXPECT_EQ(borders.space_top, 5);
    // The room the top line takes: its distance and its width; a nil bottom takes none.
    EXPECT_EQ(borders.above(), 6.25f);
    EXPECT_FALSE(borders.bottom);
    EXPECT_EQ(borders.below(), 0);
    // One point of distance gives 1.25 and a line of half a point gives 0.625.
    EXPECT_EQ(borders.between_room(), 1.25f + 0.625f);
    // The left line stands its distance outside the indent.
    EXPECT_FLOAT_EQ(borders.left_edge, left_edge + 45 - 10 - 0.3125f);
    EXPECT_EQ(paragraph.shading(), (quarvel::stdx::Color { 0, 255, 0, 255 }));

    // A paragraph style's borders and shading reach its paragraphs.
    PackageParts parts;
    parts.styles = "<w:style w:type=\"paragraph\" w:styleId=\"Boxed\"><w:name w:val=\"Boxed\"/><w:pPr><w:pBdr><w:bottom w:val=\"double\" w:sz=\"6\"/>"
                   "</w:pBdr><w:shd w:val=\"clear\" w:fill=\"DDDDDD\"/></w:pPr></w:style>";
    parts.body = "<w:p><w:pPr><w:pStyle w:val=\"Boxed\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
    auto stages = frame_document(parts);
    auto const paragraphs = body_paragraphs(stages.framed);
    ASSERT_EQ(paragraphs.size(), 1u);
    ASSERT_TRUE(paragraphs[0]->borders());
    EXPECT_TRUE(paragraphs[0]->borders()->bottom);
    EXPECT_EQ(paragraphs[0]->shading(), (quarvel::stdx::Color { 0xDD, 0xDD, 0xDD, 255 }));
    // No lines, no borders.
    EXPECT_FALSE(only_paragraph("<w:p><w:pPr><w:pBdr><w:top w:val=\"none\"/></w:pBdr></w:pPr></w:p>").borders());
}

// A paragraph that exists just to carry a section break must produce no segment, even with marks
// shown, where an ordinary empty paragraph would still have one.
TEST(ParagraphFraming, SectionBreakParagraphKeepsNoMarkSegment)
{
    for (bool marks : { false, true }) {
        PackageParts parts;
        parts.body = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p/>";
        auto stages = frame_document(parts, marks);
        auto const& first = *stages.framed.sections[0].body[0].as_paragraph();
        EXPECT_TRUE(first.section_break);
        EXPECT_TRUE(first.segments.empty());
    }
    // Text in the same paragraph keeps its segment, so the rule is about the mark standing alone
    // and not about the w:sectPr itself. The braces fill the first member of PackageParts, its
    // body.
    auto with_text = frame_document(PackageParts { "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>end</w:t></w:r></w:p>" });
    EXPECT_EQ(with_text.framed.sections[0].body[0].as_paragraph()->segments.size(), 1u);
}

TEST(ParagraphFraming, ListLabelComesFirst)
{
    PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    parts.body = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>";
    auto stages = frame_document(parts);
    auto const& paragraph = *body_paragraphs(stages.framed).front();
    EXPECT_EQ(paragraph.segments[0].text, "1.\tItem");
    EXPECT_EQ(paragraph.segments[0].sections[0].format->glyph_kind, 2);
    EXPECT_EQ(paragraph.segments[0].sections[0].format->color, reference_color);
    // The label's section covers "1." and the tab after it, three bytes, so the paragraph's own
    // text begins at byte 3.
    EXPECT_EQ(paragraph.segments[0].sections[1].byte_start, 3u);
}

TEST(ParagraphFraming, AHugePageGetsABoundedNumberOfDefaultStops)
{
    PackageParts parts;
    // The width still fits a 32-bit integer, but at 45 units a stop it would ask for about 2.8
    // million stops.
    parts.body = "<w:p/><w:sectPr><w:pgSz w:w=\"2000000000\" w:h=\"16838\"/></w:sectPr>";
    auto stages = frame_document(parts);
    auto const& paragraph = *body_paragraphs(stages.framed).front();
    EXPECT_EQ(paragraph.format().tab_stops.size(), 1000u);
    // The cap keeps the stops nearest the edge: the first is at 0, so the thousandth is at 999 *
    // 45 = 44955.
    EXPECT_EQ(paragraph.format().tab_stops.back().position, 999 * 45.0f);
}
