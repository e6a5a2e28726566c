/*
 * Tests the format patches apart from any cursor: short XML is parsed into properties, a patch is
 * built and applied, and the written XML is compared. A patch comes from whole properties
 * (from_rpr, from_ppr, from_sectpr), from toggling one set against another, or from the difference
 * between two copies. A field of a patch can leave, set or remove a value, and the split between
 * leaving and removing is what many of the expected strings pin down. Those strings follow the
 * writer's element order and spacing, not the source's.
 */
#include "CursorFixture.h"

#include "cursor/Formatting.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

template<typename Record>
Record parse(std::string_view xml)
{
    return docx::parse_fixed<Record>(xml);
}

docx::RPr rpr(std::string_view children)
{
    return parse<docx::RPr>("<w:rPr>" + std::string(children) + "</w:rPr>");
}

std::string written(docx::RPr const& properties)
{
    std::string xml = xml_of(docx::Element::make<docx::RPr>(properties));
    // Without the namespace declaration the parse added.
    auto at = xml.find(" " + namespaces);
    // The blank before the declaration goes too, hence one more than its length. Properties
    // without a declaration pass through unchanged.
    if (at != std::string::npos)
        xml.erase(at, namespaces.size() + 1);
    return xml;
}

std::string written(docx::P const& paragraph)
{
    std::string xml = xml_of(docx::Element::make<docx::P>(paragraph));
    // A paragraph can hold the declaration more than once, as its parts may come from separate
    // parses, so the search repeats until none is left. Each round erases one, which ends the
    // loop.
    for (auto at = xml.find(" " + namespaces); at != std::string::npos; at = xml.find(" " + namespaces))
        xml.erase(at, namespaces.size() + 1);
    return xml;
}

// The run patch applied to run properties, written.
std::string patched(RunFormatPatch const& patch, std::string_view before)
{
    // The target is parsed afresh on each call, so no case sees what another one changed.
    docx::RPr properties = rpr(before);
    patch.apply_to(properties);
    return written(properties);
}

}

TEST(RunFormatPatch, FromRunProperties)
{
    struct Case {
        char const* source;
        char const* before;
        char const* after;
    };
    // What the source lacks stays as the target has it: size 24 replaces 10 while w:b and w:szCs
    // remain. In the third case w:iCs takes the 0 of w:i, not its own on value. w:kern and w:shd
    // are not carried, which leaves an empty w:rPr. In the last case w:vanish comes out first
    // though the source has it last.
    Case const cases[] = {
        // w:bCs and w:iCs take the value of w:b and w:i: bold off turns no complex-script bold on.
        { "<w:b w:val=\"false\"/>", "", "<w:rPr><w:b w:val=\"false\" /><w:bCs w:val=\"false\" /></w:rPr>" },
        { "<w:b/>", "", "<w:rPr><w:b /><w:bCs /></w:rPr>" },
        { "<w:i w:val=\"0\"/><w:iCs/>", "<w:iCs/>", "<w:rPr><w:i w:val=\"0\" /><w:iCs w:val=\"0\" /></w:rPr>" },
        { "<w:sz w:val=\"24\"/>", "", "<w:rPr><w:sz w:val=\"24\" /></w:rPr>" },
        { "<w:sz w:val=\"24\"/>", "<w:b/><w:sz w:val=\"10\"/><w:szCs w:val=\"10\"/>", "<w:rPr><w:b /><w:sz w:val=\"24\" /><w:szCs w:val=\"10\" /></w:rPr>" },
        { "<w:u w:val=\"double\" w:color=\"FF0000\"/><w:color w:val=\"00FF00\" w:themeColor=\"accent1\"/>", "<w:u w:val=\"single\"/>",
            "<w:rPr><w:color w:val=\"00FF00\" w:themeColor=\"accent1\" /><w:u w:val=\"double\" w:color=\"FF0000\" /></w:rPr>" },
        { "<w:kern w:val=\"16\"/><w:shd w:val=\"clear\" w:fill=\"FF0000\"/>", "", "<w:rPr />" },
        { "<w:highlight w:val=\"yellow\"/><w:vertAlign w:val=\"superscript\"/><w:vanish/>", "",
            "<w:rPr><w:vanish /><w:highlight w:val=\"yellow\" /><w:vertAlign w:val=\"superscript\" /></w:rPr>" },
    };
    for (auto const& c : cases) {
        auto patch = RunFormatPatch::from_rpr(rpr(c.source));
        EXPECT_EQ(patched(patch, c.before), c.after) << c.source;
    }
    // Bold missing from the source must be no change and not a removal; otherwise setting a size
    // would strip the target's bold.
    auto only_size = RunFormatPatch::from_rpr(rpr("<w:sz w:val=\"24\"/>"));
    EXPECT_EQ(only_size.bold.action(), PatchField::Action::NoChange);
    EXPECT_EQ(only_size.complex_script_bold.action(), PatchField::Action::NoChange);
}

