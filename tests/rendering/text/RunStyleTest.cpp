/*
 * Checks how a run's style becomes the format that text is drawn with, and how formatted runs are
 * gathered into the segments of a framed paragraph. The style tests start from a plain style,
 * change some fields and convert it for light or dark mode, where the final colour depends on the
 * run's colour, its weight and font, its background and the mode. The paragraph tests follow the
 * state of the segments: text goes to the open last segment, and once that one is closed the next
 * text starts another.
 */
#include "rendering/framing/FramedBlock.h"
#include "rendering/text/CoverageCurve.h"
#include "rendering/text/RunStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace quarvel::rendering;
using quarvel::stdx::Color;

namespace {

constexpr Color black { 0, 0, 0, 255 };
constexpr Color white { 255, 255, 255, 255 };
constexpr Color pure_red { 255, 0, 0, 255 };

}

TEST(RunStyle, PlainStyleIsTenPointsAtTheContextsScale)
{
    // The size is ten divided by the scale: 10 / 0.8 = 12.5 and 10 / 0.4 = 25.
    EXPECT_FLOAT_EQ(RunStyle::plain("a", 0.8f).font_size, 12.5f);
    EXPECT_FLOAT_EQ(RunStyle::plain("a", 0.4f).font_size, 25.0f);
    RunStyle style = RunStyle::plain("abc", 0.8f);
    EXPECT_EQ(style.font_family, FontFamily::noto());
    // Code 0 draws a single underline, so a plain style needs a nonzero code; 17 draws no line.
    EXPECT_EQ(style.underline, 17);
    // The colour stays unset, which leaves the choice to the conversion, where mode and background
    // are known.
    EXPECT_FALSE(style.color);
}

TEST(RunStyle, ColourOfTheFormat)
{
    // The background comes last and has a default, so cases without a highlight can leave it out.
    struct Case {
        char const* name;
        FontFamily family;
        bool bold;
        std::optional<Color> color;
        DarkMode mode;
        Color expected;
        std::optional<Color> background {};
    };
    constexpr Color near_black { 0x1d, 0x20, 0x21, 0xff };
    constexpr Color dark_grey { 0x49, 0x4a, 0x4b, 0xff };
    constexpr Color yellow { 0xff, 0xff, 0x00, 0xff };
    // An explicit black is treated like no colour and turns white in dark mode. Bold text without
    // a colour gets a grey instead, unless the family is exactly "arial bold": the name is
    // compared with its case, so "Arial Bold" still gets the grey. A solid yellow background keeps
    // black text black in dark mode, while the translucent one changes nothing: near black becomes
    // the same light shade as without a background.
    Case const cases[] = {
        { "no colour", FontFamily::noto(), false, std::nullopt, DarkMode::Off, black },
        { "no colour, dark", FontFamily::noto(), false, std::nullopt, DarkMode::On, white },
        { "explicit black", FontFamily::noto(), false, black, DarkMode::Off, black },
        { "explicit black, dark", FontFamily::noto(), false, black, DarkMode::On, white },
        { "bold Noto", FontFamily::noto(), true, std::nullopt, DarkMode::Off, Color { 0x14, 0x14, 0x14, 0xff } },
        { "bold Noto, dark", FontFamily::noto(), true, std::nullopt, DarkMode::On, Color { 0xa0, 0xa0, 0xa0, 0xff } },
        { "bold arial bold", FontFamily::named("arial bold"), true, std::nullopt, DarkMode::Off, black },
        { "bold arial bold, dark", FontFamily::named("arial bold"), true, std::nullopt, DarkMode::On, white },
        { "bold in red", FontFamily::noto(), true, pure_red, DarkMode::Off, pure_red },
        { "bold in a face named Bold", FontFamily::named("Arial Bold"), true, std::nullopt, DarkMode::Off, Color { 0x14, 0x14, 0x14, 0xff } },
        // Dark colours the dark page would hide show light; in the light theme as they are.
        { "near black", FontFamily::noto(), false, near_black, DarkMode::Off, near_black },
        { "near black, dark", FontFamily::noto(), false, near_black, DarkMode::On, Color { 0xf8, 0xf8, 0xf9, 0xff } },
        { "dark grey, dark", FontFamily::noto(), false, dark_grey, DarkMode::On, Color { 0xb9, 0xba, 0xba, 0xff } },
        { "red, dark", FontFamily::noto(), false, pure_red, DarkMode::On, Color { 0xff, 0x1c, 0x1c, 0xff } },
        { "yellow, dark", FontFamily::noto(), false, yellow, DarkMode::On, yellow },
        // Highlighted text is read against its highlight.
        { "black on yellow, dark", FontFamily::noto(), false, black, DarkMode::On, black, yellow },
        { "no colour on yellow, dark", FontFamily::noto(), false, std::nullopt, DarkMode::On, black, yellow },
        { "near black on translucent shading, dark", FontFamily::noto(), false, near_black, DarkMode::On, Color { 0xf8, 0xf8, 0xf9, 0xff }, Color { 0x52, 0x52, 0, 0x52 } },
    };
    for (auto const& c : cases) {
        RunStyle style = RunStyle::plain("x", 0.8f);
        style.font_family = c.family;
        style.bold = c.bold;
        style.color = c.color;
        style.background = c.background;
        // The conversion works from the fields as they are now, so it has to follow all the
        // assignments above.
        EXPECT_EQ(style.to_format(c.mode).color, c.expected) << c.name;
    }
}

