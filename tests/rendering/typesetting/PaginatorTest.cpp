#include "rendering/shaping/ShapingFixture.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/typesetting/LineFeed.h"
#include "rendering/typesetting/NodeBuilders.h"
#include "rendering/typesetting/Paginator.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <map>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A page 600 high whose body runs from 100 to 500 (400 units), 500 wide from x 50.
constexpr float body_top = 100;
constexpr float body_bottom = 500;

// A prefix, a number and a suffix.
std::string label(std::string prefix, size_t number, char const* suffix = "")
{
    prefix += std::to_string(number);
    prefix += suffix;
    return prefix;
}

std::string text_of(ShapedLine const& line)
{
    std::string text;
    if (!line.row_text || line.row_text->rows.empty())
        return text;
    for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs)
        quarvel::stdx::append_utf8(text, glyph.chr);
    return text;
}

// A paragraph of `count` lines of `height`, the lines named `prefix` and their number.
ShapedParagraph named_paragraph(std::string const& prefix, size_t count, float height = 20)
{
    ShapedParagraph paragraph;
    paragraph.set_x0(50);
    paragraph.set_x1(550);
    for (size_t i = 0; i < count; ++i) {
        paragraph.items.push_back(line_node(height, label(prefix, i)));
        paragraph.items.back().as_line()->x = 50;
    }
    return paragraph;
}

ShapedSection shaped_section(std::vector<LayoutNode> body)
{
    ShapedSection section;
    section.page_rect = Rect { 0, 0, 600, 600 };
    section.content_rect = Rect { 50, body_top, 550, body_bottom };
    section.header_distance = 20;
    section.footer_distance = 20;
    section.body = std::move(body);
    return section;
}

FramedSection framed_section()
{
    FramedSection section;
    section.geometry.page_width = 600;
    section.geometry.page_height = 600;
    section.geometry.content = FramedRect { 50, body_top, 550, body_bottom };
    section.geometry.header_distance = 20;
    section.geometry.footer_distance = 20;
    return section;
}

std::vector<FramedBlock> blocks_of(std::vector<std::string> const& texts)
{
    std::vector<FramedBlock> blocks;
    for (auto const& text : texts)
        blocks.push_back(FramedBlock::paragraph(mono_paragraph({ text }, 50, 550)));
    return blocks;
}

struct PaginatedDocument {
    std::vector<ShapedSection> shaped;
    std::vector<FramedSection> framed;
    PaginationSettings settings;

    ShapedSection& add(std::vector<LayoutNode> body)
    {
        shaped.push_back(shaped_section(std::move(body)));
        shaped.back().section_index = shaped.size() - 1;
        framed.push_back(framed_section());
        return shaped.back();
    }

    // The slot the headers and footers are shaped in stays with their pages, which lay out their
    // glyphs again in it.
    std::shared_ptr<FontSetSlot> slot = test_slot();

    std::vector<PaginatedPage> paginate()
    {
        Paginator paginator(*slot, settings);
        return paginator.run(std::move(shaped), framed);
    }
};

template<typename... Paragraphs>
std::vector<LayoutNode> nodes(Paragraphs&&... paragraphs)
{
    std::vector<LayoutNode> list;
    (list.emplace_back(std::forward<Paragraphs>(paragraphs)), ...);
    return list;
}

// The texts of the body lines of a page, in order.
std::vector<std::string> body_lines(PaginatedPage const& page)
{
    std::vector<std::string> texts;
    for (auto const& node : page.body)
        node.for_each_line([&](ShapedLine const& line) { texts.push_back(text_of(line)); });
    return texts;
}

std::vector<std::string> area_lines(std::optional<std::vector<LayoutNode>> const& area)
{
    std::vector<std::string> texts;
    if (!area)
        return texts;
    for (auto const& node : *area)
        node.for_each_line([&](ShapedLine const& line) { texts.push_back(text_of(line)); });
    return texts;
}

std::vector<size_t> lines_per_page(std::vector<PaginatedPage> const& pages)
{
    std::vector<size_t> counts;
    for (auto const& page : pages)
        counts.push_back(body_lines(page).size());
    return counts;
}