TEST(RunFormatPatch, ToggleDecidesByTheCurrentValue)
{
    struct Case {
        char const* current;
        char const* requested;
        char const* after;
    };
    // The current value gives the direction: a request of false still turns a bold run off.
    // Turning off removes the element instead of writing an off value. Underline comes on as
    // single though double is asked for, whereas highlight takes the requested colour. A subscript
    // toggled by superscript is removed, not switched. Size and caps do not toggle: size 20 stays
    // under a request for 40.
    Case const cases[] = {
        // Bold is decided by the value of w:b, as italic by w:i.
        { "<w:b w:val=\"false\"/><w:bCs w:val=\"false\"/>", "<w:b/>", "<w:rPr><w:b /><w:bCs /></w:rPr>" },
        { "", "<w:b/>", "<w:rPr><w:b /><w:bCs /></w:rPr>" },
        { "<w:b/><w:bCs/>", "<w:b/>", "<w:rPr />" },
        { "<w:b w:val=\"on\"/>", "<w:b w:val=\"false\"/>", "<w:rPr />" },
        { "<w:i w:val=\"0\"/>", "<w:i/>", "<w:rPr><w:i /><w:iCs /></w:rPr>" },
        { "<w:i/><w:iCs/>", "<w:i/>", "<w:rPr />" },
        { "<w:strike w:val=\"off\"/>", "<w:strike/>", "<w:rPr><w:strike /></w:rPr>" },
        { "<w:dstrike/>", "<w:dstrike/>", "<w:rPr />" },
        { "<w:u w:val=\"none\"/>", "<w:u w:val=\"double\"/>", "<w:rPr><w:u w:val=\"single\" /></w:rPr>" },
        { "<w:u w:val=\"double\"/>", "<w:u w:val=\"single\"/>", "<w:rPr />" },
        { "", "<w:highlight w:val=\"green\"/>", "<w:rPr><w:highlight w:val=\"green\" /></w:rPr>" },
        { "<w:highlight w:val=\"yellow\"/>", "<w:highlight w:val=\"green\"/>", "<w:rPr />" },
        { "<w:vertAlign w:val=\"subscript\"/>", "<w:vertAlign w:val=\"superscript\"/>", "<w:rPr />" },
        { "<w:sz w:val=\"20\"/><w:caps/>", "<w:sz w:val=\"40\"/><w:caps/>", "<w:rPr><w:caps /><w:sz w:val=\"20\" /></w:rPr>" },
    };
    for (auto const& c : cases) {
        // The current properties are used twice, once to decide the toggle and once as the target
        // that receives it.
        auto patch = RunFormatPatch::toggle(rpr(c.current), rpr(c.requested));
        EXPECT_EQ(patched(patch, c.current), c.after) << c.current << " toggled by " << c.requested;
    }
}

TEST(RunFormatPatch, ARunWithoutPropertiesGetsThem)
{
    // A default run has no w:rPr, so applying the patch has to make one. The ASSERT stops the test
    // before a null pointer would be dereferenced.
    docx::R run;
    apply_format_patch(run, RunFormatPatch::from_rpr(rpr("<w:sz w:val=\"24\"/>")));
    ASSERT_NE(run.rpr(), nullptr);
    EXPECT_EQ(written(*run.rpr()), "<w:rPr><w:sz w:val=\"24\" /></w:rPr>");
}

