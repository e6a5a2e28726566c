/*
 * Checks which properties the style pass writes into paragraphs, runs and tables, and from which
 * source each one comes. A test builds a small styles part, sends body XML through one pass and
 * compares the written result as an exact string. Sources fill in from the element outward: its
 * own values, then its styles, then the document defaults, with a nearer value keeping a farther
 * one out. Some tests also ask the style sheet directly for chains, defaults and lookups, which
 * separates a fault in finding a style from one in merging it.
 */
#include "StyleFixture.h"
#include "docx/elements/styles/Style.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::StyleFixture;

namespace {

// One body and its expected result, with a name that is printed on failure, since the long XML
// strings alone are hard to tell apart.
struct StylePassCase {
    char const* name;
    char const* body;
    // Must match the writer's form and not the input's: a space before the closing slash, and
    // properties in the writer's order. A style that lists w:sz before w:b still comes out with
    // w:b first.
    char const* styled;
};

// Every case gets a new pass over the same document, so no case depends on the one before it. A
// mismatch does not stop the loop, and the remaining cases are still reported.
void expect_styled(StyleFixture const& fixture, std::initializer_list<StylePassCase> cases)
{
    for (auto const& test : cases)
        EXPECT_EQ(fixture.styled(test.body), test.styled) << test.name;
}

}

// A run's character style is followed through its w:basedOn parents, and each property is taken
// from the nearest style that sets it.
TEST(StylePass, CharacterStylesAndTheirChains)
{
    // A is based on B and B on C, with sizes 10, 20 and 30, so the size in the result tells which
    // link of the chain won. The second style with id A sets only w:strike, which would show up in
    // the output if duplicates were merged or the last one counted. Loop1 and Loop2 are based on
    // each other, and each sets a property the other lacks.
    StyleFixture fixture(
        "<w:styles>"
        "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"C\"><w:rPr><w:i/><w:sz w:val=\"30\"/><w:u w:val=\"single\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"B\"><w:basedOn w:val=\"C\"/><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"A\"><w:basedOn w:val=\"B\"/><w:rPr><w:sz w:val=\"10\"/><w:vanish/><w:highlight w:val=\"yellow\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"A\"><w:rPr><w:strike/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Loop1\"><w:basedOn w:val=\"Loop2\"/><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Loop2\"><w:basedOn w:val=\"Loop1\"/><w:rPr><w:i/></w:rPr></w:style>"
        "</w:styles>");
    // Being set is what counts, not being true: w:b with false stays, while the colour next to it
    // is still filled from Strong. In the chain case the size is A's 10, and italic and underline
    // arrive from C through B, which sets neither. In the loop case both styles contribute once,
    // giving bold and italic, before the walk meets Loop1 again and ends.
    expect_styled(fixture, {
        { "an explicit false is set and blocks the style", "<w:p><w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b w:val=\"false\"/></w:rPr></w:r></w:p>",
            "<w:p><w:pPr /><w:r><w:rPr><w:rStyle w:val=\"Strong\" /><w:b w:val=\"false\" /><w:color w:val=\"FF0000\" /></w:rPr></w:r></w:p>" },
        { "a property the run lacks comes from the style", "<w:p><w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr></w:r></w:p>",
            "<w:p><w:pPr /><w:r><w:rPr><w:rStyle w:val=\"Strong\" /><w:b /><w:color w:val=\"FF0000\" /></w:rPr></w:r></w:p>" },
        // A set in A and C ends with A's, one set only in C with C's; vanish and highlight pass
        // nothing on, and only the first style of an id counts.
        { "inheritance chain", "<w:p><w:r><w:rPr><w:rStyle w:val=\"A\"/></w:rPr></w:r></w:p>",
            "<w:p><w:pPr /><w:r><w:rPr><w:rStyle w:val=\"A\" /><w:i /><w:sz w:val=\"10\" /><w:u w:val=\"single\" /></w:rPr></w:r></w:p>" },
        { "a missing style gives nothing", "<w:p><w:r><w:rPr><w:rStyle w:val=\"Missing\"/></w:rPr></w:r></w:p>",
            "<w:p><w:pPr /><w:r><w:rPr><w:rStyle w:val=\"Missing\" /></w:rPr></w:r></w:p>" },
        { "a w:basedOn cycle ends", "<w:p><w:r><w:rPr><w:rStyle w:val=\"Loop1\"/></w:rPr></w:r></w:p>",
            "<w:p><w:pPr /><w:r><w:rPr><w:rStyle w:val=\"Loop1\" /><w:b /><w:i /></w:rPr></w:r></w:p>" },
    });
    // Even with nothing to add, the paragraph and the run each receive an empty properties
    // element, so code after the pass can count on finding one.
    EXPECT_EQ(fixture.styled("<w:p><w:r/></w:p>"), "<w:p><w:pPr /><w:r><w:rPr /></w:r></w:p>");
}

