#include "rendering/framing/FramedSection.h"
#include "rendering/typesetting/NodeBuilders.h"
#include "rendering/typesetting/PageCursor.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

ShapedSection section_of(uint64_t index = 3)
{
    ShapedSection section;
    section.page_rect = Rect { 0, 0, 612, 792 };
    section.content_rect = Rect { 72, 72, 540, 720 };
    section.header_distance = 36;
    section.footer_distance = 30;
    section.section_index = index;
    return section;
}

}

TEST(PageCursor, PlacingOpensAPageOfTheSectionsGeometryWhenThereIsNone)
{
    ShapedSection section = section_of();
    FramedSection framed;
    PageCursor cursor;
    ShapedParagraph paragraph = paragraph_of({ 10, 12 }, 72, 540);
    paragraph.space_before = 4;
    paragraph.set_space_after(6);
    cursor.place_paragraph(section, framed, std::move(paragraph));
    ASSERT_EQ(cursor.pages.size(), 1u);
    EXPECT_EQ(cursor.page_number, 1u);
    auto const& page = cursor.pages[0];
    EXPECT_EQ(page.content_rect, section.content_rect);
    EXPECT_EQ(page.page_rect, section.page_rect);
    EXPECT_EQ(page.section_index, 3u);
    EXPECT_EQ(page.header_distance, 36);
    ASSERT_EQ(page.body.size(), 1u);
    auto const& placed = *page.body[0].as_paragraph();
    EXPECT_EQ(placed.section_index(), 3u);
    // At the top of the page opened for it.
    EXPECT_EQ(line_top(placed.items[0]), 76);
    EXPECT_EQ(cursor.cursor_y, 72 + 32);
    EXPECT_EQ(cursor.body_top, 72);
}

TEST(PageCursor, ParagraphsStackFromTheCursorAndReserveTheirFootnotes)
{
    ShapedSection section = section_of();
    FramedSection framed;
    PageCursor cursor;
    cursor.open_page(section);
    EXPECT_FALSE(cursor.has_body_content());

    ShapedParagraph first = paragraph_of({ 10, 12 }, 72, 540);
    first.space_before = 4;
    first.set_space_after(6);
    first.items[1].as_line()->attachments().footnotes.push_back(note_of(1, { 8, 9 }));
    cursor.place_paragraph(section, framed, std::move(first));
    EXPECT_EQ(cursor.cursor_y, 72 + 32);
    EXPECT_EQ(cursor.body_bottom, 720 - 17);
    EXPECT_TRUE(cursor.has_body_content());

    cursor.place_paragraph(section, framed, paragraph_of({ 10 }, 72, 540));
    auto const& body = cursor.pages[0].body;
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(line_top(body[0].as_paragraph()->items[0]), 76);
    EXPECT_EQ(line_top(body[0].as_paragraph()->items[1]), 86);
    EXPECT_EQ(line_top(body[1].as_paragraph()->items[0]), 104);
    EXPECT_EQ(cursor.cursor_y, 114);
    // The footnotes stay on their lines for the paginator to collect.
    EXPECT_EQ(body[0].footnotes_height(), 17);
}

TEST(PageCursor, CommentsFollowTheirNodeAndLengthenThePage)
{
    ShapedSection section = section_of();
    FramedSection framed;
    PageCursor cursor;
    cursor.open_page(section);
    ShapedParagraph paragraph = paragraph_of({ 10 }, 72, 540);
    ShapedComment comment;
    comment.comment_id = 4;
    comment.blocks.push_back(paragraph_node({ 10 }, 76, 536));
    paragraph.items[0].as_line()->attachments().comments.push_back(LayoutNode(std::move(comment)));
    paragraph.items[0].as_line()->attachments().endnotes.push_back(note_of(8, { 5 }));
    cursor.place_paragraph(section, framed, std::move(paragraph));

    auto const& page = cursor.pages[0];
    ASSERT_EQ(page.body.size(), 2u);
    ASSERT_TRUE(page.body[1].as_comment());
    EXPECT_TRUE(page.body[0].as_paragraph()->items[0].as_line()->comments().empty());
    // The comment box starts at the cursor after the paragraph, its content 4 units in.
    EXPECT_EQ(line_top(page.body[1].as_comment()->blocks[0].as_paragraph()->items[0]), 82 + 4);
    EXPECT_EQ(cursor.cursor_y, 82 + 28);
    // The page grows by the box: what follows has the room it had.
    EXPECT_EQ(cursor.body_bottom, 720 + 28);
    EXPECT_EQ(cursor.page_bottom, 720 + 28);
    EXPECT_EQ(page.content_rect.max_y, 720 + 28);
    EXPECT_EQ(page.page_rect.max_y, 792 + 28);
    EXPECT_EQ(page.lengthened, 28);
    EXPECT_EQ(cursor.page_body_height(), 720 - 72);
    // Endnotes go to the section, to be placed after its body.
    ASSERT_EQ(section.endnotes.size(), 1u);
    EXPECT_EQ(section.endnotes[0].note_id, 8);
}

