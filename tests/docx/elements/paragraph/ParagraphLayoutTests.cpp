/*
 * Checks the paragraph's layout toggles, numbers, tab stops and less common properties, first as
 * root elements on their own and then together inside a w:pPr. Most checks come in two halves: the
 * element must get a typed form, and the text it was read from must come back unchanged apart from
 * the form of its tags. The second half alone would prove little, since a generic element can also
 * write itself back. Values that cannot be interpreted are expected to give no value, yet keep
 * their text.
 */
#include "docx/elements/section/PropertyCases.h"

#include "docx/core/ElementOps.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Tab.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(ParagraphToggles, KeepTheirWordAsWritten)
{
    // Ten toggles run through the same eight words, so a toggle whose reading differs from the
    // others fails under its own name.
    for (char const* name : { "w:kinsoku", "w:wordWrap", "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:adjustRightInd",
             "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap" }) {
        std::string const tag(name);
        // "True" and the empty string stand for words outside the usual spellings. They must come
        // back as they were, without being turned into "true" or dropped.
        for (char const* word : { "0", "1", "on", "off", "true", "false", "True", "" }) {
            std::string xml;
            // The input uses a pair of tags and the expected text a self-closed one, so an
            // unchanged copy of the input would not pass. The foreign attribute x:a must survive
            // next to w:val.
            xml.append("<").append(tag).append(" w:val=\"").append(word).append("\" x:a=\"1\"></").append(tag).append(">");
            std::string written;
            written.append("<").append(tag).append(" w:val=\"").append(word).append("\" x:a=\"1\" />");
            auto result = read(xml);
            // Ends the whole test if nothing was read, because the next check dereferences the
            // root.
            ASSERT_TRUE(result.root) << xml;
            // Needed besides the text comparison: an element that fell back to the generic form
            // could still write the right text.
            EXPECT_NE(result.root->kind(), Kind::GenericElement) << xml;
            EXPECT_EQ(result.written(), written);
            EXPECT_TRUE(result.messages().empty()) << xml;
        }
        // Without w:val the element must stay without it: the implied "on" is not written out.
        std::string empty;
        empty.append("<").append(tag).append("/>");
        std::string empty_written;
        empty_written.append("<").append(tag).append(" />");
        EXPECT_EQ(read(empty).written(), empty_written);
    }
}

TEST(ParagraphToggles, ContextualSpacingIsOnByItsWord)
{
    // A missing w:val counts as on, while "0" and "false" switch the property off.
    expect_toggles<ContextualSpacing>({ { "<w:contextualSpacing/>", true }, { "<w:contextualSpacing w:val=\"0\"/>", false },
        { "<w:contextualSpacing w:val=\"false\"/>", false }, { "<w:contextualSpacing w:val=\"on\"/>", true } });
}

TEST(ParagraphNumbers, HoldTheNumberAndWriteTheTextAsRead)
{
    struct Case {
        char const* xml;
        char const* written;
        // Empty when w:val is missing or is no number, as with "x"; the written text is checked
        // separately and still holds the "x".
        std::optional<int64_t> val;
    };
    // There is no range check on reading: a level of -3 is returned as it stands. The last w:divId
    // is the smallest 64-bit signed number, so any narrower type or a parser that negates after
    // reading the digits into int64_t would break it.
    for (auto const& c : std::vector<Case> {
             { "<w:outlineLvl w:val=\"1\"/>", "<w:outlineLvl w:val=\"1\" />", 1 },
             { "<w:outlineLvl w:val=\"9\"></w:outlineLvl>", "<w:outlineLvl w:val=\"9\" />", 9 },
             { "<w:outlineLvl w:val=\"-3\"/>", "<w:outlineLvl w:val=\"-3\" />", -3 },
             { "<w:outlineLvl w:val=\"x\" a=\"1\"/>", "<w:outlineLvl w:val=\"x\" a=\"1\" />", std::nullopt },
             { "<w:outlineLvl/>", "<w:outlineLvl />", std::nullopt },
             { "<w:divId w:val=\"1543512954\"/>", "<w:divId w:val=\"1543512954\" />", 1543512954 },
             { "<w:divId w:val=\"-9223372036854775808\"/>", "<w:divId w:val=\"-9223372036854775808\" />", INT64_MIN },
         }) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        std::optional<int64_t> val;
        // root_as gives null when the root is of another type, which lets one table serve both
        // elements. An element that is neither type is reported, and the loop still goes on to the
        // remaining cases.
        if (auto const* level = root_as<OutlineLvl>(result))
            val = level->val.value();
        else if (auto const* div = root_as<DivId>(result))
            val = div->val.value();
        else
            ADD_FAILURE() << "not typed: " << c.xml;
        EXPECT_EQ(val, c.val) << c.xml;
        EXPECT_EQ(result.written(), c.written);
    }
}