// A chain lists ids from the farthest ancestor down to the style asked for.
TEST(StylePass, ChainsRootFirst)
{
    StyleFixture fixture("<w:styles><w:style w:styleId=\"A\"><w:basedOn w:val=\"B\"/></w:style><w:style w:styleId=\"B\"><w:basedOn w:val=\"Gone\"/></w:style>"
                         "<w:style w:styleId=\"Self\"><w:basedOn w:val=\"Self\"/></w:style></w:styles>");
    StyleSheet sheet(fixture.docx.styles);
    // A parent that no style defines is still listed: B names Gone, so Gone stands first, and the
    // walk ends there because it has no parent to follow.
    EXPECT_EQ(sheet.chain("A"), (std::vector<std::string_view> { "Gone", "B", "A" }));
    // A style based on itself appears once, as an id already in the chain ends the walk.
    EXPECT_EQ(sheet.chain("Self"), (std::vector<std::string_view> { "Self" }));
    // An unknown id is its own chain, so callers never get an empty list for it.
    EXPECT_EQ(sheet.chain("None"), (std::vector<std::string_view> { "None" }));
    // Resolving an unknown id still answers with a record, one whose paragraph and run properties
    // are both unset.
    EXPECT_FALSE(sheet.resolve("None").p_pr);
    EXPECT_FALSE(sheet.resolve("None").r_pr);
    // The cache answers the same record.
    EXPECT_EQ(&sheet.resolve("A"), &sheet.resolve("A"));
}

// Default styles apply to elements that name no style, and paragraph and character defaults are
// found separately.
TEST(StylePass, DefaultStyles)
{
    // Two paragraph styles are marked as default, and the value yes counts as true just as 1 does.
    // NotDefault comes later than Normal but is marked 0, so it must not take over. Base would add
    // w:keepNext, spacing and italic if the default style's parent were followed, which makes any
    // leak visible.
    StyleFixture fixture(
        "<w:styles>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Old\"><w:rPr><w:caps/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:default=\"yes\" w:styleId=\"Normal\"><w:basedOn w:val=\"Base\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
        "<w:rPr><w:sz w:val=\"22\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:default=\"0\" w:styleId=\"NotDefault\"><w:rPr><w:strike/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:pPr><w:keepNext/><w:spacing w:after=\"1\"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultFont\"><w:rPr><w:b/><w:sz w:val=\"40\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading\"><w:rPr><w:color w:val=\"00FF00\"/></w:rPr></w:style>"
        "</w:styles>");
    // Without a w:pStyle, the size 22 of Normal beats the 40 of DefaultFont, which still adds its
    // bold. With Heading, Normal drops out, so the run falls back to DefaultFont's size 40 beside
    // Heading's colour, while the mark gets the colour alone. A w:pStyle that leads nowhere also
    // shuts Normal out: naming a style is enough, whether or not it exists.
    expect_styled(fixture, {
        // The later default wins; its own w:basedOn parent gives nothing. The mark takes the
        // default paragraph style's run properties, then the default character style's.
        { "no w:pStyle", "<w:p><w:r/></w:p>",
            "<w:p><w:pPr><w:jc w:val=\"center\" /><w:rPr><w:b /><w:sz w:val=\"22\" /></w:rPr></w:pPr><w:r><w:rPr><w:b /><w:sz w:val=\"22\" /></w:rPr></w:r></w:p>" },
        { "with w:pStyle neither default reaches the mark", "<w:p><w:pPr><w:pStyle w:val=\"Heading\"/></w:pPr><w:r/></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"Heading\" /><w:rPr><w:color w:val=\"00FF00\" /></w:rPr></w:pPr>"
            "<w:r><w:rPr><w:b /><w:color w:val=\"00FF00\" /><w:sz w:val=\"40\" /></w:rPr></w:r></w:p>" },
        { "a missing paragraph style gives nothing, not the default", "<w:p><w:pPr><w:pStyle w:val=\"Gone\"/></w:pPr><w:r/></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"Gone\" /></w:pPr><w:r><w:rPr><w:b /><w:sz w:val=\"40\" /></w:rPr></w:r></w:p>" },
    });
    StyleSheet sheet(fixture.docx.styles);
    // The last paragraph style marked as default wins, so Normal is returned and not Old.
    EXPECT_EQ(sheet.default_style(ST_StyleType::Paragraph)->id(), "Normal");
    EXPECT_EQ(sheet.default_style(ST_StyleType::Character)->id(), "DefaultFont");
    // No table style is defined at all, and a default of another type is not offered in its place.
    EXPECT_FALSE(sheet.default_style(ST_StyleType::Table));
}