TEST(RunStyle, AutomaticTextReadsOnASolidFill)
{
    // On a highlight or shading, text in the automatic colour is black on a light fill and
    // white on a dark one, in light and dark mode alike; a colour the run names stays.
    struct Case {
        char const* name;
        Color fill;
        std::optional<Color> color;
        bool bold;
        Color expected;
    };
    // What counts is the brightness of the whole fill, not its strongest channel: 0x80 in all
    // three channels still takes black text, while 0x80 in blue or red alone takes white. Bold
    // text on dark blue gets the grey used for dark mode, even in light mode.
    Case const cases[] = {
        { "yellow", Color { 255, 255, 0, 255 }, std::nullopt, false, black },
        { "light grey", Color { 0xc0, 0xc0, 0xc0, 255 }, std::nullopt, false, black },
        { "dark grey", Color { 0x80, 0x80, 0x80, 255 }, std::nullopt, false, black },
        { "dark blue", Color { 0, 0, 0x80, 255 }, std::nullopt, false, white },
        { "black", Color { 0, 0, 0, 255 }, std::nullopt, false, white },
        { "explicit black on dark red", Color { 0x80, 0, 0, 255 }, black, false, white },
        { "red on black", Color { 0, 0, 0, 255 }, pure_red, false, pure_red },
        { "bold on dark blue", Color { 0, 0, 0x80, 255 }, std::nullopt, true, Color { 0xa0, 0xa0, 0xa0, 0xff } },
    };
    // The same expectations hold in both modes, because a solid fill takes the place of the page
    // behind the text.
    for (DarkMode mode : { DarkMode::Off, DarkMode::On }) {
        for (auto const& c : cases) {
            RunStyle style = RunStyle::plain("x", 0.8f);
            style.background = c.fill;
            style.color = c.color;
            style.bold = c.bold;
            EXPECT_EQ(style.to_format(mode).color, c.expected) << c.name << (mode == DarkMode::On ? ", dark" : "");
        }
    }
}

TEST(RunStyle, OnlySingleAndDoubleUnderlinesDraw)
{
    // The range includes 17, the code of a plain style, so the default is covered as well.
    for (uint8_t code = 0; code <= 17; ++code) {
        RunStyle style = RunStyle::plain("x", 0.8f);
        style.underline = code;
        style.color = pure_red;
        auto format = style.to_format(DarkMode::Off);
        // Single and double underline are separate strokes, and code 2 sets the double one without
        // the single one.
        EXPECT_EQ(format.underline.is_present(), code == 0) << int(code);
        EXPECT_EQ(format.double_underline.is_present(), code == 2) << int(code);
        if (code == 0) {
            EXPECT_EQ(format.underline, (Stroke { 1.0f, pure_red }));
        }
    }
}

TEST(RunStyle, StrikesAndUnderlineTakeTheFinalTextColour)
{
    RunStyle style = RunStyle::plain("x", 0.8f);
    // Explicit black turns white in dark mode. Lines that took the style's own colour would stay
    // black and differ from their text.
    style.color = black;
    style.underline = 0;
    style.strikethrough = true;
    // The two strikethrough flags are independent: with both set, both strokes are present.
    style.double_strikethrough = true;
    auto format = style.to_format(DarkMode::On);
    EXPECT_EQ(format.underline, (Stroke { 1.0f, white }));
    EXPECT_EQ(format.strikethrough, (Stroke { 1.0f, white }));
    EXPECT_EQ(format.double_strikethrough, (Stroke { 1.0f, white }));
}