// The top of the first body line of a page.
float first_line_top(PaginatedPage const& page)
{
    float top = -1;
    for (auto const& node : page.body) {
        node.for_each_line([&](ShapedLine const& line) {
            if (top < 0)
                top = line.y;
        });
    }
    return top;
}

}

TEST(Paginator, AContinuousFirstSectionStillGetsAPage)
{
    PaginatedDocument document;
    document.add(nodes()).starts_new_page = false;
    auto& section = document.add(nodes());
    section.starts_new_page = false;
    section.body.push_back(LayoutNode(named_paragraph("a", 2)));
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(body_lines(pages[0]), (std::vector<std::string> { "a0", "a1" }));
}

TEST(Paginator, HeaderChoiceByPage)
{
    struct Case {
        char const* name;
        bool title_page;
        bool first_header;
        bool even_header;
        bool even_and_odd;
        std::vector<std::vector<std::string>> headers; // per page
    };
    Case const cases[] = {
        { "default on every page", false, false, false, false, { { "D" }, { "D" }, { "D" } } },
        { "title page without a first header", true, false, false, false, { {}, { "D" }, { "D" } } },
        { "title page with a first header", true, true, false, false, { { "F" }, { "D" }, { "D" } } },
        { "even headers", false, false, true, true, { { "D" }, { "E" }, { "D" } } },
        { "even header without the setting", false, false, true, false, { { "D" }, { "D" }, { "D" } } },
    };
    for (auto const& c : cases) {
        PaginatedDocument document;
        document.settings.even_and_odd_headers = c.even_and_odd;
        auto& section = document.add(nodes(named_paragraph("a", 50)));
        section.title_page = c.title_page;
        auto& framed = document.framed.back();
        framed.title_page = c.title_page;
        framed.header_default = blocks_of({ "D" });
        if (c.first_header)
            framed.header_first = blocks_of({ "F" });
        if (c.even_header)
            framed.header_even = blocks_of({ "E" });
        auto pages = document.paginate();
        ASSERT_EQ(pages.size(), 3u) << c.name;
        for (size_t p = 0; p < 3; ++p)
            EXPECT_EQ(area_lines(pages[p].header), c.headers[p]) << c.name << " page " << p + 1;
    }
}

TEST(Paginator, EverySectionsFirstPageTakesItsFirstPageHeader)
{
    PaginatedDocument document;
    for (int s = 0; s < 2; ++s) {
        auto& section = document.add(nodes(named_paragraph(label("s", s, "_"), 30)));
        section.title_page = true;
        auto& framed = document.framed.back();
        framed.title_page = true;
        framed.header_default = blocks_of({ "D" });
        framed.header_first = blocks_of({ "F" });
        framed.footer_first = blocks_of({ "f" });
    }
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 4u);
    std::vector<std::vector<std::string>> const expected { { "F" }, { "D" }, { "F" }, { "D" } };
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(area_lines(pages[p].header), expected[p]) << p + 1;
    EXPECT_EQ(area_lines(pages[2].footer), (std::vector<std::string> { "f" }));
    EXPECT_FALSE(pages[3].footer);
}

TEST(Paginator, ATallHeaderPushesTheBodyDown)
{
    PaginatedDocument document;
    document.add(nodes(named_paragraph("a", 3)));
    // Twelve lines of 10-unit mono text from y 20: 120 units against the 80 above the body.
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back(label("h", i));
    document.framed.back().header_default = blocks_of(lines);
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 1u);
    float const header_bottom = 20 + area_lines(pages[0].header).size() * (pages[0].header->front().height());
    EXPECT_GT(pages[0].content_rect.min_y, body_top);
    EXPECT_FLOAT_EQ(pages[0].content_rect.min_y, header_bottom);
    EXPECT_FLOAT_EQ(first_line_top(pages[0]), pages[0].content_rect.min_y);
}

TEST(Paginator, HeaderBlocksPastHalfThePageAreLeftOut)
{
    PaginatedDocument document;
    document.add(nodes(named_paragraph("a", 1)));
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back(label("h", i));
    document.framed.back().header_default = blocks_of(lines);
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 1u);
    // The limit is half the body height plus the header distance: 220.
    EXPECT_LT(area_lines(pages[0].header).size(), 100u);
    EXPECT_GE(pages[0].content_rect.min_y, 220.0f);
    EXPECT_EQ(body_lines(pages[0]), (std::vector<std::string> { "a0" }));
}