// The name serves as the key only for a style that has no id.
TEST(StylePass, AStyleWithoutAnIdIsFoundByItsName)
{
    // Report generators write empty-cell styles with a name and no id; paragraphs name them.
    StyleFixture fixture("<w:styles><w:style><w:name w:val=\"EmptyCell\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:style>"
                         "<w:style w:type=\"paragraph\" w:styleId=\"Named\"><w:name w:val=\"Other\"/><w:rPr><w:b/></w:rPr></w:style></w:styles>");
    StyleSheet sheet(fixture.docx.styles);
    // Ends the test here if the lookup fails, as the styled case below depends on the same lookup.
    ASSERT_TRUE(sheet.find("EmptyCell"));
    // A style with an id is found by the id alone.
    EXPECT_TRUE(sheet.find("Named"));
    // Other is the name of a style that has the id Named, so it must not answer to that name.
    EXPECT_FALSE(sheet.find("Other"));
    // The style also lacks a w:type, and still works as a paragraph style when a w:pStyle names
    // it.
    expect_styled(fixture, {
        { "the nameless style's run properties reach the mark", "<w:p><w:pPr><w:pStyle w:val=\"EmptyCell\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"EmptyCell\" /><w:rPr><w:sz w:val=\"2\" /></w:rPr></w:pPr></w:p>" },
    });
}

// Which runs take the paragraph style's run properties depends on the element that holds them, not
// only on the paragraph they are in.
TEST(StylePass, ParagraphStyleRunPropertiesReachDirectRunsOnly)
{
    StyleFixture fixture("<w:styles><w:style w:type=\"paragraph\" w:styleId=\"P\"><w:rPr><w:b/></w:rPr></w:style></w:styles>");
    // The inserted run still gets its own empty w:rPr, so it was visited and only the paragraph
    // style's bold was held back. The hyperlink case puts one run inside the link and one after
    // it, and both end up bold. In the last case the pass goes down through the content control to
    // reach the paragraph.
    expect_styled(fixture, {
        { "a run in w:ins does not get them", "<w:p><w:pPr><w:pStyle w:val=\"P\"/></w:pPr><w:ins w:id=\"1\"><w:r/></w:ins></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"P\" /><w:rPr><w:b /></w:rPr></w:pPr><w:ins w:id=\"1\"><w:r><w:rPr /></w:r></w:ins></w:p>" },
        { "a run in a hyperlink does", "<w:p><w:pPr><w:pStyle w:val=\"P\"/></w:pPr><w:hyperlink r:id=\"h\"><w:r/></w:hyperlink><w:r/></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"P\" /><w:rPr><w:b /></w:rPr></w:pPr><w:hyperlink r:id=\"h\"><w:r><w:rPr><w:b /></w:rPr></w:r></w:hyperlink>"
            "<w:r><w:rPr><w:b /></w:rPr></w:r></w:p>" },
        { "blocks in content controls are styled", "<w:sdt><w:sdtContent><w:p><w:pPr><w:pStyle w:val=\"P\"/></w:pPr></w:p></w:sdtContent></w:sdt>",
            "<w:sdt><w:sdtContent><w:p><w:pPr><w:pStyle w:val=\"P\" /><w:rPr><w:b /></w:rPr></w:pPr></w:p></w:sdtContent></w:sdt>" },
    });
}