TEST(ParagraphFormatPatch, SetsOnlyWhatTheSourceHolds)
{
    // The numbering shows what the patch leaves out: no w:numPr appears in either result. On and
    // off values are rewritten, true as on and 0 as off, where the run patches above keep the
    // source's spelling.
    auto source = parse<docx::PPr>("<w:pPr><w:keepNext w:val=\"true\"/><w:widowControl w:val=\"0\"/><w:spacing w:after=\"120\" w:line=\"240\"/>"
                                   "<w:ind w:left=\"720\"/><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr>");
    auto patch = ParagraphFormatPatch::from_ppr(std::move(source));
    EXPECT_EQ(patch.justification.action(), PatchField::Action::NoChange);

    // The paragraph starts without w:pPr, so applying the patch creates it.
    docx::P plain;
    patch.apply_to(plain);
    EXPECT_EQ(written(plain), "<w:p><w:pPr><w:keepNext w:val=\"on\" /><w:widowControl w:val=\"off\" /><w:spacing w:after=\"120\" w:line=\"240\" />"
                              "<w:ind w:left=\"720\" /></w:pPr></w:p>");

    // Style and justification are kept because the source lacks them. The indent is replaced
    // whole: left 720 comes in and the target's hanging 2 is lost. Patches made by changes(),
    // tested further down, work on single attributes instead.
    auto centred = parse<docx::P>("<w:p><w:pPr><w:pStyle w:val=\"Body\"/><w:jc w:val=\"center\"/><w:ind w:left=\"1\" w:hanging=\"2\"/></w:pPr></w:p>");
    patch.apply_to(centred);
    EXPECT_EQ(written(centred), "<w:p><w:pPr><w:pStyle w:val=\"Body\" /><w:keepNext w:val=\"on\" /><w:widowControl w:val=\"off\" />"
                                "<w:spacing w:after=\"120\" w:line=\"240\" /><w:ind w:left=\"720\" /><w:jc w:val=\"center\" /></w:pPr></w:p>");
}

TEST(SectionFormatPatch, KeepsColumnsTheSourceLacks)
{
    // The header reference, columns and grid are the target's own and absent from the source, so
    // they must survive while type, page size, margins and title page come in.
    auto target = parse<docx::SectPr>("<w:sectPr><w:headerReference r:id=\"rId1\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                                      "<w:pgMar w:top=\"1\" w:right=\"1\" w:bottom=\"1\" w:left=\"1\" w:header=\"1\" w:footer=\"1\" w:gutter=\"0\"/>"
                                      "<w:cols w:space=\"708\"/><w:docGrid w:linePitch=\"360\"/></w:sectPr>");
    auto patch = SectionFormatPatch::from_sectpr(parse<docx::SectPr>("<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"portrait\"/>"
                                                                     "<w:pgMar w:top=\"2\" w:right=\"2\" w:bottom=\"2\" w:left=\"2\" w:header=\"2\" w:footer=\"2\" w:gutter=\"2\"/>"
                                                                     "<w:titlePg/></w:sectPr>"));
    EXPECT_EQ(patch.columns.action(), PatchField::Action::NoChange);
    patch.apply_to(target);
    std::string xml = xml_of(docx::Element::make<docx::SectPr>(target));
    // One unbroken string, so the order of the elements is checked along with their values:
    // w:type, new to the target, goes between the header reference and the page size.
    EXPECT_NE(xml.find("<w:headerReference r:id=\"rId1\" /><w:type w:val=\"continuous\" /><w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"portrait\" />"
                       "<w:pgMar w:top=\"2\" w:right=\"2\" w:bottom=\"2\" w:left=\"2\" w:header=\"2\" w:footer=\"2\" w:gutter=\"2\" />"
                       "<w:cols w:space=\"708\" /><w:titlePg /><w:docGrid w:linePitch=\"360\" />"),
        std::string::npos)
        << xml;

    // An explicit remove takes the columns away, where a source that merely lacks them left them
    // alone. The target is the one patched above, which still has its w:cols to lose.
    SectionFormatPatch removing;
    removing.columns = PatchField::remove();
    removing.apply_to(target);
    EXPECT_EQ(xml_of(docx::Element::make<docx::SectPr>(target)).find("w:cols"), std::string::npos);
}