TEST(Paginator, ContextualSpacingBetweenParagraphsOfOneStyle)
{
    struct Case {
        char const* name;
        char const* second_style;
        bool contextual;
        float gap;
    };
    Case const cases[] = {
        { "same style, contextual", "Body", true, 0 },
        { "other style, contextual", "Other", true, 30 },
        { "same style, not contextual", "Body", false, 30 },
    };
    for (auto const& c : cases) {
        auto first = named_paragraph("a", 1);
        first.set_style_id("Body");
        first.set_space_after(30);
        first.set_contextual_spacing(c.contextual);
        auto second = named_paragraph("b", 1);
        second.set_style_id(c.second_style);
        second.space_before = 12;
        second.set_contextual_spacing(c.contextual);
        PaginatedDocument document;
        document.add(nodes(std::move(first), std::move(second)));
        auto pages = document.paginate();
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].body.size(), 2u);
        float const first_bottom = pages[0].body[0].as_paragraph()->items[0].as_line()->y + 20;
        float const second_top = pages[0].body[1].as_paragraph()->items[0].as_line()->y;
        EXPECT_FLOAT_EQ(second_top - first_bottom, c.gap) << c.name;
    }
}

TEST(Paginator, WidowAndOrphanControl)
{
    struct Case {
        char const* name;
        size_t lines;
        size_t filler;
        bool widow_control;
        std::vector<size_t> per_page;
    };
    // 20 lines of 20 fill a page; `filler` lines come first.
    Case const cases[] = {
        { "four lines overflowing at the fourth move two", 4, 17, true, { 19, 2 } },
        { "three lines overflowing at the third move whole", 3, 18, true, { 18, 3 } },
        { "without widow control the last line moves alone", 4, 17, false, { 20, 1 } },
        { "a paragraph that fits stays", 3, 17, true, { 20 } },
    };
    for (auto const& c : cases) {
        auto paragraph = named_paragraph("p", c.lines);
        paragraph.set_widow_control(c.widow_control);
        PaginatedDocument document;
        document.add(nodes(named_paragraph("f", c.filler), std::move(paragraph)));
        auto pages = document.paginate();
        EXPECT_EQ(lines_per_page(pages), c.per_page) << c.name;
    }
}

TEST(Paginator, KeepLinesMovesTheWholeParagraph)
{
    auto paragraph = named_paragraph("p", 5);
    paragraph.set_keep_lines(true);
    PaginatedDocument document;
    document.add(nodes(named_paragraph("f", 17), std::move(paragraph)));
    auto pages = document.paginate();
    EXPECT_EQ(lines_per_page(pages), (std::vector<size_t> { 17, 5 }));
}

TEST(Paginator, SpaceBeforeIsDroppedAtTheTopOfAPageTheFlowOpened)
{
    // 20 filler lines of 20 fill the first page; the next paragraph asks for 30 before it.
    struct Case {
        char const* name;
        size_t filler;
        bool page_break_before;
        bool break_line;
        float top;
    };
    Case const cases[] = {
        { "moved on by the flow", 20, false, false, body_top },
        { "the rest of the page too short", 19, false, false, body_top },
        { "a page break before it", 2, true, false, body_top + 30 },
        { "after a page break line", 2, false, true, body_top + 30 },
        { "first in the document", 0, false, false, body_top + 30 },
    };
    for (auto const& c : cases) {
        auto filler = named_paragraph("f", c.filler);
        if (c.break_line)
            filler.items.back().as_line()->closes_segment = true;
        auto paragraph = named_paragraph("p", 2);
        paragraph.space_before = 30;
        paragraph.set_page_break_before(c.page_break_before);
        PaginatedDocument document;
        document.add(c.filler > 0 ? nodes(std::move(filler), std::move(paragraph)) : nodes(std::move(paragraph)));
        auto pages = document.paginate();
        ASSERT_FALSE(pages.empty()) << c.name;
        EXPECT_EQ(body_lines(pages.back()).front(), "p0") << c.name;
        EXPECT_FLOAT_EQ(first_line_top(pages.back()), c.top) << c.name;
    }
}