// Spacing and indentation are merged attribute by attribute, and tab stops position by position,
// so a paragraph that sets one part still gets the rest.
TEST(StylePass, ParagraphPropertiesMerge)
{
    // Parent lists its stops out of order, 1440 before 720, to show that the result is sorted.
    // Mixed has two stops at 900, one without a position and one foreign element, of which a
    // single stop may survive. FirstLine sets a first line and a hanging indent together, which
    // exclude each other in the result.
    StyleFixture fixture(
        "<w:styles>"
        "<w:style w:styleId=\"Parent\"><w:pPr><w:keepNext/><w:tabs><w:tab w:val=\"left\" w:pos=\"1440\"/><w:tab w:val=\"right\" w:pos=\"720\"/></w:tabs>"
        "<w:spacing w:before=\"100\" w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\" w:beforeAutospacing=\"1\"/>"
        "<w:ind w:left=\"10\" w:right=\"20\" w:hanging=\"360\"/><w:contextualSpacing/><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>"
        "<w:style w:styleId=\"Mixed\"><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"900\"/><w:tab w:val=\"left\"/><x:other/>"
        "<w:tab w:val=\"bar\" w:pos=\"900\"/></w:tabs></w:pPr></w:style>"
        "<w:style w:styleId=\"FirstLine\"><w:pPr><w:ind w:firstLine=\"720\" w:firstLineChars=\"100\" w:hanging=\"99\"/></w:pPr></w:style>"
        "</w:styles>");
    // An own w:after of 0 counts as set and keeps the parent's 200 out, while before and line are
    // filled in. An own first line of 100 blocks the hanging 360, yet left 10 and right 20 still
    // arrive. For Mixed, the own stops are one without a position and one at 100; the parent adds
    // its first stop at 900, and its second at 900 finds the position taken. FirstLine passes on
    // 720 and drops its own hanging 99.
    expect_styled(fixture, {
        // Own stops first, the parent's at other positions added and sorted; a stop that clears
        // a position keeps the parent's out. keepNext and outlineLvl are not inherited; the
        // automatic spacing before is, beside the paragraph's own spacing.
        { "tabs, spacing and indentation", "<w:p><w:pPr><w:pStyle w:val=\"Parent\"/><w:tabs><w:tab w:val=\"clear\" w:pos=\"720\"/></w:tabs>"
                                           "<w:spacing w:after=\"0\"/><w:ind w:left=\"5\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"Parent\" /><w:tabs><w:tab w:val=\"clear\" w:pos=\"720\" /><w:tab w:val=\"left\" w:pos=\"1440\" /></w:tabs>"
            "<w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"0\" w:line=\"276\" w:lineRule=\"auto\" /><w:ind w:left=\"5\" w:right=\"20\" w:hanging=\"360\" />"
            "<w:contextualSpacing /></w:pPr></w:p>" },
        { "a first line indent keeps the parent's hanging out", "<w:p><w:pPr><w:pStyle w:val=\"Parent\"/><w:ind w:firstLine=\"100\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"Parent\" /><w:tabs><w:tab w:val=\"right\" w:pos=\"720\" /><w:tab w:val=\"left\" w:pos=\"1440\" /></w:tabs>"
            "<w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\" />"
            "<w:ind w:left=\"10\" w:right=\"20\" w:firstLine=\"100\" /><w:contextualSpacing /></w:pPr></w:p>" },
        // Stops without a position sort first; of the parent's, one at a taken position, a second
        // without a position and entries that are no stops are passed over.
        { "tab stops sorted", "<w:p><w:pPr><w:pStyle w:val=\"Mixed\"/><w:tabs><w:tab w:val=\"right\" w:pos=\"100\"/><w:tab w:val=\"center\"/></w:tabs></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"Mixed\" /><w:tabs><w:tab w:val=\"center\" /><w:tab w:val=\"right\" w:pos=\"100\" /><w:tab w:val=\"left\" w:pos=\"900\" />"
            "</w:tabs></w:pPr></w:p>" },
        { "a source first line wins over its hanging", "<w:p><w:pPr><w:pStyle w:val=\"FirstLine\"/><w:ind w:left=\"1\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"FirstLine\" /><w:ind w:left=\"1\" w:firstLine=\"720\" w:firstLineChars=\"100\" /></w:pPr></w:p>" },
    });
}

