/*
 * Builds WordprocessingML elements through the builder functions and compares the XML they
 * serialise to with exact strings. The two helpers copy a run or its properties into an element
 * and write it out, so a check covers the builder and the writer together. The last test goes the
 * other way: it parses a paragraph, empties it and looks at what is left.
 */
#include "docx/core/PartReader.h"
#include "docx/parts/Builders.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::docx;

namespace {

std::string written(R const& run)
{
    return write_element_to_string(Element::make<R>(run));
}

std::string written(RPr const& properties)
{
    return write_element_to_string(Element::make<RPr>(properties));
}

}

TEST(Builders, RunContent)
{
    R run;
    add_tab(run);
    add_break(run, ST_BrType::Page);
    add_fld_char(run, ST_FldCharType::Begin);
    add_instr_text(run, " PAGE ");
    // This text has no space at either end, so it is written without xml:space, unlike " PAGE "
    // before it; its ampersand is escaped on writing.
    add_instr_text(run, "A&B");
    add_footnote_reference(run, 3);
    add_endnote_reference(run, -1);
    EXPECT_EQ(written(run),
        "<w:r><w:tab /><w:br w:type=\"page\" /><w:fldChar w:fldCharType=\"begin\" w:dirty=\"off\" />"
        "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText><w:instrText>A&amp;B</w:instrText>"
        "<w:footnoteReference w:id=\"3\" /><w:endnoteReference w:id=\"-1\" /></w:r>");
}

TEST(Builders, RunProperties)
{
    struct Case {
        char const* color;
        char const* written;
    };
    // Text that is no colour falls back to "auto", and three digits are doubled one by one: "f00"
    // gives FF0000.
    Case const colors[] = { { "auto", "auto" }, { "nonsense", "auto" }, { "000080", "000080" }, { "f00", "FF0000" } };
    for (auto const& c : colors) {
        RPr properties;
        set_color(properties, c.color);
        EXPECT_EQ(written(properties), std::string("<w:rPr><w:color w:val=\"") + c.written + "\" /></w:rPr>") << c.color;
    }
    RPr properties;
    set_color_rgb(properties, stdx::Color { 255, 0, 0, 255 });
    set_underline(properties, "double");
    set_size(properties, 22);
    set_character_style(properties, "Strong");
    // Written in schema order, whatever the order they were set in.
    EXPECT_EQ(written(properties), "<w:rPr><w:rStyle w:val=\"Strong\" /><w:color w:val=\"FF0000\" /><w:sz w:val=\"22\" /><w:u w:val=\"double\" /></w:rPr>");
    // An unknown underline replaces the earlier "double" with "none" instead of leaving it in
    // place.
    set_underline(properties, "bogus");
    // The alpha of 128 leaves no trace: 0, 0, 128 is written as 000080.
    set_color_rgb(properties, stdx::Color { 0, 0, 128, 128 });
    EXPECT_EQ(written(properties), "<w:rPr><w:rStyle w:val=\"Strong\" /><w:color w:val=\"000080\" /><w:sz w:val=\"22\" /><w:u w:val=\"none\" /></w:rPr>");
}

TEST(Builders, HyperlinkStyle)
{
    EXPECT_EQ(write_element_to_string(Element::make<Style>(hyperlink_style())),
        "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:color w:val=\"000080\" /><w:u w:val=\"single\" /></w:rPr></w:style>");
}

TEST(Builders, TakeChildrenMakesANewParagraph)
{
    ReadContext context;
    auto element = read_part_element("<w:p w14:paraId=\"0000000A\" x=\"1\"><w:pPr><w:sectPr/></w:pPr><w:r/><w:r/></w:p>", context);
    ASSERT_TRUE(element && element->as<P>());
    P& paragraph = *element->as<P>();
    // Taken before the call, because take_children gives the emptied paragraph a new id; its
    // attributes and its properties, section break included, go as well.
    BlockId before = paragraph.block_id;
    auto children = take_children(paragraph);
    EXPECT_EQ(children.size(), 2u);
    EXPECT_NE(paragraph.block_id, before);
    EXPECT_EQ(write_element_to_string(*element), "<w:p></w:p>");
    auto empty = take_children(paragraph);
    EXPECT_TRUE(empty.empty());
}