TEST(Paginator, ProportionalSpacingBelowThePagesLastLineMayRunPastItsFoot)
{
    // 19 lines of 20 leave 20 units; the last paragraph's one line is 24 high, of which
    // `extra` is proportional spacing below its text.
    struct Case {
        float extra;
        std::vector<size_t> per_page;
    };
    Case const cases[] = { { 0, { 19, 1 } }, { 3, { 19, 1 } }, { 4, { 20 } }, { 6, { 20 } } };
    for (auto const& c : cases) {
        auto text = std::make_shared<LaidOutText>(*rows_text({ 24 }, { "p0" }));
        text->rows.front().spacing_extra = c.extra;
        ShapedLine line;
        line.row_text = std::move(text);
        line.x = 50;
        ShapedParagraph last;
        last.set_x0(50);
        last.set_x1(550);
        last.items.emplace_back(std::move(line));
        PaginatedDocument document;
        document.add(nodes(named_paragraph("f", 19), std::move(last)));
        EXPECT_EQ(lines_per_page(document.paginate()), c.per_page) << c.extra;
    }
}

TEST(Paginator, APageBreakEndsThePageButAZeroHeightNodeStays)
{
    auto broken = named_paragraph("a", 2);
    broken.items[0].as_line()->closes_segment = true;
    std::vector<LayoutNode> body;
    body.emplace_back(std::move(broken));
    body.push_back(LayoutNode::empty());
    body.emplace_back(named_paragraph("b", 1));
    PaginatedDocument document;
    document.add(std::move(body));
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(body_lines(pages[0]), (std::vector<std::string> { "a0" }));
    // The rest of the broken paragraph opens the next page; the empty node follows it.
    EXPECT_EQ(body_lines(pages[1]), (std::vector<std::string> { "a1", "b0" }));

    // A break on the last line: the empty node stays on the page, the next paragraph moves.
    auto last = named_paragraph("c", 1);
    last.items[0].as_line()->closes_segment = true;
    std::vector<LayoutNode> second;
    second.emplace_back(std::move(last));
    second.push_back(LayoutNode::empty());
    second.emplace_back(named_paragraph("d", 1));
    PaginatedDocument other;
    other.add(std::move(second));
    pages = other.paginate();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].body.size(), 2u);
    EXPECT_EQ(body_lines(pages[1]), (std::vector<std::string> { "d0" }));
}

TEST(Paginator, AFootnotePullsTheSeparatorIntoThePageBudget)
{
    struct Case {
        char const* name;
        size_t filler;
        bool separator;
        size_t lines_on_first_page;
    };
    // 17 filler lines (340) + a line (20) + its 20-unit note = 380; a 30-unit separator
    // brings it to 410 and the line moves.
    Case const cases[] = {
        { "without a separator the line stays", 17, false, 18 },
        { "with a separator the line moves", 17, true, 17 },
    };
    for (auto const& c : cases) {
        auto noted = named_paragraph("n", 1);
        noted.items[0].as_line()->attachments().footnotes.push_back(note_of(7, { 20 }));
        PaginatedDocument document;
        auto& section = document.add(nodes(named_paragraph("f", c.filler), std::move(noted)));
        if (c.separator) {
            section.footnote_separator = note_of(-1, { 30 });
            section.footnote_separator->separator = true;
        }
        auto pages = document.paginate();
        ASSERT_EQ(pages.size(), c.lines_on_first_page == 18 ? 1u : 2u) << c.name;
        EXPECT_EQ(body_lines(pages[0]).size(), c.lines_on_first_page) << c.name;
        auto const& notes = pages.back().footnotes;
        ASSERT_EQ(notes.size(), c.separator ? 2u : 1u) << c.name;
        EXPECT_EQ(notes.front().separator, c.separator) << c.name;
        EXPECT_EQ(notes.back().note_id, 7) << c.name;
        // The notes end at the foot of the body area.
        float bottom = 0;
        for (auto const& node : notes.back().nodes)
            bottom = std::max(bottom, node.bounds().max_y);
        EXPECT_FLOAT_EQ(bottom, body_bottom) << c.name;
    }
}