// A table style reaches three places: the table's own properties, the paragraphs in its cells and
// the runs in those. Its values rank below the paragraph style's, so with Big the size is 24 and
// without it 20, while bold and right alignment arrive in both rows.
TEST(StylePass, TableStyles)
{
    // Grid takes the border and the width from Base and adds cell margins, so the result shows
    // both links of the chain. The table's own width of 0 has no type and gives way to Base's 5000
    // pct. The italic set for firstRow must appear nowhere. The nested table names no style, and
    // its paragraph ends with empty properties instead of taking those of the outer table.
    StyleFixture fixture(
        "<w:styles>"
        "<w:style w:type=\"table\" w:styleId=\"Base\"><w:tblPr><w:tblBorders><w:top w:val=\"single\"/></w:tblBorders>"
        "<w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:basedOn w:val=\"Base\"/><w:pPr><w:jc w:val=\"right\"/></w:pPr>"
        "<w:rPr><w:sz w:val=\"20\"/><w:b/></w:rPr><w:tblPr><w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
        "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:i/></w:rPr></w:tblStylePr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:style>"
        "</w:styles>");
    // The paragraph style's size wins over the table style's; every row gets the same (no
    // conditional formatting); a nested table without a style gets no table context.
    expect_styled(fixture, {
        { "styled table",
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"0\"/></w:tblPr><w:tr><w:tc><w:p><w:pPr><w:pStyle w:val=\"Big\"/></w:pPr><w:r/></w:p></w:tc></w:tr>"
            "<w:tr><w:tc><w:p><w:r/></w:p><w:tbl><w:tblPr/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>",
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\" /><w:tblW w:w=\"5000\" w:type=\"pct\" /><w:tblBorders><w:top w:val=\"single\" /></w:tblBorders>"
            "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\" /></w:tblCellMar></w:tblPr>"
            "<w:tr><w:tc><w:p><w:pPr><w:pStyle w:val=\"Big\" /><w:jc w:val=\"right\" /><w:rPr><w:b /><w:sz w:val=\"24\" /></w:rPr></w:pPr>"
            "<w:r><w:rPr><w:b /><w:sz w:val=\"24\" /></w:rPr></w:r></w:p></w:tc></w:tr>"
            "<w:tr><w:tc><w:p><w:pPr><w:jc w:val=\"right\" /><w:rPr><w:b /><w:sz w:val=\"20\" /></w:rPr></w:pPr><w:r><w:rPr><w:b /><w:sz w:val=\"20\" /></w:rPr></w:r></w:p>"
            "<w:tbl><w:tblPr /><w:tr><w:tc><w:p><w:pPr /></w:p></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>" },
    });
}

