#include "../theme/ThemeTestSupport.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(DrawingOpaques, EveryAttributeAndChildComesBackInItsPlace)
{
    WriteCase const cases[] = {
        { "<w:drawing/>", "<w:drawing />" },
        { "<w:drawing></w:drawing>", "<w:drawing />" },
        { "<w:drawing>\n  <!--c-->text<?pi x?>\n</w:drawing>", "<w:drawing>text</w:drawing>" },
        { "<w:drawing a=\"1\" xmlns:wp=\"urn:wp\"/>", "<w:drawing a=\"1\" xmlns:wp=\"urn:wp\" />" },
        // A frame and an element no kind has, in their order.
        { "<w:drawing><wp:inline><wp:extent cx=\"1\" cy=\"2\"/></wp:inline><x:y q=\"1\"><x:z/>t</x:y></w:drawing>",
            "<w:drawing><wp:inline><wp:extent cx=\"1\" cy=\"2\" /></wp:inline><x:y q=\"1\"><x:z />t</x:y></w:drawing>" },
        // A double quote in a single-quoted value stays well-formed.
        { "<wp:docPr id='1' descr='a\"b'/>", "<wp:docPr id=\"1\" descr=\"a&quot;b\" />" },
        { "<w:drawing><w:drawing/></w:drawing>", "<w:drawing><w:drawing /></w:drawing>" },
        { "<wp:wrapNone/>", "<wp:wrapNone />" },
        { "<wp:wrapSquare wrapText=\"bothSides\" distT=\"0\"><wp:effectExtent l=\"-1\" t=\"0\" r=\"0\" b=\"0\"/></wp:wrapSquare>",
            "<wp:wrapSquare wrapText=\"bothSides\" distT=\"0\"><wp:effectExtent l=\"-1\" t=\"0\" r=\"0\" b=\"0\" /></wp:wrapSquare>" },
        { "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"-5\" y=\"21600\"/></wp:wrapPolygon></wp:wrapTight>",
            "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\" /><wp:lineTo x=\"-5\" y=\"21600\" /></wp:wrapPolygon></wp:wrapTight>" },
        { "<wp:wrapThrough><wp:wrapThrough/></wp:wrapThrough>", "<wp:wrapThrough><wp:wrapThrough /></wp:wrapThrough>" },
        { "<wp:wrapTopAndBottom distT=\"5\"  distB = '6'/>", "<wp:wrapTopAndBottom distT=\"5\" distB=\"6\" />" },
        { "<wp:docPr id=\"1\" name=\"A &amp; B\" descr=\"\"><a:hlinkClick r:id=\"rId5\" xmlns:a=\"urn:a\"/></wp:docPr>",
            "<wp:docPr id=\"1\" name=\"A &amp; B\" descr=\"\"><a:hlinkClick r:id=\"rId5\" xmlns:a=\"urn:a\" /></wp:docPr>" },
        { "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"urn:a\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>",
            "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"urn:a\" noChangeAspect=\"1\" /></wp:cNvGraphicFramePr>" },
        { "<wp14:sizeRelH relativeFrom=\"page\"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>",
            "<wp14:sizeRelH relativeFrom=\"page\"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>" },
        { "<wp14:sizeRelV relativeFrom=\"unknownWord\"></wp14:sizeRelV>", "<wp14:sizeRelV relativeFrom=\"unknownWord\" />" },
        // Problems of structure are noted; what was read stays.
        { "<w:drawing><wp:docPr id=\"1\">", "<w:drawing><wp:docPr id=\"1\" /></w:drawing>",
            { "expected to see a closing tag for: wp:docPr", "expected to see a closing tag for: w:drawing" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(DrawingOpaques, EachNameIsItsKindAndOnlyWithItsPrefix)
{
    struct Case {
        char const* xml;
        Kind kind;
    };
    Case const cases[] = {
        { "<w:drawing/>", Kind::Drawing },
        { "<wp:wrapNone/>", Kind::WpWrapNone },
        { "<wp:wrapSquare/>", Kind::WpWrapSquare },
        { "<wp:wrapTight/>", Kind::WpWrapTight },
        { "<wp:wrapThrough/>", Kind::WpWrapThrough },
        { "<wp:wrapTopAndBottom/>", Kind::WpWrapTopAndBottom },
        { "<wp:docPr/>", Kind::WpDocPr },
        { "<wp:cNvGraphicFramePr/>", Kind::WpCNvGraphicFramePr },
        { "<wp14:sizeRelH/>", Kind::Wp14SizeRelH },
        { "<wp14:sizeRelV/>", Kind::Wp14SizeRelV },
        { "<x:drawing/>", Kind::GenericElement },
        { "<w:Drawing/>", Kind::GenericElement },
        { "<wp15:sizeRelH/>", Kind::GenericElement },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.root->kind(), c.kind) << c.xml;
    }
}

TEST(DrawingOpaques, ChildrenAreReachedAndCopiedDeeply)
{
    auto result = read("<wp:docPr id=\"1\"><a:hlinkClick/><a:extLst/></wp:docPr>");
    ASSERT_TRUE(result.root);
    auto children = result.root->children();
    ASSERT_TRUE(children);
    EXPECT_EQ(children->size(), 2u);

    Element copy = result.root->clone();
    copy.children_mut()->pop_back();
    EXPECT_EQ(result.root->children()->size(), 2u);
    EXPECT_EQ(write_element_to_string(copy), "<wp:docPr id=\"1\"><a:hlinkClick /></wp:docPr>");
    EXPECT_EQ(result.written(), "<wp:docPr id=\"1\"><a:hlinkClick /><a:extLst /></wp:docPr>");
}

TEST(DrawingOpaques, WritingStopsAtTheFirstFailure)
{
    expect_stops_at_failure("<w:drawing a=\"1\"><wp:inline><wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"1\"/></wp:inline></w:drawing>");
}