// A paragraph across two pages whose lines hold footnotes, an endnote and a picture: each goes
// with its own line, a footnote to the foot of its line's page, the endnote to the end, the
// picture with its line to the next page.
TEST(Paginator, ALinesNotesAndObjectsGoWithItAcrossAPage)
{
    auto paragraph = named_paragraph("p", 30);
    paragraph.items[2].as_line()->attachments().footnotes.push_back(note_of(1, { 20 }));
    paragraph.items[24].as_line()->attachments().footnotes.push_back(note_of(2, { 20 }));
    paragraph.items[25].as_line()->attachments().endnotes.push_back(note_of(3, { 20 }));
    paragraph.items[26].as_line()->attachments().objects.push_back(LayoutNode(ShapedImage { "bytes://o", nullptr, Rect { 60, 0, 70, 10 } }));
    PaginatedDocument document;
    document.add(nodes(std::move(paragraph)));
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 2u);
    // 19 lines and the first note fill the first page's 400 units.
    auto const first = body_lines(pages[0]);
    ASSERT_EQ(first.size(), 19u);
    EXPECT_EQ(first.back(), "p18");
    auto note_ids = [](std::vector<ShapedNote> const& notes) {
        std::vector<int64_t> ids;
        for (auto const& note : notes)
            ids.push_back(note.note_id);
        return ids;
    };
    EXPECT_EQ(note_ids(pages[0].footnotes), (std::vector<int64_t> { 1 }));
    EXPECT_EQ(note_ids(pages[1].footnotes), (std::vector<int64_t> { 2 }));
    EXPECT_TRUE(pages[0].endnotes.empty());
    EXPECT_EQ(note_ids(pages[1].endnotes), (std::vector<int64_t> { 3 }));

    std::vector<std::string> with_objects;
    size_t attached = 0;
    for (auto const& page : pages) {
        for (auto const& node : page.body) {
            node.for_each_line([&](ShapedLine const& line) {
                attached += line.bare() ? 0 : 1;
                for (auto const& object : line.objects())
                    with_objects.push_back(text_of(line) + " " + object.as_image()->source);
            });
        }
    }
    EXPECT_EQ(with_objects, (std::vector<std::string> { "p26 bytes://o" }));
    // The notes were taken off their lines: only the picture's line holds anything.
    EXPECT_EQ(attached, 1u);
}

namespace {

LayoutNode table_of_rows(size_t rows, float row_height, std::string const& prefix = "r")
{
    std::vector<LayoutNode> list;
    for (size_t r = 0; r < rows; ++r) {
        std::vector<LayoutNode> cell_content;
        cell_content.emplace_back(named_paragraph(label(prefix, r, "_"), 1, row_height));
        std::vector<LayoutNode> cells;
        cells.push_back(container_node(50, 550, std::move(cell_content)));
        list.push_back(container_node(50, 550, std::move(cells)));
    }
    return container_node(50, 550, std::move(list));
}

}

TEST(Paginator, ATableSplitsBetweenRows)
{
    PaginatedDocument document;
    std::vector<LayoutNode> body;
    body.push_back(table_of_rows(50, 20));
    document.add(std::move(body));
    auto pages = document.paginate();
    EXPECT_EQ(lines_per_page(pages), (std::vector<size_t> { 20, 20, 10 }));
    EXPECT_TRUE(pages[0].body[0].as_container()->is_split);
    EXPECT_FALSE(pages[2].body[0].as_container()->is_split);
}

TEST(Paginator, ATableRowSplitsBetweenTheLinesOfItsCells)
{
    std::vector<LayoutNode> cell_content;
    cell_content.emplace_back(named_paragraph("c", 30));
    std::vector<LayoutNode> cells;
    cells.push_back(container_node(50, 550, std::move(cell_content)));
    std::vector<LayoutNode> rows;
    rows.push_back(container_node(50, 550, std::move(cells)));
    std::vector<LayoutNode> body;
    body.emplace_back(named_paragraph("f", 5));
    body.push_back(container_node(50, 550, std::move(rows)));
    PaginatedDocument document;
    document.add(std::move(body));
    auto pages = document.paginate();
    auto counts = lines_per_page(pages);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0] + counts[1], 35u);
    EXPECT_GT(counts[0], 5u);
}

