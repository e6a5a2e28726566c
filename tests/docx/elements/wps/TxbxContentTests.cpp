#include "docx/core/ReadHelpers.h"

#include "docx/core/Descendants.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/wps/Shapes.h"

#include <gtest/gtest.h>

#include <set>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// The block ids of the paragraphs below `list` that stand inside text-box content.
std::vector<BlockId> text_box_paragraph_ids(std::span<Element const> list)
{
    std::vector<BlockId> ids;
    std::vector<bool> in_box { false };
    bool last_was_box = false;
    Descendants walk(list);
    while (auto step = walk.next()) {
        switch (step->type) {
        case WalkStep::Type::Descend:
            in_box.push_back(in_box.back() || last_was_box);
            break;
        case WalkStep::Type::Ascend:
            in_box.pop_back();
            break;
        case WalkStep::Type::Visit:
            last_was_box = step->element->is(Kind::TxbxContent);
            if (auto const* paragraph = step->element->as<P>(); paragraph && in_box.back())
                ids.push_back(paragraph->block_id);
            break;
        }
    }
    return ids;
}

constexpr char const* anchored_text_box
    = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic><a:graphicData uri=\"u\">"
      "<wps:wsp><wps:spPr/><wps:txbx><w:txbxContent>"
      "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
      "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
      "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
      "</mc:AlternateContent></w:r></w:p>";

}

TEST(TxbxContent, ParagraphsAreReachedByTheWalkWithIdsOfTheirOwn)
{
    auto result = read(anchored_text_box);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.messages().empty());
    ElementList body;
    body.push_back(result.root->clone());
    auto ids = text_box_paragraph_ids(body);
    // Three in the shape's text box, one in the fallback's.
    ASSERT_EQ(ids.size(), 4u);
    std::set<BlockId> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_FALSE(distinct.contains(body[0].as<P>()->block_id));
}

TEST(TxbxContent, CopiesGiveTheParagraphsNewIds)
{
    auto result = read(anchored_text_box);
    ASSERT_TRUE(result.root);
    ElementList body;
    body.push_back(result.root->clone());
    body.push_back(body[0].clone());
    auto ids = text_box_paragraph_ids(body);
    ASSERT_EQ(ids.size(), 8u);
    EXPECT_EQ(std::set<BlockId>(ids.begin(), ids.end()).size(), 8u);
    EXPECT_EQ(write_element_to_string(body[1]), write_element_to_string(body[0]));
    EXPECT_EQ(write_element_to_string(body[0]), result.written());
}

TEST(TxbxContent, ReadsAndWritesBlockContent)
{
    struct Case {
        char const* input;
        char const* output;
    };
    Case const cases[] = {
        { "<w:txbxContent/>", "<w:txbxContent />" },
        { "<w:txbxContent xmlns:w=\"http://w\">\n  </w:txbxContent>", "<w:txbxContent xmlns:w=\"http://w\" />" },
        { "<w:txbxContent><w:p/><w:tbl/><x:unknown a=\"1\">t</x:unknown><w:txbxContent/></w:txbxContent>",
            "<w:txbxContent><w:p></w:p><w:tbl></w:tbl><x:unknown a=\"1\">t</x:unknown><w:txbxContent /></w:txbxContent>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.input);
        ASSERT_TRUE(result.root) << c.input;
        EXPECT_TRUE(result.root->is(Kind::TxbxContent)) << c.input;
        EXPECT_EQ(result.written(), c.output) << c.input;
        EXPECT_TRUE(result.messages().empty()) << c.input;
    }
}

TEST(TxbxContent, KeepsWhatItReadWhenItsEndTagIsMissing)
{
    auto result = read("<wps:txbx><w:txbxContent><w:p/></wps:txbx>");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.messages(), (std::vector<std::string> { "unexpected end tag: wps:txbx, expected: w:txbxContent",
                                     "expected to see a closing tag for: w:txbxContent", "expected to see a closing tag for: wps:txbx" }));
    auto const* box = result.root->as<WpsTxbx>();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->children.size(), 1u);
    ASSERT_TRUE(box->children[0].as<TxbxContent>());
    EXPECT_EQ(box->children[0].as<TxbxContent>()->children.size(), 1u);
    EXPECT_EQ(result.written(), "<wps:txbx><w:txbxContent><w:p></w:p></w:txbxContent></wps:txbx>");
}

TEST(TxbxContent, BuiltFromBlocks)
{
    ElementList blocks;
    blocks.push_back(*read("<w:p><w:r><w:t>a</w:t></w:r></w:p>").root);
    blocks.push_back(*read("<w:p/>").root);
    Element content = Element::make<TxbxContent>(TxbxContent::from_blocks(std::move(blocks)));
    EXPECT_EQ(write_element_to_string(content), "<w:txbxContent><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p></w:p></w:txbxContent>");
    EXPECT_EQ(content.children()->size(), 2u);
}
