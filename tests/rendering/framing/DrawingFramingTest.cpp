/*
 * Checks how drawings are framed: where an anchored one is placed, where a picture's bytes come
 * from and how a text box nests. The string helpers build one paragraph of markup per drawing,
 * each test puts them in a PackageParts and frames it, and the lookup helpers then search the
 * framed tree. Those lookups return pointers into the framed document, so the stages have to
 * outlive them.
 */
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// An empty `embed` leaves the r:embed attribute out altogether, which is a different case from an
// id that has no relationship.
std::string picture_xml(std::string const& embed)
{
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" "
           "name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
        + (embed.empty() ? std::string("<a:blip/>") : "<a:blip r:embed=\"" + embed + "\"/>")
        + "</pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>";
}

// `axis` is H or V and completes the element name. An empty `relative_from` leaves the attribute
// out.
std::string position(char const* axis, std::string const& relative_from, std::string const& content)
{
    std::string xml = std::string("<wp:position") + axis;
    if (!relative_from.empty())
        xml += " relativeFrom=\"" + relative_from + "\"";
    return xml + ">" + content + "</wp:position" + axis + ">";
}

// The positions go in as given, so an empty string leaves that element out. The extent of 914400
// by 457200 EMU is 1440 by 720 twips, which is 90 by 45 layout units of 16 twips.
std::string anchored(std::string const& position_h, std::string const& position_v, std::string const& graphic)
{
    return "<w:p><w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
           "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
        + position_h + position_v + "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"d\"/>" + graphic
        + "</wp:anchor></w:drawing></w:r></w:p>";
}

// The same extent as the anchored drawing, so a picture here is also 90 by 45 units.
std::string inline_drawing(std::string const& graphic)
{
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"d\"/>" + graphic
        + "</wp:inline></w:drawing></w:r></w:p>";
}

// Adds a block before what it contains. Drawings hang on a paragraph's segments, anchored and
// inline ones in separate lists, so a walk of child_blocks() alone would miss them.
void collect(FramedBlock const& block, std::vector<FramedBlock const*>& found)
{
    found.push_back(&block);
    if (auto const* paragraph = block.as_paragraph()) {
        for (size_t s = 0; s < paragraph->segments.size(); ++s) {
            for (auto const& object : paragraph->objects(s))
                collect(object, found);
            for (auto const& object : paragraph->inline_objects(s))
                collect(object, found);
        }
    }
    if (auto const* children = block.child_blocks()) {
        for (auto const& child : *children)
            collect(child, found);
    }
}

// Every block of the body, depth first.
std::vector<FramedBlock const*> all_blocks(FramedDocument const& framed)
{
    std::vector<FramedBlock const*> found;
    for (auto const& section : framed.sections) {
        for (auto const& block : section.body)
            collect(block, found);
    }
    return found;
}

// The first box that is out of the flow. As parents come before their contents, an anchor is found
// ahead of the boxes inside it.
FramedBox const* floating_group(FramedDocument const& framed)
{
    for (auto const* block : all_blocks(framed)) {
        if (auto const* box = block->as_box(); box && !box->in_flow)
            return box;
    }
    return nullptr;
}

// Keeps the order of the walk, so found[i] is the i-th picture of a body with one inline picture
// per paragraph.
std::vector<FramedImage const*> images(FramedDocument const& framed)
{
    std::vector<FramedImage const*> found;
    for (auto const* block : all_blocks(framed)) {
        if (auto const* image = block->as_image())
            found.push_back(image);
    }
    return found;
}

// The PNG signature followed by plain text, not a picture that could be decoded: the tests compare
// bytes and nothing more.
constexpr char png_bytes[] = "\x89PNG\r\n\x1a\nfake picture";

}

TEST(DrawingFraming, AnchorOffsetsAndReferences)
{
    struct Case {
        char const* name;
        std::string position_h;
        std::string position_v;
        // x0 against the page's left edge, or the left margin when `from_margin`.
        float x0;
        bool from_margin;
        uint8_t vertical_reference;
    };
    // 914400 EMU is one inch, 1440 twips, or 90 layout units.
    std::string const inch = "<wp:posOffset>914400</wp:posOffset>";
    // An offset that does not parse counts as 0 from its reference. The centred case subtracts 90
    // because the check below adds the margin back. An unknown vertical word has a code of its
    // own, while a missing vertical position gets the same code as "paragraph".
    Case const cases[] = {
        { "page-relative", position("H", "page", inch), position("V", "page", inch), 90, false, 1 },
        { "column-relative", position("H", "column", inch), position("V", "paragraph", inch), 90, true, 2 },
        { "margin-relative", position("H", "margin", inch), position("V", "margin", inch), 90, true, 0 },
        { "unparsable offset", position("H", "page", "<wp:posOffset>abc</wp:posOffset>"), position("V", "line", inch), 0, false, 3 },
        // Centred between the margins of the A4 page, 90 units from its left edge:
        // (90 + 654.125 - 90) / 2.
        { "alignment instead of an offset", position("H", "margin", "<wp:align>center</wp:align>"), position("V", "outsideMargin", inch), 327.0625f - 90, true, 7 },
        { "unknown vertical word", position("H", "page", inch), position("V", "sideways", inch), 90, false, 8 },
        { "no vertical position", position("H", "page", inch), "", 90, false, 2 },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        parts.body = anchored(c.position_h, c.position_v, picture_xml(""));
        auto stages = frame_document(parts);
        auto const* group = floating_group(stages.framed);
        ASSERT_NE(group, nullptr) << c.name;
        // Read from the framed section, so the expected values follow the page's real left margin.
        float const margin = stages.framed.sections.front().geometry.content.x0;
        EXPECT_FLOAT_EQ(group->x0, c.x0 + (c.from_margin ? margin : 0)) << c.name;
        EXPECT_EQ(group->vertical_reference, c.vertical_reference) << c.name;
        // An offset must be there in each case, even without a vertical position; its value is not
        // compared.
        ASSERT_TRUE(group->offset_y) << c.name;
    }
}