namespace {

ShapedParagraph kept_with_next(ShapedParagraph paragraph)
{
    paragraph.set_keep_next(true);
    return paragraph;
}

// Marks the paragraphs of a table's first `rows` rows as keeping with the next.
LayoutNode with_kept_rows(LayoutNode table, size_t rows)
{
    auto& children = table.as_container()->children;
    for (size_t r = 0; r < rows && r < children.size(); ++r) {
        for (auto& cell : children[r].as_container()->children) {
            for (auto& content : cell.as_container()->children)
                content.as_paragraph()->set_keep_next(true);
        }
    }
    return table;
}

// A table as framing gives it: its properties and grid come first, as empty nodes.
LayoutNode with_properties_first(LayoutNode table)
{
    auto& children = table.as_container()->children;
    children.insert(children.begin(), LayoutNode::empty());
    children.insert(children.begin(), LayoutNode::empty());
    return table;
}

}

TEST(Paginator, KeepWithNextChainsMoveToTheNextPageTogether)
{
    // 20 lines of 20 fill a page. A heading that keeps with the next needs the next
    // paragraph's first two lines (widow control) on its page.
    struct Case {
        char const* name;
        std::vector<LayoutNode> body;
        std::vector<size_t> per_page;
    };
    std::vector<Case> cases;
    cases.push_back({ "heading moves with its paragraph", nodes(named_paragraph("f", 18), kept_with_next(named_paragraph("h", 1)), named_paragraph("p", 4)), { 18, 5 } });
    cases.push_back({ "heading and two lines fit", nodes(named_paragraph("f", 17), kept_with_next(named_paragraph("h", 1)), named_paragraph("p", 4)), { 20, 2 } });
    cases.push_back({ "without keep the heading stays", nodes(named_paragraph("f", 18), named_paragraph("h", 1), named_paragraph("p", 4)), { 19, 4 } });
    cases.push_back({ "a chain of three headings", nodes(named_paragraph("f", 16), kept_with_next(named_paragraph("a", 1)), kept_with_next(named_paragraph("b", 1)), kept_with_next(named_paragraph("c", 1)), named_paragraph("p", 2)),
        { 16, 5 } });
    cases.push_back({ "a chain longer than a page flows as it comes",
        [] {
            std::vector<LayoutNode> body = nodes(named_paragraph("f", 5));
            for (size_t i = 0; i < 21; ++i)
                body.emplace_back(kept_with_next(named_paragraph(label("k", i, "_"), 1)));
            body.emplace_back(named_paragraph("p", 1));
            return body;
        }(),
        { 20, 7 } });
    cases.push_back({ "the next paragraph asks for a page break", nodes(named_paragraph("f", 19), kept_with_next(named_paragraph("h", 1)), [] {
        auto next = named_paragraph("p", 2);
        next.set_page_break_before(true);
        return next;
    }()),
        { 20, 2 } });
    cases.push_back({ "a heading before a table keeps with its first row", nodes(named_paragraph("f", 19), kept_with_next(named_paragraph("h", 1)), table_of_rows(3, 20)), { 19, 4 } });
    cases.push_back({ "rows that keep with the next move with the table", nodes(named_paragraph("f", 18), with_kept_rows(table_of_rows(3, 20), 2)), { 18, 3 } });
    cases.push_back({ "rows that do not keep split the table", nodes(named_paragraph("f", 18), table_of_rows(4, 20)), { 20, 2 } });
    cases.push_back({ "a kept table whose properties come first", nodes(named_paragraph("f", 16), kept_with_next(named_paragraph("h", 1)), with_properties_first(with_kept_rows(table_of_rows(3, 20), 3)), named_paragraph("p", 1)),
        { 16, 5 } });
    cases.push_back({ "a paragraph that keeps with a kept table", nodes(named_paragraph("f", 16), kept_with_next(named_paragraph("h", 1)), with_kept_rows(table_of_rows(3, 20), 3), named_paragraph("p", 1)),
        { 16, 5 } });
    for (auto& c : cases) {
        PaginatedDocument document;
        document.add(std::move(c.body));
        EXPECT_EQ(lines_per_page(document.paginate()), c.per_page) << c.name;
    }
}