TEST(RunStyle, FormatCarriesTheFlagsAndNoLineHeight)
{
    RunStyle style = RunStyle::plain("x", 0.8f);
    style.italic = style.small_caps = style.page_field = true;
    style.vertical_align = 2;
    style.glyph_kind = 1;
    // A translucent background is passed on with its alpha unchanged, not blended with the page.
    style.background = Color { 0x52, 0x52, 0, 0x52 };
    auto format = style.to_format(DarkMode::Off);
    EXPECT_TRUE(format.italic && format.small_caps && format.page_field);
    EXPECT_FALSE(format.bold);
    EXPECT_EQ(format.vertical_align, 2);
    EXPECT_EQ(format.glyph_kind, 1);
    EXPECT_EQ(format.background, (Color { 0x52, 0x52, 0, 0x52 }));
    // The style sets no line height of its own, so the format's field stays empty.
    EXPECT_FALSE(format.line_height);
    // The format's background is a plain colour, not an optional one; a style without a background
    // gives the default colour.
    EXPECT_EQ(RunStyle::plain("x", 0.8f).to_format(DarkMode::Off).background, Color {});
}

TEST(FramedSegment, AppendedRunsGiveConsecutiveByteRanges)
{
    FramedSegment segment;
    // The text is passed separately from the format, so the style can be built with an empty
    // string.
    segment.append_run("ab", RunStyle::plain("", 0.8f).to_format(DarkMode::Off));
    segment.append_run("cd", RunStyle::plain("", 0.8f).to_format(DarkMode::Off));
    // An empty run still adds a section, one that covers no bytes.
    segment.append_run("", RunStyle::plain("", 0.8f).to_format(DarkMode::Off));
    EXPECT_EQ(segment.text, "abcd");
    ASSERT_EQ(segment.sections.size(), 3u);
    // Ranges are half open: "ab" covers bytes 0 to 2 and "cd" starts at 2, where the first one
    // ends.
    EXPECT_EQ(segment.sections[0].byte_start, 0u);
    EXPECT_EQ(segment.sections[0].byte_end, 2u);
    EXPECT_EQ(segment.sections[1].byte_start, 2u);
    EXPECT_EQ(segment.sections[1].byte_end, 4u);
    EXPECT_EQ(segment.sections[2].byte_start, segment.sections[2].byte_end);
    EXPECT_EQ(segment.sections[1].leading_space, 0.0f);
}

TEST(FramedParagraph, OpenSegmentStartsANewOneAfterAClosedOne)
{
    FramedParagraph paragraph;
    FramedSegment& first = paragraph.open_segment();
    // While the last segment is open, asking again returns the very same object, which is why
    // addresses are compared.
    EXPECT_EQ(&first, &paragraph.open_segment());
    // Closing marks the segment but adds none; the second segment appears with the next request
    // for an open one.
    paragraph.close(0);
    paragraph.open_segment();
    EXPECT_EQ(paragraph.segments.size(), 2u);
    EXPECT_TRUE(paragraph.closed(0));
    EXPECT_FALSE(paragraph.closed(1));
}

