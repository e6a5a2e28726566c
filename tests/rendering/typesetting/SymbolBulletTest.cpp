// Bullets and symbols of the Symbol and Wingdings fonts laid out through every stage onto pages.
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// One bullet level in a symbol font, 11-point Calibri text in single spacing.
PackageParts bullet_document(std::string const& level_text, std::string const& font, std::string const& body)
{
    PackageParts parts;
    parts.styles = "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
                   "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>";
    parts.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"" + level_text
        + "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font
        + "\" w:hint=\"default\"/></w:rPr></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    parts.body = body;
    return parts;
}

std::string listed_paragraph(std::string const& text)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The first page's body lines.
struct LaidBullets : PaginatedPackage {
    using PaginatedPackage::PaginatedPackage;
    // Copies at their places, kept with the package.
    std::vector<ShapedLine const*> lines() const
    {
        nodes = owned_nodes(pages().at(0).body);
        std::vector<ShapedLine const*> found;
        for (auto const& node : nodes)
            node.for_each_line([&](ShapedLine const& line) { found.push_back(&line); });
        return found;
    }
    mutable std::vector<LayoutNode> nodes;
};

TextGlyph first_glyph(ShapedLine const& line)
{
    return TextCache::row_glyphs(line.row_text)->rows.front().glyphs.front();
}

}

TEST(SymbolBullets, ABulletLineIsAsHighAsItsTextAndTheBulletAtTheRunsSize)
{
    // Calibri at 11 points is 13.43 points a line in single spacing; a bullet from a symbol
    // font leaves it so, and is drawn at 11 points, about a third of an em wide as Symbol's.
    struct Case {
        char const* name;
        std::string level_text;
        std::string font;
        char32_t shown;
    };
    Case const cases[] = {
        { "Symbol's private-use bullet", "\uF0B7", "Symbol", 0x2022 },
        { "Symbol's bullet at its Latin code", "\u00B7", "Symbol", 0x2022 },
        { "Wingdings' square", "\uF0A7", "Wingdings", 0x25AA },
        { "Wingdings' square at its Latin code", "\u00A7", "Wingdings", 0x25AA },
        { "Wingdings' arrowhead", "\uF0D8", "Wingdings", 0x27A2 },
    };
    LaidBullets plain(bullet_document("\uF0B7", "Symbol", "<w:p><w:r><w:t>Text of the list</w:t></w:r></w:p>"));
    float const text_line = plain.lines().at(0)->row_height();
    EXPECT_NEAR(text_line * 0.8f, 11 * 2500.0f / 2048.0f, 0.05f);
    for (auto const& c : cases) {
        LaidBullets laid(bullet_document(c.level_text, c.font, listed_paragraph("Text of the list") + listed_paragraph("More")));
        auto lines = laid.lines();
        ASSERT_EQ(lines.size(), 2u) << c.name;
        for (auto const* line : lines) {
            EXPECT_NEAR(line->row_height(), text_line, 0.01f) << c.name;
            TextGlyph const& bullet = first_glyph(*line);
            EXPECT_EQ(bullet.chr, static_cast<uint32_t>(c.shown)) << c.name;
            RunFormat const& format = line->row_text->job->sections.at(bullet.section_index).format;
            EXPECT_FLOAT_EQ(format.font_size * 0.8f, 11.0f) << c.name;
            // On the text's baseline: the same y as the text after it.
            EXPECT_FLOAT_EQ(bullet.y, TextCache::row_glyphs(line->row_text)->rows.front().glyphs.back().y) << c.name;
        }
        if (c.shown == 0x2022) {
            float const ink = TextCache::row_glyphs(lines[0]->row_text)->glyph_tables().atlas_rect(first_glyph(*lines[0])).width;
            EXPECT_GT(ink, 0.3f * 11 / 0.8f) << c.name << ": a bullet of Symbol's size, not a dot";
            EXPECT_LT(ink, 0.45f * 11 / 0.8f) << c.name;
        }
    }
}

TEST(SymbolBullets, ALargerBulletRaisesTheLineAsLargerTextWould)
{
    // A 22-point bullet before 11-point text: the line is as high as 22-point Calibri.
    PackageParts parts = bullet_document("\uF0B7", "Symbol", listed_paragraph("Text"));
    std::string const hint = "w:hint=\"default\"/>";
    parts.numbering.replace(parts.numbering.find(hint), hint.size(), hint + "<w:sz w:val=\"44\"/>");
    LaidBullets laid(parts);
    auto lines = laid.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0]->row_height() * 0.8f, 22 * 2500.0f / 2048.0f, 0.05f);
}

TEST(SymbolBullets, SymbolsInTheTextAndWithoutAFaceStayOnTheLine)
{
    // A w:sym at the run's size, and a symbol no face has (Wingdings' candle, a code of no
    // character of its own): each line keeps the text's height.
    PackageParts parts = bullet_document("\uF0B7", "Symbol",
        "<w:p><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>Less </w:t><w:sym w:font=\"Symbol\" w:char=\"F0A3\"/><w:t> more</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Candle </w:t><w:sym w:font=\"Wingdings\" w:char=\"F027\"/></w:r></w:p>"
        "<w:p><w:r><w:t>Clock </w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Wingdings\" w:hAnsi=\"Wingdings\"/></w:rPr><w:t>\uF0B7</w:t></w:r></w:p>");
    LaidBullets laid(parts);
    LaidBullets plain(bullet_document("\uF0B7", "Symbol", "<w:p><w:r><w:t>Text</w:t></w:r></w:p>"));
    float const text_line = plain.lines().at(0)->row_height();
    auto lines = laid.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (auto const* line : lines)
        EXPECT_NEAR(line->row_height(), text_line, 0.01f);
    auto const laid_out = TextCache::row_glyphs(lines[0]->row_text);
    auto const& glyphs = laid_out->rows.front().glyphs;
    ASSERT_GT(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[5].chr, 0x2264u);
    EXPECT_FLOAT_EQ(lines[0]->row_text->job->sections.at(glyphs[5].section_index).format->font_size * 0.8f, 11.0f);
}