TEST(Paginator, AnOverflowingFirstRowStaysOnItsPage)
{
    // A first row with a height rule taller than the page, then two ordinary rows.
    auto table = table_of_rows(3, 20);
    table.as_container()->children[0].as_container()->min_height = 450;
    std::vector<LayoutNode> body;
    body.push_back(std::move(table));
    PaginatedDocument document;
    document.add(std::move(body));
    auto pages = document.paginate();
    ASSERT_GE(pages.size(), 1u);
    EXPECT_EQ(body_lines(pages[0]).front(), "r0_0");
    size_t lines = 0;
    for (auto const& page : pages)
        lines += body_lines(page).size();
    EXPECT_EQ(lines, 3u);
}

TEST(Paginator, EndnotesAtSectionOrDocumentEnd)
{
    for (bool section_end : { true, false }) {
        PaginatedDocument document;
        document.settings.endnotes_at_section_end = section_end;
        for (int s = 0; s < 2; ++s) {
            auto paragraph = named_paragraph(label("s", s, "_"), 1);
            paragraph.items[0].as_line()->attachments().endnotes.push_back(note_of(s + 1, { 20 }));
            auto& section = document.add(nodes(std::move(paragraph)));
            section.endnote_separator = note_of(-1, { 5 });
            section.endnote_separator->separator = true;
        }
        auto pages = document.paginate();
        ASSERT_EQ(pages.size(), 2u) << section_end;
        std::vector<int64_t> first;
        std::vector<int64_t> second;
        for (auto const& note : pages[0].endnotes)
            first.push_back(note.separator ? -1 : note.note_id);
        for (auto const& note : pages[1].endnotes)
            second.push_back(note.separator ? -1 : note.note_id);
        if (section_end) {
            EXPECT_EQ(first, (std::vector<int64_t> { -1, 1 }));
            EXPECT_EQ(second, (std::vector<int64_t> { -1, 2 }));
        } else {
            EXPECT_TRUE(first.empty());
            EXPECT_EQ(second, (std::vector<int64_t> { -1, 1, 2 }));
        }
        // Endnotes follow the body.
        float const note_top = pages[1].endnotes.back().nodes.front().bounds().min_y;
        EXPECT_GT(note_top, first_line_top(pages[1]));
    }
}

TEST(Paginator, ASectionOnAnEvenOrOddPageGetsABlankPageWhenNeeded)
{
    struct Case {
        PageParity parity;
        size_t pages;
    };
    // The first section takes page 1; the second starts on page 2 unless it must be odd.
    Case const cases[] = { { PageParity::Any, 2 }, { PageParity::Even, 2 }, { PageParity::Odd, 3 } };
    for (auto const& c : cases) {
        PaginatedDocument document;
        document.add(nodes(named_paragraph("a", 1)));
        document.framed.back().header_default = blocks_of({ "H" });
        document.add(nodes(named_paragraph("b", 1))).start_parity = c.parity;
        document.framed.back().header_default = blocks_of({ "H" });
        auto pages = document.paginate();
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(Paginator::inserted_pages(pages), c.pages - 2);
        if (c.pages == 3) {
            EXPECT_TRUE(pages[1].inserted);
            EXPECT_TRUE(pages[1].body.empty());
            EXPECT_FALSE(pages[1].header);
            EXPECT_EQ(body_lines(pages[2]), (std::vector<std::string> { "b0" }));
        }
    }
}

TEST(Paginator, NothingIsLostFromALongParagraphOrTable)
{
    PaginatedDocument document;
    std::vector<LayoutNode> body;
    body.emplace_back(named_paragraph("p", 500, 17));
    body.push_back(table_of_rows(2000, 13));
    document.add(std::move(body));
    auto pages = document.paginate();
    std::map<std::string, size_t> seen;
    for (auto const& page : pages) {
        for (auto const& text : body_lines(page))
            ++seen[text];
        // No page holds more than its body area.
        for (auto const& node : page.body)
            EXPECT_LE(node.bounds().max_y, body_bottom + 0.01f);
    }
    EXPECT_EQ(seen.size(), 2500u);
    for (auto const& [text, count] : seen)
        EXPECT_EQ(count, 1u) << text;
}

TEST(Paginator, ALineTallerThanThePageOverflowsItInsteadOfMovingOn)
{
    PaginatedDocument document;
    document.add(nodes(named_paragraph("a", 1), named_paragraph("t", 2, 900), named_paragraph("b", 1)));
    auto pages = document.paginate();
    EXPECT_EQ(lines_per_page(pages), (std::vector<size_t> { 1, 1, 1, 1 }));
}

