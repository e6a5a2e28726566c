#include "docx/elements/theme/ThemeTestSupport.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/a/Pictures.h"
#include "docx/parts/Document.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

constexpr char const* graphic_data_uri = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// The kind a child is read as, at `index` of the root's children.
Kind child_kind(ReadResult const& result, size_t index)
{
    auto children = result.root ? result.root->children() : std::nullopt;
    if (!children || index >= children->size())
        return Kind::Document;
    return (*children)[index].kind();
}

}

TEST(PictureElements, EachNameReadsAsItsOwnTypedKind)
{
    struct Case {
        char const* xml;
        Kind kind;
    };
    Case const cases[] = {
        { "<a:graphic/>", Kind::AGraphic },
        { "<a:graphicData uri=\"u\"/>", Kind::AGraphicData },
        { "<pic:pic/>", Kind::PicPic },
        { "<pic:nvPicPr/>", Kind::PicNvPicPr },
        { "<pic:blipFill/>", Kind::PicBlipFill },
        { "<a:blip r:embed=\"rId1\"/>", Kind::ABlip },
    };
    for (auto const& test : cases) {
        auto result = read(test.xml);
        ASSERT_TRUE(result.root) << test.xml;
        EXPECT_EQ(result.root->kind(), test.kind) << test.xml;
        EXPECT_EQ(result.root->generic(), nullptr) << test.xml;
        EXPECT_TRUE(result.messages().empty()) << test.xml;
    }
    // The same local names under other prefixes or in other letter case are not these kinds.
    for (char const* xml : { "<x:blip r:embed=\"rId1\"/>", "<a:Blip/>", "<p:pic/>", "<a:graphicdata/>", "<pic:blipfill/>" }) {
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_EQ(result.root->kind(), Kind::GenericElement) << xml;
    }
}