TEST(Tabs, KeepsEveryChildAndListsTheTabStops)
{
    expect_round_trips({
        { "<w:tabs/>", "<w:tabs />" },
        { "<w:tabs x:a=\"1\"><w:tab w:val=\"left\" w:pos=\"720\"/><x:ext/><w:tab w:val=\"clear\" w:leader=\"dot\" w:pos=\"1.5in\"/></w:tabs>",
            "<w:tabs x:a=\"1\"><w:tab w:val=\"left\" w:pos=\"720\" /><x:ext /><w:tab w:val=\"clear\" w:leader=\"dot\" w:pos=\"1.5in\" /></w:tabs>" },
    });
    auto result = read("<w:tabs><w:tab w:val=\"right\" w:pos=\"9000\"/><x:ext/><w:tab w:val=\"decimal\" w:pos=\"1.5in\"/></w:tabs>");
    auto const* tabs = root_as<Tabs>(result);
    ASSERT_TRUE(tabs);
    // Lists the w:tab children only: x:ext between the two stops is skipped here, though it
    // remains a child and is written back.
    auto stops = tabs->tab_stops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0]->pos.value(), 9000);
    // Measures with a unit are converted to twips, 1440 to the inch: 1.5 * 1440 = 2160. The text
    // stays "1.5in", so writing does not turn it into the number.
    EXPECT_EQ(stops[1]->pos.value(), 2160);
    EXPECT_EQ(stops[1]->pos.text(), "1.5in");
}

TEST(ParagraphOpaques, KeepTheLessCommonPropertiesWhole)
{
    // Unlike the simple toggles, which pass over their content, w:textAlignment keeps a child
    // element. Its value "Top" also keeps its capital letter.
    expect_round_trips({
        { "<w:textAlignment w:val=\"baseline\"/>", "<w:textAlignment w:val=\"baseline\" />" },
        { "<w:textAlignment w:val=\"Top\"><x:e/></w:textAlignment>", "<w:textAlignment w:val=\"Top\"><x:e /></w:textAlignment>" },
        { "<w:textboxTightWrap w:val=\"allLines\"/>", "<w:textboxTightWrap w:val=\"allLines\" />" },
        { "<w:cnfStyle w:val=\"100000000000\" w:firstRow=\"1\"/>", "<w:cnfStyle w:val=\"100000000000\" w:firstRow=\"1\" />" },
    });
}

TEST(PPr, TypesTheLessCommonPropertiesInPlace)
{
    // The children are given in schema order, so the list of kinds below can be compared directly
    // with the input.
    auto result = read("<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs><w:kinsoku w:val=\"0\"/><w:bidi/><w:contextualSpacing/>"
                       "<w:textDirection w:val=\"lrTb\"/><w:textAlignment w:val=\"auto\"/><w:outlineLvl w:val=\"2\"/><w:divId w:val=\"7\"/>"
                       "<w:cnfStyle w:val=\"1\"/></w:pPr>");
    ASSERT_TRUE(result.root);
    auto children = result.root->children();
    ASSERT_TRUE(children);
    EXPECT_EQ(kinds_of(*children), (std::vector<Kind> { Kind::Tabs, Kind::Kinsoku, Kind::Bidi, Kind::ContextualSpacing, Kind::TextDirection, Kind::TextAlignment,
                         Kind::OutlineLvl, Kind::DivId, Kind::CnfStyle }));
    // Checked child by child so that a failure names the element that was left generic.
    for (auto const& child : *children)
        EXPECT_FALSE(child.generic()) << kind_xml_name(child.kind());
    EXPECT_EQ(result.written(),
        "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\" /></w:tabs><w:kinsoku w:val=\"0\" /><w:bidi /><w:contextualSpacing />"
        "<w:textDirection w:val=\"lrTb\" /><w:textAlignment w:val=\"auto\" /><w:outlineLvl w:val=\"2\" /><w:divId w:val=\"7\" />"
        "<w:cnfStyle w:val=\"1\" /></w:pPr>");
}