TEST(Paginator, LooseRunsAndPicturesInAHeaderArePassedOver)
{
    PaginatedDocument document;
    document.add(nodes(named_paragraph("a", 1)));
    std::vector<FramedBlock> header = blocks_of({ "H" });
    header.insert(header.begin(), FramedBlock::image(FramedImage { "bytes://word/media/a.png#0", nullptr, FramedRect { 50, 0, 100, 40 } }));
    header.push_back(FramedBlock::run(FramedRun { nullptr, "loose" }));
    document.framed.back().header_default = std::move(header);
    auto pages = document.paginate();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(pages[0].header);
    EXPECT_EQ(area_lines(pages[0].header), (std::vector<std::string> { "H" }));
    EXPECT_EQ(pages[0].header->size(), 1u);
}

// A paragraph of thousands of lines over a hundred pages and more: each page takes the lines
// a greedy fill gives it (and widow control at the paragraph's end), every line once and in
// order, and splitting it moves each line a few times in all, not once for every page after it.
TEST(Paginator, ALongParagraphIsSplitOverItsPagesInLinearWork)
{
    struct Case {
        char const* name;
        std::vector<float> heights;
        size_t lines;
        // Every this many lines, one closes its segment with a page break (0: none).
        size_t break_every;
        bool widow_control;
        size_t filler;
    };
    Case const cases[] = {
        { "lines of one height", { 20 }, 3000, 0, false, 0 },
        { "lines of three heights", { 17, 23, 31 }, 4000, 0, false, 3 },
        { "page breaks inside", { 20 }, 3000, 37, false, 0 },
        { "lines taller than the page", { 20, 20, 20, 20, 450 }, 1000, 0, false, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ShapedParagraph paragraph = named_paragraph("p", c.lines);
        paragraph.set_widow_control(c.widow_control);
        // What a greedy fill of the 400 units of each page gives, counted in the paragraph's
        // lines, the filler's first.
        std::vector<size_t> expected { 0 };
        float used = 20.0f * float(c.filler);
        for (size_t i = 0; i < c.lines; ++i) {
            float const height = c.heights[i % c.heights.size()];
            auto& line = *paragraph.items[i].as_line();
            line = line_of(height, label("p", i));
            line.x = 50;
            line.closes_segment = c.break_every > 0 && i % c.break_every == c.break_every - 1;
            if (used + height > 400 && (used > 0 || expected.back() > 0)) {
                expected.push_back(0);
                used = 0;
            }
            ++expected.back();
            used += height;
            if (line.closes_segment && i + 1 < c.lines) {
                expected.push_back(0);
                used = 0;
            }
        }
        if (c.filler > 0)
            expected.front() += c.filler;
        PaginatedDocument document;
        document.add(c.filler > 0 ? nodes(named_paragraph("f", c.filler), std::move(paragraph)) : nodes(std::move(paragraph)));
        uint64_t const moved_before = paragraph_items_moved();
        auto const pages = document.paginate();
        uint64_t const moved = paragraph_items_moved() - moved_before;
        EXPECT_GT(pages.size(), 100u);
        EXPECT_EQ(lines_per_page(pages), expected);
        size_t next = 0;
        for (auto const& page : pages) {
            for (auto const& text : body_lines(page)) {
                if (text.starts_with("p")) {
                    ASSERT_EQ(text, label("p", next++));
                }
            }
        }
        EXPECT_EQ(next, c.lines);
        // A few moves a line and a window's worth a page; a split that moved the rest of the
        // paragraph at each page would move a hundred times as many.
        EXPECT_LE(moved, 6 * c.lines + 20 * pages.size());
    }

    // Widow control at the end of a long paragraph: the last page never holds one line alone.
    ShapedParagraph widowed = named_paragraph("w", 3001);
    PaginatedDocument document;
    document.add(nodes(std::move(widowed)));
    auto const counts = lines_per_page(document.paginate());
    ASSERT_EQ(counts.size(), 151u);
    EXPECT_EQ(counts[148], 20u);
    EXPECT_EQ(counts[149], 19u);
    EXPECT_EQ(counts[150], 2u);
}
