/*
 * Checks how paragraph properties are parsed, held as typed children, edited and written back.
 * read() turns an XML string into a result that holds the root element and the parser's messages,
 * and written() turns that root into text again, so one result serves both the typed checks and
 * the text checks. Children are held in the schema's order whatever order they are read or set in,
 * and the expected strings depend on that. An element left without content is expected
 * self-closed, with a space before the slash.
 */
#include "docx/elements/run/RoundTripCase.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/PPr.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(PPr, ReadsAndWritesBackInSchemaOrder)
{
    // Each pair holds the text to read and the text expected back. The first two cases expect the
    // same output, because whether an empty element came self-closed or as a pair of tags is not
    // kept. White space alone also counts as no content.
    expect_round_trips({
        { "<w:pPr/>", "<w:pPr />" },
        { "<w:pPr></w:pPr>", "<w:pPr />" },
        { "<w:pPr a=\"1\" b=\"x&amp;y\"/>", "<w:pPr a=\"1\" b=\"x&amp;y\" />" },
        { "<w:pPr a=\"1\"> </w:pPr>", "<w:pPr a=\"1\" />" },
        // Out of order: written in the schema's order.
        { "<w:pPr><w:jc w:val=\"center\"/><w:ind w:left=\"720\"/><w:pStyle w:val=\"H\"/></w:pPr>",
            "<w:pPr><w:pStyle w:val=\"H\" /><w:ind w:left=\"720\" /><w:jc w:val=\"center\" /></w:pPr>" },
        // Of a property read twice the later one is kept.
        { "<w:pPr><w:jc w:val=\"center\"/><w:jc w:val=\"right\"/></w:pPr>", "<w:pPr><w:jc w:val=\"right\" /></w:pPr>" },
        // w:snapToGrid in its slot, between w:adjustRightInd and w:spacing.
        { "<w:pPr><w:jc w:val=\"both\"/><w:spacing w:after=\"0\"/><w:snapToGrid w:val=\"0\"/><w:adjustRightInd/></w:pPr>",
            "<w:pPr><w:adjustRightInd /><w:snapToGrid w:val=\"0\" /><w:spacing w:after=\"0\" /><w:jc w:val=\"both\" /></w:pPr>" },
        // The paragraph mark's properties, the section and the revision record come last.
        { "<w:pPr><w:pPrChange w:id=\"1\"><w:pPr/></w:pPrChange><w:sectPr/><w:rPr><w:b/></w:rPr><w:keepNext/></w:pPr>",
            "<w:pPr><w:keepNext /><w:rPr><w:b /></w:rPr><w:sectPr /><w:pPrChange w:id=\"1\"><w:pPr /></w:pPrChange></w:pPr>" },
        // A child the schema does not place stays behind the child before it.
        { "<w:pPr><w:jc w:val=\"left\"/><x:ext/><w:spacing w:before=\"1\"/></w:pPr>",
            "<w:pPr><w:spacing w:before=\"1\" /><w:jc w:val=\"left\" /><x:ext /></w:pPr>" },
        { "<w:pPr><w:pStyle w:val=\"A\"/><x:ext/><w:jc w:val=\"left\"/><w:keepNext/></w:pPr>",
            "<w:pPr><w:pStyle w:val=\"A\" /><x:ext /><w:keepNext /><w:jc w:val=\"left\" /></w:pPr>" },
        // A nested w:pPr and a w:tab outside w:tabs are kept as children.
        { "<w:pPr><w:jc w:val=\"left\"/><w:pPr><w:ind w:left=\"1\"/><w:pStyle w:val=\"B\"/></w:pPr><w:tab w:pos=\"5\"/></w:pPr>",
            "<w:pPr><w:jc w:val=\"left\" /><w:pPr><w:pStyle w:val=\"B\" /><w:ind w:left=\"1\" /></w:pPr><w:tab w:pos=\"5\" /></w:pPr>" },
        // Text inside is dropped.
        { "<w:pPr>x<w:keepNext/></w:pPr>", "<w:pPr>x<w:keepNext /></w:pPr>" },
        // A w:top inside is a cell margin side, kept as it came.
        { "<w:pPr><w:top w:w=\"5\" w:type=\"dxa\"/></w:pPr>", "<w:pPr><w:top w:w=\"5\" w:type=\"dxa\" /></w:pPr>" },
    });
}

TEST(PPr, KeepsAWordParagraphMarkByteForByte)
{
    // The properties already stand in the schema's order here, so sorting must not move anything,
    // and a difference in the output means that a property was lost, changed or given another
    // slot.
    char const* xml = "<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:keepNext/><w:keepLines/><w:widowControl w:val=\"0\"/>"
                      "<w:pBdr/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>"
                      "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs><w:suppressAutoHyphens/><w:autoSpaceDE w:val=\"0\"/><w:autoSpaceDN w:val=\"0\"/>"
                      "<w:adjustRightInd w:val=\"0\"/><w:spacing w:before=\"120\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                      "<w:ind w:left=\"720\" w:hanging=\"360\"/><w:contextualSpacing/><w:jc w:val=\"both\"/><w:outlineLvl w:val=\"1\"/>"
                      "<w:rPr><w:ins w:id=\"1\" w:author=\"A\" w:date=\"2020-01-01T00:00:00Z\"/><w:rFonts w:ascii=\"Arial\"/><w:b/><w:lang w:val=\"en-GB\"/></w:rPr></w:pPr>";
    auto result = read(xml);
    EXPECT_TRUE(result.messages().empty());
    std::string expected = xml;
    // Builds the expected text from the input by giving every self-closing tag the writer's space.
    // The step of 3 passes the whole " />": a "/>" found at 10 has its slash at 11 after the
    // replacement, and the search goes on at 13. A smaller step, such as none at all, would find
    // the same slash again and never end.
    for (size_t at = 0; (at = expected.find("/>", at)) != std::string::npos; at += 3)
        expected.replace(at, 2, " />");
    EXPECT_EQ(result.written(), expected);
}