namespace {

docx::PPr ppr(std::string_view children)
{
    return parse<docx::PPr>("<w:pPr>" + std::string(children) + "</w:pPr>");
}

std::string written(docx::PPr const& properties)
{
    std::string xml = xml_of(docx::Element::make<docx::PPr>(properties));
    auto at = xml.find(" " + namespaces);
    if (at != std::string::npos)
        xml.erase(at, namespaces.size() + 1);
    return xml;
}

}

TEST(RunFormatPatch, ChangesHoldOnlyWhatTheCopyChanged)
{
    struct Case {
        char const* before; // the properties the dialog was opened with
        char const* after;  // its edited copy
        char const* target; // a run the change reaches
        char const* result;
    };
    // The patch holds the difference between before and after; the target's other values stay. In
    // the second case bold goes from on to off and is written as an explicit off, w:bCs with it,
    // while the equal w:i leaves the target's 0 alone. An added superscript replaces the target's
    // subscript, where a toggle would remove it. In the last case w:caps is missing from after,
    // which makes it a removal, and size 20 stays.
    Case const cases[] = {
        // The caret's size is not stamped on a run of another size.
        { "<w:sz w:val=\"24\"/>", "<w:b/><w:sz w:val=\"24\"/>", "<w:sz w:val=\"30\"/>", "<w:rPr><w:b /><w:bCs /><w:sz w:val=\"30\" /></w:rPr>" },
        { "<w:b/><w:i/>", "<w:b w:val=\"off\"/><w:i/>", "<w:b/><w:bCs/><w:i w:val=\"0\"/>",
            "<w:rPr><w:b w:val=\"off\" /><w:bCs w:val=\"off\" /><w:i w:val=\"0\" /></w:rPr>" },
        // A chosen family: the Latin names set, their theme fonts gone, the rest of the target's fonts kept.
        { "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" w:eastAsia=\"MS Mincho\"/>",
            "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"MS Mincho\"/>",
            "<w:rFonts w:hint=\"eastAsia\" w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" w:eastAsia=\"SimSun\" w:cs=\"Mangal\"/>",
            "<w:rPr><w:rFonts w:hint=\"eastAsia\" w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"SimSun\" w:cs=\"Mangal\" /></w:rPr>" },
        { "", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>", "", "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" /></w:rPr>" },
        // A new underline style keeps the target's underline colour.
        { "<w:u w:val=\"wave\" w:color=\"FF0000\"/>", "<w:u w:val=\"single\" w:color=\"FF0000\"/>", "<w:u w:val=\"double\" w:color=\"00FF00\" w:themeColor=\"accent1\"/>",
            "<w:rPr><w:u w:val=\"single\" w:color=\"00FF00\" w:themeColor=\"accent1\" /></w:rPr>" },
        { "", "<w:vertAlign w:val=\"superscript\"/>", "<w:vertAlign w:val=\"subscript\"/>", "<w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr>" },
        { "<w:caps/>", "", "<w:caps/><w:sz w:val=\"20\"/>", "<w:rPr><w:sz w:val=\"20\" /></w:rPr>" },
    };
    for (auto const& c : cases) {
        auto patch = RunFormatPatch::changes(rpr(c.before), rpr(c.after));
        // Tells a patch that came out empty from one that was built rightly but applied wrongly.
        EXPECT_TRUE(patch.changes_anything()) << c.after;
        EXPECT_EQ(patched(patch, c.target), c.result) << c.before << " -> " << c.after;
    }
}

TEST(RunFormatPatch, NoChangeChangesNothing)
{
    char const* const properties[] = {
        "",
        "<w:rFonts w:ascii=\"A\" w:eastAsia=\"B\"/><w:b/><w:sz w:val=\"21\"/><w:u w:val=\"single\" w:color=\"auto\"/>",
        "<w:vertAlign w:val=\"baseline\"/><w:vanish w:val=\"false\"/>",
    };
    // The text is parsed twice, so the comparison has to go by value. An explicit off, as on
    // w:vanish, is no change either when both copies hold it.
    for (auto const* text : properties)
        EXPECT_FALSE(RunFormatPatch::changes(rpr(text), rpr(text)).changes_anything()) << text;
}

