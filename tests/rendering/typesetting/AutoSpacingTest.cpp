// Automatic paragraph spacing (w:beforeAutospacing, w:afterAutospacing) laid out onto pages as
// Word does: 14 pt above and below, none at the top of a section, none between the items of one
// list, none at the top and foot of a table cell; 5 pt under Word's older compatibility rule.
#include "rendering/DocumentLayout.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The layout's units are 16 twips: 14 pt and 5 pt.
constexpr float html_auto = 280.0f / 16.0f;
// 100 twips over 16 gives 6.25 units, against 280 / 16 = 17.5 for the usual rule.
constexpr float older_auto = 100.0f / 16.0f;

std::string const auto_spacing = "<w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"100\" w:afterAutospacing=\"1\"/>";

// Both numbering instances use one abstract definition, so their labels look alike and only the
// list number tells the two lists apart.
std::string const decimal_lists = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                                  "<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                                  "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>";

// Both arguments are pasted in as they are, so they must already be valid XML.
std::string paragraph(std::string const& properties, std::string const& text)
{
    return "<w:p><w:pPr>" + properties + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string numbered(uint32_t list)
{
    return "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(list) + "\"/></w:numPr>";
}

// The top of each body paragraph's first line on the first page.
std::vector<float> paragraph_tops(PackageParts const& parts)
{
    // A package without pages gives an empty result, which the caller's size check reports.
    PaginatedPackage laid(parts);
    std::vector<float> tops;
    if (laid.pages().empty())
        return tops;
    for (auto const& node : owned_nodes(laid.pages().front().body)) {
        if (!node.as_paragraph())
            continue;
        std::optional<float> top;
        // Only the first line visited sets the top. A paragraph without lines adds nothing and
        // would shift the later indices, so callers check the count first.
        node.for_each_line([&](ShapedLine const& line) {
            if (!top)
                top = line.y;
        });
        if (top)
            tops.push_back(*top);
    }
    return tops;
}

// The height of the first row of the body's first table.
float first_row_height(PackageParts const& parts)
{
    PaginatedPackage laid(parts);
    for (auto const& node : owned_nodes(laid.pages().front().body)) {
        auto const* table = node.as_container();
        if (!table || table->kind != FramedBlockKind::Table)
            continue;
        for (auto const& child : table->children) {
            if (auto const* row = child.as_container(); row && row->kind == FramedBlockKind::Row)
                return child.height();
        }
    }
    // Without a table both measurements would be 0, and a test that expects a difference would
    // still fail.
    return 0;
}

}

TEST(AutoSpacing, ParagraphsAreSpacedAsWordSpacesThem)
{
    struct Case {
        char const* name;
        // The pPr content of four paragraphs.
        std::array<std::string, 4> properties;
        std::string settings;
        // What each paragraph's top stands below the same paragraphs' without spacing.
        std::array<float, 4> added;
    };
    // The numbering must come before the spacing, because the plain copy is made by cutting the
    // properties off after the numbering.
    std::string const list_one = numbered(1) + auto_spacing;
    // Where two paragraphs meet, the larger of the space after and the space before counts, not
    // their sum: 17.5 and 17.5 leave 17.5. In the case with given spacing, 160 twips (10 units)
    // lose to the item's 17.5, the two items add nothing between them, and 320 twips (20 units)
    // win over the last item's 17.5, so the tops move by 0, 17.5, 17.5 and 37.5.
    Case const cases[] = {
        { "automatic spacing between paragraphs, none at the top of the section", { auto_spacing, auto_spacing, auto_spacing, auto_spacing }, {},
            { 0, html_auto, 2 * html_auto, 3 * html_auto } },
        { "none between the items of one list, as much after it", { auto_spacing, list_one, list_one, auto_spacing }, {},
            { 0, html_auto, html_auto, 2 * html_auto } },
        { "items of two lists keep it", { auto_spacing, list_one, numbered(2) + auto_spacing, auto_spacing }, {},
            { 0, html_auto, 2 * html_auto, 3 * html_auto } },
        { "given spacing beside a list item stays", { "<w:spacing w:after=\"160\"/>", list_one, list_one, "<w:spacing w:before=\"320\"/>" }, {},
            { 0, html_auto, html_auto, html_auto + 20 } },
        { "5 pt under the older rule", { auto_spacing, auto_spacing, auto_spacing, auto_spacing },
            "<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>", { 0, older_auto, 2 * older_auto, 3 * older_auto } },
        { "the style's automatic spacing", { "<w:pStyle w:val=\"Web\"/>", "<w:pStyle w:val=\"Web\"/>", "<w:pStyle w:val=\"Web\"/>", "<w:pStyle w:val=\"Web\"/>" }, {},
            { 0, html_auto, 2 * html_auto, 3 * html_auto } },
    };
    // The style is present in every case, but only paragraphs that name it take its spacing.
    std::string const styles = "<w:style w:type=\"paragraph\" w:styleId=\"Web\"><w:name w:val=\"Normal (Web)\"/><w:pPr>" + auto_spacing + "</w:pPr></w:style>";
    for (auto const& c : cases) {
        PackageParts parts;
        parts.numbering = decimal_lists;
        parts.styles = styles;
        parts.settings = c.settings;
        // Copied after the numbering, styles and settings are set and before any body is added, so
        // the two packages differ only in their paragraphs' properties.
        PackageParts plain = parts;
        for (size_t i = 0; i < 4; ++i) {
            std::string const text = "Paragraph " + std::to_string(i + 1);
            parts.body += paragraph(c.properties[i], text);
            // The same labels, without spacing.
            bool const listed = c.properties[i].find("<w:numPr>") != std::string::npos;
            // The 10 is the length of the closing numPr tag, so the cut keeps the whole numbering
            // element and drops the spacing behind it. Labels and indents stay equal on both
            // sides, and the difference in tops is spacing alone.
            plain.body += paragraph(listed ? c.properties[i].substr(0, c.properties[i].find("</w:numPr>") + 10) : std::string(), text);
        }
        auto const spaced = paragraph_tops(parts);
        auto const unspaced = paragraph_tops(plain);
        // These must stop the test on a wrong count, since the loop below indexes four entries in
        // both lists.
        ASSERT_EQ(spaced.size(), 4u) << c.name;
        ASSERT_EQ(unspaced.size(), 4u) << c.name;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(spaced[i] - unspaced[i], c.added[i], 0.05f) << c.name << ", paragraph " << i + 1;
    }
}

// Two automatically spaced paragraphs in one cell would add 3 × 17.5 = 52.5 units if the top and
// foot counted; only the 17.5 between them may remain.
TEST(AutoSpacing, ACellTakesNoneAtItsTopAndFoot)
{
    // Both tables have the same width and text, so lines break alike and the row heights differ
    // only by spacing.
    auto table = [](std::string const& properties) {
        return "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"6000\"/></w:tblGrid><w:tr><w:tc>"
            + paragraph(properties, "First") + paragraph(properties, "Second") + "</w:tc></w:tr></w:tbl>" + paragraph({}, "After");
    };
    PackageParts spaced;
    spaced.body = table(auto_spacing);
    PackageParts plain;
    plain.body = table({});
    // Only the space between the cell's two paragraphs.
    EXPECT_NEAR(first_row_height(spaced) - first_row_height(plain), html_auto, 0.05f);
}