// The default table style stands in only where a table has properties but names no style; it is
// not merged underneath a named one.
TEST(StylePass, ATableWithoutAStyleTakesTheDefaultTableStyle)
{
    // TableNormal sets left and right margins of 108, Plain only a left of 0. A right margin in
    // the Plain result would therefore mean that the default had been mixed in. The same holds for
    // the table with its own left margin of 50: cell margins are taken as one block, unlike
    // indentation, so the missing right side is not filled.
    StyleFixture fixture("<w:styles><w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:tblPr><w:tblCellMar>"
                         "<w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
                         "<w:style w:type=\"table\" w:styleId=\"Plain\"><w:tblPr><w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>"
                         "</w:tblPr></w:style></w:styles>");
    // Its margins reach the table's own properties; a table naming a style takes that one's; a
    // table's own margins stay; a table without properties gets none.
    expect_styled(fixture, {
        { "no style", "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr></w:tbl>",
            "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\" /><w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\" /><w:right w:w=\"108\" w:type=\"dxa\" />"
            "</w:tblCellMar></w:tblPr></w:tbl>" },
        { "named style", "<w:tbl><w:tblPr><w:tblStyle w:val=\"Plain\"/></w:tblPr></w:tbl>",
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"Plain\" /><w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\" /></w:tblCellMar></w:tblPr></w:tbl>" },
        { "own margins", "<w:tbl><w:tblPr><w:tblCellMar><w:left w:w=\"50\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:tbl>",
            "<w:tbl><w:tblPr><w:tblCellMar><w:left w:w=\"50\" w:type=\"dxa\" /></w:tblCellMar></w:tblPr></w:tbl>" },
        { "no properties", "<w:tbl><w:tr/></w:tbl>", "<w:tbl><w:tr /></w:tbl>" },
    });
}

// Defaults fill what neither the element nor its styles have set, for paragraphs, marks and runs
// alike.
TEST(StylePass, DocumentDefaultsComeLast)
{
    // Style S wins with size 30 over 24 and left over both, and only the spacing of 160 comes
    // through from the paragraph defaults. The mark has no font of its own, so it gets Arial for
    // hAnsi and the built-in font for ascii. The run sets w:asciiTheme, which already fills the
    // ascii slot, so it gains Arial alone.
    StyleFixture with_defaults(
        "<w:styles><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:hAnsi=\"Arial\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/><w:jc w:val=\"both\"/></w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:styleId=\"S\"><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:rPr><w:sz w:val=\"30\"/></w:rPr></w:style></w:styles>");
    // The built-in ASCII font fills the slot the defaults leave empty.
    expect_styled(with_defaults, {
        { "defaults under a style", "<w:p><w:pPr><w:pStyle w:val=\"S\"/></w:pPr><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr></w:r></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"S\" /><w:spacing w:after=\"160\" /><w:jc w:val=\"left\" /><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Arial\" />"
            "<w:sz w:val=\"30\" /></w:rPr></w:pPr><w:r><w:rPr><w:rFonts w:hAnsi=\"Arial\" w:asciiTheme=\"minorHAnsi\" /><w:sz w:val=\"30\" /></w:rPr></w:r></w:p>" },
    });
    // With no w:docDefaults at all the built-in font is not added either, and the properties stay
    // empty.
    StyleFixture without_defaults("<w:styles/>");
    EXPECT_EQ(without_defaults.styled("<w:p><w:r/></w:p>"), "<w:p><w:pPr /><w:r><w:rPr /></w:r></w:p>");
    // An empty w:rPrDefault is enough to bring in the built-in font, so a present but empty
    // element is not the same as an absent one.
    StyleFixture empty_default("<w:styles><w:docDefaults><w:rPrDefault/></w:docDefaults></w:styles>");
    EXPECT_EQ(empty_default.styled("<w:p><w:r/></w:p>"),
        "<w:p><w:pPr><w:rPr><w:rFonts w:ascii=\"Times New Roman\" /></w:rPr></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" /></w:rPr></w:r></w:p>");
    // The pass reads the document and changes only the elements it is given.
    EXPECT_EQ(write_element_to_string(Element::make<Styles>(with_defaults.docx.styles)).find("Times New Roman"), std::string::npos);
}