TEST(PictureElements, KeepEveryAttributeAsWrittenInItsOrder)
{
    WriteCase const cases[] = {
        { "<a:graphic/>", "<a:graphic />" },
        { "<a:graphic></a:graphic>", "<a:graphic />" },
        { "<a:graphic xmlns:a=\"urn:a\">\n  <a:graphicData uri=\"u\"/>\n</a:graphic>", "<a:graphic xmlns:a=\"urn:a\"><a:graphicData uri=\"u\" /></a:graphic>" },
        // Namespace declarations on the graphic data stay: its content uses the prefix.
        { "<a:graphicData xmlns:pic=\"urn:pic\" uri=\"urn:x\"><pic:pic/></a:graphicData>", "<a:graphicData xmlns:pic=\"urn:pic\" uri=\"urn:x\"><pic:pic></pic:pic></a:graphicData>" },
        { "<a:graphicData uri=\"a&amp;b\" x:uri='it&apos;s' URI=\"U\"/>", "<a:graphicData uri=\"a&amp;b\" x:uri=\"it&apos;s\" URI=\"U\" />" },
        // No uri is written where the file had none.
        { "<a:graphicData></a:graphicData>", "<a:graphicData />" },
        { "<pic:pic xmlns:pic=\"urn:pic\" a=\"1\"/>", "<pic:pic xmlns:pic=\"urn:pic\" a=\"1\"></pic:pic>" },
        { "<pic:nvPicPr b=\"2\" a=\"1\"></pic:nvPicPr>", "<pic:nvPicPr b=\"2\" a=\"1\" />" },
        { "<pic:blipFill rotWithShape=\"1\" dpi=\"0\"/>", "<pic:blipFill rotWithShape=\"1\" dpi=\"0\" />" },
        // The relationship ids keep their places among the other attributes.
        { "<a:blip cstate=\"print\" r:link=\"rId9\" r:embed=\"rId2\"/>", "<a:blip cstate=\"print\" r:link=\"rId9\" r:embed=\"rId2\" />" },
        { "<a:blip r:embed=\"\"></a:blip>", "<a:blip r:embed=\"\" />" },
        { "<a:blip xmlns:r=\"urn:r\" r:embed=\"a&quot;b\" v='x\"y'/>", "<a:blip xmlns:r=\"urn:r\" r:embed=\"a&quot;b\" v=\"x&quot;y\" />" },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(PictureElements, TypedAttributesReadTheTextAsWritten)
{
    struct Case {
        char const* xml;
        std::optional<std::string_view> embed;
        std::optional<std::string_view> link;
    };
    Case const cases[] = {
        { "<a:blip r:embed=\"rId7\"/>", "rId7", std::nullopt },
        { "<a:blip r:link=\"rId3\" r:embed=\"rId4\"/>", "rId4", "rId3" },
        { "<a:blip r:embed=\"\"/>", "", std::nullopt },
        { "<a:blip r:embed=\"a&amp;b\"/>", "a&amp;b", std::nullopt },
        // Only the prefix as written is recognised.
        { "<a:blip rel:embed=\"rId1\" r:EMBED=\"rId2\" embed=\"rId3\"/>", std::nullopt, std::nullopt },
        { "<a:blip/>", std::nullopt, std::nullopt },
    };
    for (auto const& test : cases) {
        auto result = read(test.xml);
        auto const& blip = read_as<ABlip>(result);
        EXPECT_EQ(blip.embed(), test.embed) << test.xml;
        EXPECT_EQ(blip.link(), test.link) << test.xml;
    }

    struct UriCase {
        char const* xml;
        std::optional<std::string_view> uri;
    };
    UriCase const uri_cases[] = {
        { "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"/>", graphic_data_uri },
        { "<a:graphicData xmlns:x=\"urn:x\" uri=\"a&amp;b\"/>", "a&amp;b" },
        { "<a:graphicData URI=\"u\" x:uri=\"v\"/>", std::nullopt },
        { "<a:graphicData/>", std::nullopt },
    };
    for (auto const& test : uri_cases) {
        auto result = read(test.xml);
        EXPECT_EQ(read_as<AGraphicData>(result).uri(), test.uri) << test.xml;
    }
}

TEST(PictureElements, KeepEveryChildAndPutThemInSchemaOrder)
{
    WriteCase const cases[] = {
        // A picture already in order comes back as read.
        { "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"P\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId1\"/><a:srcRect/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode=\"auto\"/></pic:pic>",
            "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"P\" /><pic:cNvPicPr /></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId1\" /><a:srcRect /><a:stretch><a:fillRect /></a:stretch></pic:blipFill><pic:spPr bwMode=\"auto\" /></pic:pic>" },
        // Out of order: the properties first, the fill, the shape; an unknown child stays
        // behind the child it followed.
        { "<pic:pic><pic:spPr/><x:ext/><pic:blipFill/><pic:nvPicPr/></pic:pic>", "<pic:pic><pic:nvPicPr /><pic:blipFill /><pic:spPr /><x:ext /></pic:pic>" },
        { "<pic:pic><x:first/><pic:blipFill/><pic:nvPicPr/></pic:pic>", "<pic:pic><x:first /><pic:nvPicPr /><pic:blipFill /></pic:pic>" },
        // Repeated children are all kept.
        { "<pic:pic><pic:nvPicPr a=\"1\"/><pic:nvPicPr a=\"2\"/><pic:blipFill a=\"1\"/><pic:blipFill a=\"2\"/></pic:pic>",
            "<pic:pic><pic:nvPicPr a=\"1\" /><pic:nvPicPr a=\"2\" /><pic:blipFill a=\"1\" /><pic:blipFill a=\"2\" /></pic:pic>" },
        { "<pic:pic><pic:pic><pic:blipFill/></pic:pic></pic:pic>", "<pic:pic><pic:pic><pic:blipFill /></pic:pic></pic:pic>" },
        // The picture reference goes first in its fill.
        { "<pic:blipFill><a:srcRect/><a:blip r:embed=\"rId1\"/></pic:blipFill>", "<pic:blipFill><a:blip r:embed=\"rId1\" /><a:srcRect /></pic:blipFill>" },
        { "<pic:blipFill><a:stretch/><a:srcRect l=\"1\"/><a:blip/></pic:blipFill>", "<pic:blipFill><a:blip /><a:srcRect l=\"1\" /><a:stretch /></pic:blipFill>" },
        { "<pic:blipFill><a:blip r:embed=\"rId1\"/><a:blip r:embed=\"rId2\"/></pic:blipFill>", "<pic:blipFill><a:blip r:embed=\"rId1\" /><a:blip r:embed=\"rId2\" /></pic:blipFill>" },
        { "<pic:blipFill> <a:tile/> text <!-- c --> </pic:blipFill>", "<pic:blipFill><a:tile /> text </pic:blipFill>" },
        { "<pic:blipFill><pic:blipFill><a:blip/></pic:blipFill></pic:blipFill>", "<pic:blipFill><pic:blipFill><a:blip /></pic:blipFill></pic:blipFill>" },
        // Effects and extensions of a reference stay in place.
        { "<a:blip r:embed=\"rId1\"><a:grayscl/><a:lum bright=\"-20000\"/><a:extLst><a:ext uri=\"{2}\"><a14:useLocalDpi val=\"0\"/></a:ext></a:extLst></a:blip>",
            "<a:blip r:embed=\"rId1\"><a:grayscl /><a:lum bright=\"-20000\" /><a:extLst><a:ext uri=\"{2}\"><a14:useLocalDpi val=\"0\" /></a:ext></a:extLst></a:blip>" },
        { "<a:blip><a:blip r:link=\"rId2\"/></a:blip>", "<a:blip><a:blip r:link=\"rId2\" /></a:blip>" },
        { "<a:graphicData uri=\"u\"><pic:pic/><c:chart r:id=\"rId3\"/></a:graphicData>", "<a:graphicData uri=\"u\"><pic:pic></pic:pic><c:chart r:id=\"rId3\" /></a:graphicData>" },
        { "<a:graphic><a:graphic/><a:graphicData/></a:graphic>", "<a:graphic><a:graphic /><a:graphicData /></a:graphic>" },
        { "<pic:nvPicPr><pic:cNvPicPr/><pic:cNvPr id=\"1\"/></pic:nvPicPr>", "<pic:nvPicPr><pic:cNvPr id=\"1\" /><pic:cNvPicPr /></pic:nvPicPr>" },
    };
    for (auto const& test : cases)
        expect_written(test);

    auto nested = read("<a:graphic><a:graphic/><a:graphicData uri=\"u\"><pic:pic/><pic:nvPicPr/><pic:blipFill/><a:blip/><x:y/></a:graphicData></a:graphic>");
    EXPECT_EQ(child_kind(nested, 0), Kind::AGraphic);
    EXPECT_EQ(child_kind(nested, 1), Kind::AGraphicData);
    auto const& data = *(*nested.root->children())[1].as<AGraphicData>();
    Kind const expected[] = { Kind::PicPic, Kind::PicNvPicPr, Kind::PicBlipFill, Kind::ABlip, Kind::GenericElement };
    ASSERT_EQ(data.children.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(data.children[i].kind(), expected[i]) << i;
}

TEST(PictureElements, FindTheChildrenInEffect)
{
    auto result = read("<a:graphicData uri=\"u\"><x:before/><pic:pic><pic:nvPicPr a=\"1\"/><pic:nvPicPr a=\"2\"/>"
                       "<pic:blipFill><a:blip r:embed=\"rId1\"/><a:blip r:embed=\"rId2\"/></pic:blipFill></pic:pic><pic:pic/></a:graphicData>");
    auto const& data = read_as<AGraphicData>(result);
    auto const* picture = data.picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->nv_pic_pr(), nullptr);
    EXPECT_EQ(picture->nv_pic_pr()->attributes.find("a"), "2");
    ASSERT_NE(picture->blip_fill(), nullptr);
    ASSERT_NE(picture->blip_fill()->blip(), nullptr);
    EXPECT_EQ(picture->blip_fill()->blip()->embed(), "rId2");

    auto empty = read("<a:graphicData uri=\"u\"><x:y/></a:graphicData>");
    EXPECT_EQ(read_as<AGraphicData>(empty).picture(), nullptr);
    auto bare = read("<pic:pic/>");
    EXPECT_EQ(read_as<PicPic>(bare).nv_pic_pr(), nullptr);
    EXPECT_EQ(read_as<PicPic>(bare).blip_fill(), nullptr);
}

TEST(PictureElements, EditsPutThePictureReferenceInItsPlace)
{
    struct Case {
        char const* input;
        char const* output;
    };
    Case const cases[] = {
        { "<pic:blipFill/>", "<pic:blipFill><a:blip r:embed=\"rId5\" /></pic:blipFill>" },
        { "<pic:blipFill><a:srcRect/><a:stretch/></pic:blipFill>", "<pic:blipFill><a:blip r:embed=\"rId5\" /><a:srcRect /><a:stretch /></pic:blipFill>" },
        // The reference in effect is replaced; its effects go with it.
        { "<pic:blipFill><a:blip r:embed=\"rId1\"><a:grayscl/></a:blip><a:stretch/></pic:blipFill>", "<pic:blipFill><a:blip r:embed=\"rId5\" /><a:stretch /></pic:blipFill>" },
    };
    for (auto const& test : cases) {
        auto result = read(test.input);
        ASSERT_TRUE(result.root);
        ABlip blip;
        blip.set_embed("rId5");
        result.root->as<PicBlipFill>()->set_blip(std::move(blip));
        EXPECT_EQ(result.written(), test.output) << test.input;
    }

    auto result = read("<a:blip cstate=\"print\" r:embed=\"rId1\" x=\"y\"/>");
    result.root->as<ABlip>()->set_embed("rId8");
    EXPECT_EQ(result.written(), "<a:blip cstate=\"print\" r:embed=\"rId8\" x=\"y\" />");
}

TEST(PictureElements, CopiesAreDeep)
{
    auto result = read("<pic:pic xmlns:pic=\"urn:p\"><pic:nvPicPr><pic:cNvPr id=\"1\"/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId1\"><a:grayscl/></a:blip></pic:blipFill></pic:pic>");
    ASSERT_TRUE(result.root);
    std::string original = result.written();
    Element copy = result.root->clone();
    EXPECT_EQ(write_element_to_string(copy), original);
    copy.as<PicPic>()->blip_fill()->blip()->set_embed("rId2");
    copy.as<PicPic>()->children.push_back(Element::make<AGraphic>());
    EXPECT_EQ(result.written(), original);
    EXPECT_EQ(result.root->as<PicPic>()->blip_fill()->blip()->embed(), "rId1");
    EXPECT_NE(write_element_to_string(copy), original);
}

TEST(PictureElements, StructuralProblemsAreNotedAndWhatWasReadKept)
{
    WriteCase const cases[] = {
        { "<a:graphic><a:graphicData uri=\"u\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\"/>",
            "<a:graphic><a:graphicData uri=\"u\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" /></pic:nvPicPr></pic:pic></a:graphicData></a:graphic>",
            { "expected to see a closing tag for: pic:nvPicPr", "expected to see a closing tag for: pic:pic", "expected to see a closing tag for: a:graphicData",
                "expected to see a closing tag for: a:graphic" } },
        { "<pic:blipFill><a:blip r:embed=\"rId1\">", "<pic:blipFill><a:blip r:embed=\"rId1\" /></pic:blipFill>",
            { "expected to see a closing tag for: a:blip", "expected to see a closing tag for: pic:blipFill" } },
    };
    for (auto const& test : cases)
        expect_written(test);

    // A foreign end tag inside the graphic data: the XML reader reports it, and the end tags
    // that follow close the elements one level early, the outermost at the end of input.
    auto result = read("<wp:inline><a:graphic><a:graphicData uri=\"u\"><pic:pic/></x:y></a:graphic></wp:inline>");
    ASSERT_TRUE(result.root);
    auto messages = result.messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1], "invalid end tag for: a:graphicData, got: a:graphic");
    EXPECT_EQ(messages[2], "invalid end tag for: a:graphic, got: wp:inline");
    EXPECT_EQ(messages[3], "expected to see a closing tag for: wp:inline");
    EXPECT_EQ(result.written(), "<wp:inline><a:graphic><a:graphicData uri=\"u\"><pic:pic></pic:pic></a:graphicData></a:graphic></wp:inline>");
}

TEST(PictureElements, WritingStopsAtTheFirstFailure)
{
    for (char const* xml : { "<a:graphic xmlns:a=\"urn:a\"><a:graphicData uri=\"u\"/><x:y/></a:graphic>",
             "<a:graphicData uri=\"u\"><pic:pic/><x:y/></a:graphicData>",
             "<pic:pic><pic:nvPicPr/><pic:blipFill><a:blip r:embed=\"rId1\"/></pic:blipFill></pic:pic>",
             "<pic:nvPicPr><pic:cNvPr id=\"1\"/></pic:nvPicPr>",
             "<pic:blipFill><a:blip/><a:stretch/></pic:blipFill>",
             "<a:blip r:embed=\"rId1\"><a:grayscl/></a:blip>" })
        expect_stops_at_failure(xml);
}