TEST(ParagraphFormatPatch, ChangesReachSingleAttributes)
{
    // before and after are the two copies compared; target is a paragraph's properties that the
    // patch reaches, with values of its own.
    struct Case {
        char const* before;
        char const* after;
        char const* target;
        char const* result;
    };
    // Spacing and indents are compared attribute by attribute. In the fourth case line goes from
    // 240 to 276 and lineRule is equal, so the target's 480 becomes 276. Its after 0 stays, since
    // zero is a value and not a missing attribute. In the fifth, left is 720 in both copies, so
    // the target keeps its 1440.
    Case const cases[] = {
        // Before added: the target's own after and line stay.
        { "", "<w:spacing w:before=\"240\"/>", "<w:spacing w:after=\"100\" w:line=\"360\" w:lineRule=\"auto\"/>",
            "<w:pPr><w:spacing w:before=\"240\" w:after=\"100\" w:line=\"360\" w:lineRule=\"auto\" /></w:pPr>" },
        // Before cleared: removed from the target, which keeps its after.
        { "<w:spacing w:before=\"240\" w:after=\"100\"/>", "<w:spacing w:after=\"100\"/>", "<w:spacing w:before=\"120\" w:after=\"200\"/>",
            "<w:pPr><w:spacing w:after=\"200\" /></w:pPr>" },
        // A spacing left without attributes goes.
        { "<w:spacing w:before=\"240\"/>", "<w:spacing/>", "<w:spacing w:before=\"120\"/>", "<w:pPr />" },
        { "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>", "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>", "<w:spacing w:after=\"0\" w:line=\"480\" w:lineRule=\"auto\"/>",
            "<w:pPr><w:spacing w:after=\"0\" w:line=\"276\" w:lineRule=\"auto\" /></w:pPr>" },
        // First line to hanging: the target's left stays, its first line goes.
        { "<w:ind w:left=\"720\" w:firstLine=\"100\"/>", "<w:ind w:left=\"720\" w:hanging=\"200\"/>", "<w:ind w:left=\"1440\" w:firstLine=\"360\"/>",
            "<w:pPr><w:ind w:left=\"1440\" w:hanging=\"200\" /></w:pPr>" },
        { "", "<w:contextualSpacing w:val=\"on\"/>", "<w:jc w:val=\"both\"/>", "<w:pPr><w:contextualSpacing w:val=\"on\" /><w:jc w:val=\"both\" /></w:pPr>" },
        { "<w:jc w:val=\"left\"/>", "<w:jc w:val=\"center\"/>", "<w:pStyle w:val=\"Body\"/><w:jc w:val=\"right\"/>",
            "<w:pPr><w:pStyle w:val=\"Body\" /><w:jc w:val=\"center\" /></w:pPr>" },
        { "", "<w:widowControl w:val=\"off\"/>", "", "<w:pPr><w:widowControl w:val=\"off\" /></w:pPr>" },
    };
    for (auto const& c : cases) {
        auto patch = ParagraphFormatPatch::changes(ppr(c.before), ppr(c.after));
        EXPECT_TRUE(patch.changes_anything()) << c.after;
        // Applied to bare properties here and to a whole paragraph in the from_ppr tests; apply_to
        // takes both.
        docx::PPr target = ppr(c.target);
        patch.apply_to(target);
        EXPECT_EQ(written(target), c.result) << c.before << " -> " << c.after;
    }
    // One object serves as before and after, so no field may report a change, not even w:keepNext,
    // which is given without a value.
    auto same = ppr("<w:spacing w:before=\"240\" w:line=\"276\" w:lineRule=\"auto\"/><w:ind w:left=\"720\"/><w:keepNext/>");
    EXPECT_FALSE(ParagraphFormatPatch::changes(same, same).changes_anything());
}

TEST(ParagraphFormatPatch, WholePropertiesCarryContextualSpacing)
{
    // The element without a value means on, and the patch writes that value out. The target has no
    // properties yet, so its w:pPr is made as well.
    auto patch = ParagraphFormatPatch::from_ppr(ppr("<w:contextualSpacing/>"));
    docx::P plain;
    patch.apply_to(plain);
    EXPECT_EQ(written(plain), "<w:p><w:pPr><w:contextualSpacing w:val=\"on\" /></w:pPr></w:p>");
}