TEST(DrawingFraming, PicturesComeFromThePackage)
{
    PackageParts parts;
    parts.body = inline_drawing(picture_xml("rIdP")) + inline_drawing(picture_xml("rIdP")) + inline_drawing(picture_xml("rIdMissing"))
        + inline_drawing(picture_xml(""));
    // One relationship for four drawings: the first two find it, the third names an id that is not
    // there and the fourth names none.
    parts.pictures = { { "rIdP", "media/image1.png", png_bytes } };
    auto stages = frame_document(parts);
    auto found = images(stages.framed);
    // The missing relationship and the missing r:embed keep their place without bytes: the
    // painter shows a placeholder of the picture's size.
    ASSERT_EQ(found.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_FALSE(found[i]->bytes) << i;
        EXPECT_FLOAT_EQ(found[i]->rect.x1 - found[i]->rect.x0, 90) << i;
        EXPECT_FLOAT_EQ(found[i]->rect.y1 - found[i]->rect.y0, 45) << i;
    }
    EXPECT_TRUE(found[0]->uri.starts_with("bytes://word/media/image1.png#")) << found[0]->uri.str();
    ASSERT_TRUE(found[0]->bytes);
    // The bytes pass through unchanged.
    EXPECT_EQ(*found[0]->bytes, png_bytes);
    // Both drawings share one copy of the bytes.
    EXPECT_EQ(found[0]->bytes.get(), found[1]->bytes.get());
    EXPECT_EQ(found[0]->uri, found[1]->uri);

    // Another document with a picture of the same name but other bytes names it apart.
    PackageParts other = parts;
    // The body and the part name stay the same, so the difference in the uri can come from the
    // bytes alone.
    other.pictures = { { "rIdP", "media/image1.png", "other bytes" } };
    auto other_stages = frame_document(other);
    auto other_found = images(other_stages.framed);
    ASSERT_FALSE(other_found.empty());
    EXPECT_NE(other_found[0]->uri, found[0]->uri);
}

TEST(DrawingFraming, APictureOutsideThePackageIsNotRead)
{
    PackageParts parts;
    parts.body = inline_drawing(picture_xml("rIdP"));
    // The relationship does exist. Its target is taken from the word folder, so the first ".."
    // reaches the package root and the second leaves it.
    parts.pictures = { { "rIdP", "../../outside.png", png_bytes } };
    auto stages = frame_document(parts);
    // Its place is kept, with no bytes.
    auto found = images(stages.framed);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0]->bytes);
}

TEST(DrawingFraming, ATextBoxIsAGroupInAGroup)
{
    PackageParts parts;
    // Zero offsets put the anchor at the column's left edge.
    parts.body = anchored(position("H", "column", "<wp:posOffset>0</wp:posOffset>"), position("V", "paragraph", "<wp:posOffset>0</wp:posOffset>"),
        "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr/><wps:spPr/>"
        "<wps:txbx><w:txbxContent>"
            + run_paragraph("Boxed text")
            + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>");
    auto stages = frame_document(parts);
    auto const* anchor = floating_group(stages.framed);
    ASSERT_NE(anchor, nullptr);
    // The anchor holds the graphic, whose data is one group (the wrapper) around the shape's.
    bool found = false;
    for (auto const& graphic : anchor->children) {
        auto const* graphic_box = graphic.as_box();
        if (!graphic_box)
            continue;
        for (auto const& data : graphic_box->children) {
            auto const* wrapper = data.as_box();
            // Boxes of another shape are passed over rather than failed; `found` reports at the
            // end whether the expected nesting turned up.
            if (!wrapper || wrapper->children.size() != 1 || !wrapper->children[0].as_box())
                continue;
            wrapper->children[0].for_each_paragraph([&](FramedParagraph const& paragraph) {
                if (paragraph_text(paragraph) != "Boxed text")
                    return;
                found = true;
                // The text spans the whole width of the anchor, with no inset on either side.
                EXPECT_FLOAT_EQ(paragraph.x0, anchor->x0);
                EXPECT_FLOAT_EQ(paragraph.x1, anchor->x1);
            });
        }
    }
    // The checks in the callback run on a match alone, so without this line a lost text box would
    // pass.
    EXPECT_TRUE(found);
}