TEST(PPr, TypedAccessFindsPropertiesByKind)
{
    // w:snapToGrid is put last on purpose, outside its slot, to show that the typed lookups do not
    // depend on where a property stood in the input.
    auto result = read("<w:pPr><w:pStyle/><w:keepNext/><w:widowControl w:val=\"False\"/><w:numPr/><w:ind w:left=\"720\"/><w:jc w:val=\"justify\"/>"
                       "<w:outlineLvl w:val=\"2\"/><w:rPr/><w:snapToGrid/></w:pPr>");
    auto const* properties = root_as<PPr>(result);
    ASSERT_TRUE(properties);
    // A present property without w:val.
    ASSERT_TRUE(properties->p_style());
    EXPECT_FALSE(properties->p_style()->val.present());
    ASSERT_TRUE(properties->keep_next());
    // A toggle without w:val counts as on: the presence of the element is enough.
    EXPECT_TRUE(toggle_is_on(properties->keep_next()->val));
    // An unknown spelling of off is kept and read as off.
    ASSERT_TRUE(properties->widow_control());
    EXPECT_EQ(properties->widow_control()->val.text(), "False");
    EXPECT_FALSE(toggle_is_on(properties->widow_control()->val));
    EXPECT_TRUE(properties->num_pr());
    ASSERT_TRUE(properties->ind());
    EXPECT_EQ(properties->ind()->left.value(), 720);
    ASSERT_TRUE(properties->jc());
    // "justify" is no value the enumeration knows, so value_or gives its fallback, Left. The text
    // check that follows shows that the spelling itself is still held and can be written back.
    EXPECT_EQ(properties->jc()->val.value_or(ST_Jc::Left), ST_Jc::Left);
    EXPECT_EQ(properties->jc()->val.text(), "justify");
    EXPECT_TRUE(properties->outline_lvl());
    EXPECT_TRUE(properties->r_pr());
    EXPECT_TRUE(properties->snap_to_grid());
    // A property that was not read tests as false, so callers must check the result before they
    // use it, as the asserts above do.
    EXPECT_FALSE(properties->spacing());
    EXPECT_FALSE(properties->sect_pr());
    EXPECT_FALSE(properties->keep_lines());
    // w:snapToGrid has moved from the end to its slot between w:numPr and w:ind; the other
    // children keep their relative order.
    EXPECT_EQ(result.written(),
        "<w:pPr><w:pStyle /><w:keepNext /><w:widowControl w:val=\"False\" /><w:numPr /><w:snapToGrid /><w:ind w:left=\"720\" />"
        "<w:jc w:val=\"justify\" /><w:outlineLvl w:val=\"2\" /><w:rPr /></w:pPr>");
}

TEST(PPr, SetsAPropertyAtItsPlace)
{
    auto result = read("<w:pPr><w:pStyle w:val=\"A\"/><x:ext/><w:jc w:val=\"left\"/><w:rPr/></w:pPr>");
    ASSERT_TRUE(result.root);
    // A reference into the tree that result holds, not a copy: the edits below show up in
    // result.written().
    auto& properties = *result.root->as<PPr>();

    Ind ind;
    ind.left.set(SignedTwipsMeasure { 1440 });
    properties.set(std::move(ind));
    KeepNext keep;
    // The state names the spelling as well as the meaning: One is written as w:val="1", not as
    // "true" or "on".
    keep.val.set(OnOff(OnOff::State::One));
    properties.set(std::move(keep));
    // A property held already is replaced in its place.
    Jc jc;
    jc.val.set(ST_Jc::Center);
    properties.set(std::move(jc));
    EXPECT_EQ(result.written(),
        "<w:pPr><w:pStyle w:val=\"A\" /><x:ext /><w:keepNext w:val=\"1\" /><w:ind w:left=\"1440\" /><w:jc w:val=\"center\" /><w:rPr /></w:pPr>");
    // Four children were read, and w:keepNext and w:ind were added. Setting w:jc replaced the one
    // already there, so the count is 6 and not 7.
    EXPECT_EQ(properties.children.size(), 6u);

    // set_child takes an Element of any kind and finds its slot just as the typed set does:
    // w:suppressAutoHyphens lands between w:keepNext and w:ind.
    properties.set_child(Element::make<SuppressAutoHyphens>());
    EXPECT_TRUE(properties.remove_children(Kind::PStyle) > 0);
    // The second removal finds nothing left and reports no more than zero. The x:ext that stood
    // behind w:pStyle is not removed with it and now comes first.
    EXPECT_FALSE(properties.remove_children(Kind::PStyle) > 0);
    EXPECT_EQ(result.written(),
        "<w:pPr><x:ext /><w:keepNext w:val=\"1\" /><w:suppressAutoHyphens /><w:ind w:left=\"1440\" /><w:jc w:val=\"center\" /><w:rPr /></w:pPr>");
}