// Each column has the room of its own; the page is as long as its most lengthened column,
// and a box below text that ran past the foot lengthens it by that much more.
TEST(PageCursor, CommentsLengthenThePageByTheirLongestColumn)
{
    ShapedSection section = section_of();
    section.columns = { { 72, 300 }, { 312, 540 } };
    FramedSection framed;
    PageCursor cursor;
    cursor.open_page(section);
    auto commented = [](int comments) {
        ShapedParagraph paragraph = paragraph_of({ 10 }, 72, 300);
        for (int i = 0; i < comments; ++i) {
            ShapedComment comment;
            comment.blocks.push_back(paragraph_node({ 10 }, 76, 296));
            paragraph.items[0].as_line()->attachments().comments.push_back(LayoutNode(std::move(comment)));
        }
        return paragraph;
    };
    cursor.place_paragraph(section, framed, commented(1));
    EXPECT_EQ(cursor.body_bottom, 720 + 28);
    EXPECT_EQ(cursor.pages[0].lengthened, 28);
    cursor.next_column();
    EXPECT_EQ(cursor.body_bottom, 720);
    EXPECT_EQ(cursor.cursor_y, 72);
    cursor.place_paragraph(section, framed, commented(1));
    EXPECT_EQ(cursor.body_bottom, 720 + 28);
    EXPECT_EQ(cursor.pages[0].lengthened, 28);
    EXPECT_EQ(cursor.pages[0].page_rect.max_y, 792 + 28);
    cursor.place_paragraph(section, framed, commented(2));
    EXPECT_EQ(cursor.pages[0].lengthened, 3 * 28);
    EXPECT_EQ(cursor.pages[0].content_rect.max_y, 720 + 3 * 28);
    EXPECT_EQ(cursor.page_body_height(), 720 - 72);

    // Text whose spacing ran 6 units past the foot: the box below it ends at the foot.
    cursor.open_page(section);
    cursor.cursor_y = 720 - 4;
    ShapedParagraph last = commented(1);
    last.set_space_after(0);
    cursor.place_paragraph(section, framed, std::move(last));
    EXPECT_EQ(cursor.cursor_y - cursor.body_bottom, 6);
    EXPECT_EQ(cursor.pages[1].lengthened, 28 + 6);
    auto const& box = cursor.pages[1].body.back();
    ASSERT_TRUE(box.as_comment());
    EXPECT_EQ(box.as_comment()->blocks[0].bounds().min_y, 726 + 4);
    EXPECT_LE(box.bounds().max_y, cursor.pages[1].content_rect.max_y);
}

TEST(PageCursor, ContainersArePlacedAtTheCursorWithTheirFloatsAnchored)
{
    ShapedSection section = section_of(1);
    FramedSection framed;
    PageCursor cursor;
    cursor.open_page(section);
    cursor.cursor_y = 100;

    ShapedContainer floating = container_of(72, 200, {});
    floating.children.push_back(line_node(10));
    floating.children[0].as_line()->x = 72;
    floating.in_flow = 0;
    floating.v_reference = vertical_reference_page;
    floating.offset_y = 72;
    ShapedParagraph cell_paragraph = paragraph_of({ 12 }, 72, 300);
    cell_paragraph.items.push_back(LayoutNode(std::move(floating)));
    cell_paragraph.items[0].as_line()->attachments().footnotes.push_back(note_of(2, { 7 }));
    cell_paragraph.set_section_index(9);
    std::vector<LayoutNode> cell_children;
    cell_children.push_back(LayoutNode(std::move(cell_paragraph)));
    std::vector<LayoutNode> cells;
    cells.push_back(container_node(72, 300, std::move(cell_children)));
    std::vector<LayoutNode> rows;
    rows.push_back(container_node(72, 300, std::move(cells)));
    cursor.place_container(section, framed, container_of(72, 300, std::move(rows)));

    auto const& table = cursor.pages[0].body.at(0);
    EXPECT_EQ(table.bounds().min_y, 100);
    EXPECT_EQ(table.height(), 12);
    EXPECT_EQ(cursor.cursor_y, 112);
    EXPECT_EQ(cursor.body_bottom, 720 - 7);
    auto const& paragraph = *table.as_container()->children[0].as_container()->children[0].as_container()->children[0].as_paragraph();
    EXPECT_EQ(paragraph.section_index(), 1u);
    // 72 units below the page's top, whatever paragraph holds it.
    EXPECT_EQ(line_top(paragraph.items[1].as_container()->children[0]), 72);

    // A floating container takes no space and leaves the cursor where it is.
    ShapedContainer alone = container_of(72, 200, {});
    alone.children.push_back(line_node(10));
    alone.in_flow = 0;
    cursor.place_container(section, framed, std::move(alone));
    EXPECT_EQ(cursor.cursor_y, 112);
}

TEST(PageCursor, ThePaginatorsPageOpenerOpensThePages)
{
    ShapedSection section = section_of();
    FramedSection framed;
    PageCursor cursor;
    int opened = 0;
    cursor.page_opener = [&](PageCursor& self, ShapedSection const& shaped, FramedSection const&) {
        ++opened;
        self.open_page(shaped);
        self.pages.back().header.emplace();
    };
    cursor.place_node(section, framed, LayoutNode::empty());
    cursor.place_node(section, framed, LayoutNode::empty());
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(cursor.pages.size(), 1u);
    EXPECT_TRUE(cursor.pages[0].header);
    EXPECT_EQ(cursor.pages[0].body.size(), 2u);
}