TEST(FramedParagraph, ClosedSegmentsAreKeptWhereverTheyStand)
{
    // Segments made in place, closed by hand (any of them, not only the last), then the last
    // dropped when it is open.
    struct Case {
        char const* what;
        size_t segments;
        // Each pair is a segment's index and whether a column break closes it.
        std::vector<std::pair<size_t, bool>> closes;
        bool drop_last;
        // Per segment: closed, and by a column break.
        std::vector<std::pair<bool, bool>> expected;
    };
    // In the last two cases the third segment is dropped. If segment 1 was closed, it is now a
    // closed last segment, so the next text opens a third one. If segment 0 was closed instead,
    // segment 1 is open and takes the text itself.
    Case const cases[] = {
        { "none closed", 3, {}, false, { { false, false }, { false, false }, { false, false } } },
        { "the middle one", 3, { { 1, true } }, false, { { false, false }, { true, true }, { false, false } } },
        { "the last one", 2, { { 1, false } }, false, { { false, false }, { true, false } } },
        { "the first and the middle one", 3, { { 0, false }, { 1, true } }, false, { { true, false }, { true, true }, { false, false } } },
        { "the one before the dropped one", 3, { { 1, true } }, true, { { false, false }, { true, true } } },
        { "not the one before the dropped one", 3, { { 0, true } }, true, { { true, true }, { false, false } } },
    };
    for (auto const& c : cases) {
        FramedParagraph paragraph;
        // Adding segments directly, not through open_segment, allows several open ones side by
        // side.
        for (size_t s = 0; s < c.segments; ++s)
            paragraph.segments.emplace_back();
        for (auto const& [segment, column] : c.closes)
            paragraph.close(segment, column);
        // The drop comes after the closes, so it also shows that removing the last segment leaves
        // the marks of the earlier ones in place.
        if (c.drop_last)
            paragraph.drop_open_segment();
        ASSERT_EQ(paragraph.segments.size(), c.expected.size()) << c.what;
        for (size_t s = 0; s < c.expected.size(); ++s) {
            EXPECT_EQ(paragraph.closed(s), c.expected[s].first) << c.what << " " << s;
            EXPECT_EQ(paragraph.column_break(s), c.expected[s].second) << c.what << " " << s;
        }
        // An open last segment takes the next text; a closed one makes way for a new one.
        bool const last_closed = c.expected.back().first;
        paragraph.open_segment();
        EXPECT_EQ(paragraph.segments.size(), c.expected.size() + (last_closed ? 1 : 0)) << c.what;
        // Opening a segment must not shift or clear the marks of those before it.
        for (size_t s = 0; s < c.expected.size(); ++s)
            EXPECT_EQ(paragraph.closed(s), c.expected[s].first) << c.what << " " << s;
        EXPECT_FALSE(paragraph.closed(paragraph.segments.size() - 1)) << c.what;
    }
}

TEST(FramedParagraph, CommentEntryIsFoundOrAddedAtTheParagraphsEdges)
{
    FramedParagraph paragraph;
    paragraph.x0 = 10;
    paragraph.x1 = 90;
    // No entry 5 exists yet, so one is created with the paragraph's edges, 10 and 90. The edges
    // must therefore be set before the first request.
    FramedComment& added = paragraph.comment_entry(5);
    added.anchor = 3;
    // The anchor written through the reference is found again, so the second request returned the
    // stored entry and not a fresh one.
    EXPECT_EQ(paragraph.comment_entry(5).anchor, 3u);
    // The sign is part of the key: -5 does not match 5 and gets an entry of its own, which makes
    // two in total.
    EXPECT_EQ(paragraph.comment_entry(-5).x1, 90.0f);
    EXPECT_EQ(paragraph.comments().size(), 2u);
    EXPECT_EQ(paragraph.comments()[0].x0, 10.0f);
}

TEST(FramedParagraph, StylesOfSizeZeroAreNotShownButMarkersAre)
{
    FramedParagraph paragraph;
    paragraph.segments.emplace_back();
    // With its one segment closed, the paragraph has to open another for the next style, even for
    // one that adds nothing to it.
    paragraph.close(0);
    RunStyle hidden = RunStyle::plain("hidden", 0.8f);
    hidden.font_size = 0;
    paragraph.append_run_style(hidden, DarkMode::Off);
    // The segment is opened all the same.
    ASSERT_EQ(paragraph.segments.size(), 2u);
    EXPECT_TRUE(paragraph.segments[1].sections.empty());
    RunStyle marker = RunStyle::plain("", 0.8f);
    marker.font_size = 0;
    // The glyph kind makes the difference: at size zero this style still gets its section, while
    // the hidden one above got none.
    marker.glyph_kind = 4;
    paragraph.append_run_style(marker, DarkMode::Off);
    ASSERT_EQ(paragraph.segments[1].sections.size(), 1u);
    EXPECT_EQ(paragraph.segments[1].sections[0].format->glyph_kind, 4);
    RunStyle not_a_number = RunStyle::plain("x", 0.8f);
    // A size that is not a number compares unequal to zero, and neither above nor below it. The
    // run must still be shown, so a test for "not greater than zero" would wrongly hide it.
    not_a_number.font_size = std::nanf("");
    paragraph.append_run_style(not_a_number, DarkMode::Off);
    // The text is just "x", so neither the hidden run nor the marker left any characters behind.
    EXPECT_EQ(paragraph.segments[1].text, "x");
}
