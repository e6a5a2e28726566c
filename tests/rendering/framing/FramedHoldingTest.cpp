/*
 * Checks what framed records hold and with whom they share it: tab stop lists, paragraph formats,
 * float placements, box borders, the value inside a block and the text of a segment. Some tests
 * frame or lay out a small package, others build the records by hand. Sharing is tested by
 * comparing the address of the record, and equality by comparing its contents. The rule behind
 * most of them is that copies share one record until one holder is given another, which must leave
 * the other holders as they were.
 */
#include "rendering/DocumentLayout.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/typesetting/Paginated.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// xml:space keeps spaces at the ends of the text. The value goes in unescaped, so it must hold no
// markup characters.
std::string holding_run(std::string const& value)
{
    return run_xml("<w:t xml:space=\"preserve\">" + value + "</w:t>");
}

// A paragraph of one text with the given w:tabs content (none without).
std::string tabbed_paragraph(std::string const& text, std::string const& tabs)
{
    std::string const properties = tabs.empty() ? std::string() : "<w:pPr><w:tabs>" + tabs + "</w:tabs></w:pPr>";
    return "<w:p>" + properties + holding_run(text) + "</w:p>";
}

// The numbers that the placement test reads back: 914400 EMU across and 457200 down from the page
// are 90 and 45 units, and the extent of 1828800 by 914400 is 180 by 90. The wrap element is the
// one part that varies. The text run after the drawing gives the paragraph content of its own.
std::string holding_anchor(std::string const& wrap)
{
    return "<w:p><w:r><w:drawing><wp:anchor distT=\"127000\" distB=\"254000\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"1\" "
           "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>457200</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"1828800\" cy=\"914400\"/>"
        + wrap
        + "<wp:docPr id=\"1\" name=\"d\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
          "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip/></pic:blipFill><pic:spPr/></pic:pic>"
          "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>"
        + holding_run("beside") + "</w:p>";
}

// Depth first, the first box that has a placement record. A paragraph's anchored objects are
// searched but not its inline ones. The pointer leads into `block`, and nullptr means that nothing
// was found.
FramedBox const* floating_box(FramedBlock const& block)
{
    if (auto const* box = block.as_box(); box && box->placement)
        return box;
    if (auto const* paragraph = block.as_paragraph()) {
        for (size_t s = 0; s < paragraph->segments.size(); ++s) {
            for (auto const& object : paragraph->objects(s)) {
                if (auto const* found = floating_box(object))
                    return found;
            }
        }
    }
    if (auto const* children = block.child_blocks()) {
        for (auto const& child : *children) {
            if (auto const* found = floating_box(child))
                return found;
        }
    }
    return nullptr;
}

// The same search in the shaped tree, where a paragraph keeps its objects among its items. It
// stops at the outermost container with a placement.
ShapedContainer const* floating_container(LayoutNode const& node)
{
    if (auto const* container = node.as_container()) {
        if (container->placement)
            return container;
        for (auto const& child : container->children) {
            if (auto const* found = floating_container(child))
                return found;
        }
    }
    if (auto const* paragraph = node.as_paragraph()) {
        for (auto const& item : paragraph->items) {
            if (auto const* found = floating_container(item))
                return found;
        }
    }
    return nullptr;
}

}

TEST(FramedHolding, TabStopsAreKeptThroughFraming)
{
    struct Case {
        char const* what;
        std::string tabs;
        TabStop first;
        size_t explicit_stops;
    };
    // Positions in layout units of 16 twips, from the left indent (0 here).
    Case const cases[] = {
        { "a left stop", "<w:tab w:val=\"left\" w:pos=\"1440\"/>", TabStop { 90, TabAlignment::Start, TabLeader::None }, 1 },
        { "a centred stop with dots", "<w:tab w:val=\"center\" w:leader=\"dot\" w:pos=\"2880\"/>", TabStop { 180, TabAlignment::Centre, TabLeader::Dot }, 1 },
        { "stops out of order", "<w:tab w:val=\"right\" w:pos=\"4320\"/><w:tab w:val=\"decimal\" w:leader=\"hyphen\" w:pos=\"720\"/>",
            TabStop { 45, TabAlignment::Decimal, TabLeader::Hyphen }, 2 },
        // The defaults start at the edge.
        { "no stops of its own", "", TabStop { 0, TabAlignment::Start, TabLeader::None }, 0 },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        // Two paragraphs of the stops, one of other stops between them.
        parts.body = tabbed_paragraph("a", c.tabs) + tabbed_paragraph("b", "<w:tab w:val=\"left\" w:pos=\"5000\"/>") + tabbed_paragraph("c", c.tabs);
        auto stages = frame_document(parts);
        auto const paragraphs = body_paragraphs(stages.framed);
        ASSERT_EQ(paragraphs.size(), 3u) << c.what;
        // A reference into the framed document, not a copy, so the later checks see whether the
        // change to the copied block reaches the original.
        auto const& stops = paragraphs[0]->format().tab_stops;
        // Greater, not equal: defaults follow the explicit stops, and with no explicit ones there
        // must still be some.
        ASSERT_GT(stops.size(), c.explicit_stops) << c.what;
        EXPECT_EQ(stops[0], c.first) << c.what;
        // Sorted, the defaults after the explicit ones.
        for (size_t i = 1; i < stops.size(); ++i)
            EXPECT_LT(stops[i - 1].position, stops[i].position) << c.what << ", stop " << i;
        // The paragraphs of one list share its record; the other holds its own.
        EXPECT_EQ(paragraphs[2]->format().tab_stops.shared(), stops.shared()) << c.what;
        EXPECT_NE(paragraphs[1]->format().tab_stops.shared(), stops.shared()) << c.what;
        // 5000 twips / 16 = 312.5, a position that is not whole and must not be rounded.
        EXPECT_FLOAT_EQ(paragraphs[1]->format().tab_stops[0].position, 312.5f) << c.what;
        EXPECT_FALSE(paragraphs[1]->format().tab_stops == stops) << c.what;

        // A copy shares the list; a new list given to it leaves the original as it was.
        std::vector<TabStop> const before(stops.begin(), stops.end());
        FramedBlock copy = stages.framed.sections.at(0).body.at(0);
        auto* copied = copy.as_paragraph();
        ASSERT_NE(copied, nullptr) << c.what;
        EXPECT_EQ(copied->format().tab_stops.shared(), stops.shared()) << c.what;
        // The callback replaces the list in the copy's format. The record that was shared is not
        // written to, which is why the first and third paragraphs must still equal `before`.
        copied->change_format([&](ParagraphFormat& format) { format.tab_stops = TabStops { TabStop { 7, TabAlignment::End, TabLeader::Underscore } }; });
        ASSERT_EQ(copied->format().tab_stops.size(), 1u) << c.what;
        EXPECT_EQ(copied->format().tab_stops[0], (TabStop { 7, TabAlignment::End, TabLeader::Underscore })) << c.what;
        EXPECT_TRUE(std::equal(stops.begin(), stops.end(), before.begin(), before.end())) << c.what;
        EXPECT_TRUE(std::equal(paragraphs[2]->format().tab_stops.begin(), paragraphs[2]->format().tab_stops.end(), before.begin(), before.end())) << c.what;
    }
}

TEST(FramedHolding, TabStopListsShareOneRecordAndNeverChange)
{
    // An empty list has no record, whether it is made by default or from an empty vector, so
    // shared() is null for both.
    TabStops const none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.shared(), nullptr);
    EXPECT_EQ(TabStops(std::vector<TabStop> {}).shared(), nullptr);

    std::vector<TabStop> const values { { 10 }, { 20, TabAlignment::Centre, TabLeader::Dot }, { 30, TabAlignment::Decimal } };
    TabStops first(values);
    // Copying takes another hold on the record and does not copy the stops.
    TabStops second = first;
    EXPECT_EQ(second.shared(), first.shared());
    EXPECT_TRUE(std::equal(second.begin(), second.end(), values.begin(), values.end()));
    // An equal list of its own is equal, not the same record.
    TabStops const equal(values);
    // Sharing comes from copying, not from content: two lists built separately from the same
    // values have two records that compare equal.
    EXPECT_NE(equal.shared(), first.shared());
    EXPECT_TRUE(equal == first);

    // Given another list, one holder leaves the other's as it was; so does letting go.
    second = TabStops { { 5 } };
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0].position, 5);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), values.begin(), values.end()));
    {
        TabStops held = first;
        // A move hands the record over and leaves the source empty; the block's end then lets go
        // of it while `first` keeps its own hold.
        TabStops taken = std::move(held);
        EXPECT_TRUE(held.empty());
        EXPECT_EQ(taken.shared(), first.shared());
    }
    EXPECT_TRUE(std::equal(first.begin(), first.end(), values.begin(), values.end()));
    // Assigned itself, and moved into from a holder of the same record, it keeps the list.
    TabStops& same = first;
    // `first` is the last holder of its record here, so an assignment that let go of the old
    // record before taking the new one would lose the list.
    first = same;
    TabStops again = first;
    // Source and target hold the same record, so the move must drop one hold and keep the other.
    first = std::move(again);
    ASSERT_EQ(first.size(), values.size());
    EXPECT_EQ(first.back(), values.back());

    // Held by blocks, copies of blocks and blocks moved in vectors, the list stays one record.
    FramedParagraph paragraph;
    // The format takes its own hold on the list, and the blocks made from this paragraph below are
    // copies of it.
    paragraph.change_format([&](ParagraphFormat& format) { format.tab_stops = first; });
    std::vector<FramedBlock> blocks;
    // Forty pushes without a reserve make the vector grow several times, so blocks are moved as
    // well as copied.
    for (int i = 0; i < 40; ++i)
        blocks.push_back(FramedBlock::paragraph(paragraph));
    for (auto const& block : blocks) {
        EXPECT_EQ(block.as_paragraph()->format().tab_stops.shared(), first.shared());
    }
    // Drops the forty holds at once; the list must survive through `first` and `paragraph`.
    blocks.clear();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), values.begin(), values.end()));
}

TEST(FramedHolding, EditingOneOfTwoParagraphsOfOneListLeavesTheOther)
{
    // At 16 twips a unit the stops are at 90 and 540.
    std::string const tabs = "<w:tab w:val=\"left\" w:pos=\"1440\"/><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"8640\"/>";
    PackageParts parts;
    parts.body = tabbed_paragraph("first\tone", tabs) + tabbed_paragraph("second\ttwo", tabs) + "<w:sectPr/>";
    PaginatedPackage package(parts);
    ASSERT_TRUE(package.layout.package.paginated());
    // Looked up anew on each call, because the updates below may replace the paginated result. A
    // returned reference should not be kept across an update.
    auto stops_of = [&](size_t index) -> TabStops const& {
        return package.layout.package.paginated()->shaped.framed.sections.at(0).body.at(index).as_paragraph()->format().tab_stops;
    };
    ASSERT_EQ(stops_of(0).shared(), stops_of(1).shared());
    // Copied by value for the same reason: the comparison after the edit needs the stops as they
    // were before it.
    std::vector<TabStop> const before(stops_of(1).begin(), stops_of(1).end());
    ASSERT_GE(before.size(), 2u);
    EXPECT_FLOAT_EQ(before[0].position, 90);
    EXPECT_EQ(before[1], (TabStop { 540, TabAlignment::End, TabLeader::Dot }));

    // The first paragraph given other stops in the model, then laid out again.
    PackageParts changed;
    changed.body = tabbed_paragraph("first\tone", "<w:tab w:val=\"center\" w:pos=\"2880\"/>") + "<w:sectPr/>";
    // Only the first block of this second package is used. It is moved over block 0 of the
    // laid-out document, and the edit summary then names that place in the body as changed.
    docx::Docx other = open_package(changed);
    package.document.document.body.children[0] = std::move(other.document.body.children[0]);
    package.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 0 } } };
    // The update runs for four frames, each with its fonts prepared first. After them the pages
    // must be there and the edit summary used up, or the checks below would read the old layout.
    for (int frame = 0; frame < 4; ++frame) {
        FontSet::prepare_frame(package.context, 1.0f, 2048);
        LayoutPackage::update(package.context, package.layout, package.document, package.canvas, 1.0f, 1.0f);
    }
    ASSERT_TRUE(package.layout.package.paginated());
    ASSERT_FALSE(package.layout.edit_summary);

    // 2880 twips is 180 units. The untouched second paragraph must keep its old stops, and the two
    // no longer share a record.
    EXPECT_EQ(stops_of(0)[0], (TabStop { 180, TabAlignment::Centre, TabLeader::None }));
    EXPECT_TRUE(std::equal(stops_of(1).begin(), stops_of(1).end(), before.begin(), before.end()));
    EXPECT_NE(stops_of(0).shared(), stops_of(1).shared());
    // As a whole framing of the edited model gives them.
    auto rebuilt = frame_document(package.document, package.context);
    // The strongest check of the test: the blocks kept and redone by the update must dump the same
    // as a framing from scratch.
    EXPECT_EQ(FramedDump::dump_blocks(package.layout.package.paginated()->shaped.framed.sections.at(0).body), FramedDump::dump_blocks(rebuilt.framed.sections.at(0).body));
}

TEST(FramedHolding, AFloatingBoxKeepsItsPlacement)
{
    struct Case {
        char const* what;
        std::string wrap;
        // The code expected for the wrap element: 1 for square, 2 for top and bottom, 0 for none.
        uint8_t wrap_code;
        float distance_top;
        float distance_bottom;
    };
    // 127000 EMU is 10 points, 200 twips: 12.5 layout units.
    Case const cases[] = {
        { "square", "<wp:wrapSquare wrapText=\"left\"/>", 1, 12.5f, 25 },
        { "top and bottom", "<wp:wrapTopAndBottom/>", 2, 12.5f, 25 },
        { "none", "<wp:wrapNone/>", 0, 0, 0 },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        parts.body = holding_anchor(c.wrap) + "<w:sectPr/>";
        PaginatedPackage package(parts);
        auto const* paginated = package.layout.package.paginated();
        ASSERT_TRUE(paginated) << c.what;
        auto const& framed_block = paginated->shaped.framed.sections.at(0).body.at(0);
        auto const* box = floating_box(framed_block);
        ASSERT_NE(box, nullptr) << c.what;
        FloatPlacement const& placement = *box->placement;
        EXPECT_FLOAT_EQ(placement.width, 180) << c.what;
        EXPECT_FLOAT_EQ(placement.height, 90) << c.what;
        EXPECT_EQ(placement.wrap, c.wrap_code) << c.what;
        EXPECT_TRUE(placement.behind) << c.what;
        EXPECT_FLOAT_EQ(placement.distance_top, c.distance_top) << c.what;
        EXPECT_FLOAT_EQ(placement.distance_bottom, c.distance_bottom) << c.what;
        // The side comes from wrapText="left", which the square wrap alone carries, so the other
        // two cases expect 0.
        EXPECT_EQ(placement.sides, c.wrap_code == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(box->vertical_reference, 1) << c.what;
        // A missing offset reads as -1 and fails the comparison, where reading an empty optional
        // would be undefined.
        EXPECT_FLOAT_EQ(box->offset_y.value_or(-1), 45) << c.what;
        EXPECT_FLOAT_EQ(box->x0, 90) << c.what;
        EXPECT_FALSE(box->in_flow) << c.what;

        // The shaped container holds the same record.
        ShapedContainer const* container = nullptr;
        for (auto const& node : paginated->shaped.sections.at(0).body) {
            // The assignment in the condition keeps the first container found and ends the search.
            if ((container = floating_container(node)))
                break;
        }
        ASSERT_NE(container, nullptr) << c.what;
        // Addresses are compared, since an equal record of its own would not show that shaping
        // shares the framed one.
        EXPECT_EQ(container->placement.get(), box->placement.get()) << c.what;

        // A copy of the block shares it; the copy's box given another leaves the original's.
        FramedBlock copy = framed_block;
        auto const* copied = floating_box(copy);
        ASSERT_NE(copied, nullptr) << c.what;
        EXPECT_EQ(copied->placement.get(), box->placement.get()) << c.what;
        // At least three holders by now: the framed box, the shaped container and the copy.
        EXPECT_GE(box->placement.holders(), 3u) << c.what;
        // floating_box returns pointers to const, while `copy` itself is a local that is not
        // const. The box gets a whole new record, as the shared one is constant and cannot be
        // edited in place.
        const_cast<FramedBox*>(copied)->placement = stdx::SharedConst<FloatPlacement>::make(FloatPlacement { .width = 1 });
        EXPECT_FLOAT_EQ(copied->placement->width, 1) << c.what;
        EXPECT_FLOAT_EQ(box->placement->width, 180) << c.what;
    }
}

TEST(FramedHolding, BoxSidesKeepTheirBorders)
{
    struct Case {
        char const* what;
        std::optional<FramedBorder> border;
        // What the side reads back: a border of no rules holds one.
        std::optional<FramedBorder> read;
    };
    // A border of 0 rules reads back with 1, so a border that is present stays distinct from no
    // border at all. Width and colour come back unchanged, also for a third, which has no exact
    // binary value.
    Case const cases[] = {
        { "none", std::nullopt, std::nullopt },
        { "a single line", FramedBorder { 0.75f, stdx::Color { 1, 2, 3, 255 }, 1 }, FramedBorder { 0.75f, stdx::Color { 1, 2, 3, 255 }, 1 } },
        { "a triple line", FramedBorder { 3.375f, stdx::Color { 255, 0, 128, 64 }, 3 }, FramedBorder { 3.375f, stdx::Color { 255, 0, 128, 64 }, 3 } },
        { "no rules", FramedBorder { 2, stdx::Color { 9, 9, 9, 9 }, 0 }, FramedBorder { 2, stdx::Color { 9, 9, 9, 9 }, 1 } },
        { "a width of no exact decimal", FramedBorder { 1.0f / 3.0f, stdx::Color {}, 2 }, FramedBorder { 1.0f / 3.0f, stdx::Color {}, 2 } },
    };
    for (auto const& c : cases) {
        FramedBox box;
        box.border_top = c.border;
        // The same neighbour in each case, to show that storing the top border does not disturb
        // the left one.
        box.border_left = FramedBorder { 5, stdx::Color { 4, 4, 4, 4 }, 2 };
        FramedBlock const block = FramedBlock::box(FramedBlockKind::Cell, box);
        FramedBlock const copy = block;
        // The copy is checked next to the original, so the sides must survive being copied with
        // their block.
        for (auto const* held : { &block, &copy }) {
            BoxSide const& side = held->as_box()->border_top;
            EXPECT_EQ(static_cast<bool>(side), c.read.has_value()) << c.what;
            // A side can be turned into an optional border, tested as a bool, compared with an
            // optional and followed like a pointer; the loop uses these ways in turn so that they
            // agree.
            EXPECT_EQ(std::optional<FramedBorder>(side), c.read) << c.what;
            EXPECT_TRUE(side == c.read) << c.what;
            if (c.read) {
                // Exact equality, not a float tolerance: the width must come back as the very
                // value that was stored.
                EXPECT_EQ(side->width, c.read->width) << c.what;
                EXPECT_EQ(side->color, c.read->color) << c.what;
                EXPECT_EQ((*side).rules, c.read->rules) << c.what;
            }
            // The next side is its own.
            EXPECT_EQ(held->as_box()->border_left->width, 5) << c.what;
            EXPECT_EQ(held->as_box()->border_left->rules, 2) << c.what;
            // The right side was left unset and must read as no border.
            EXPECT_FALSE(held->as_box()->border_right) << c.what;
        }
    }
}

TEST(FramedHolding, ABlockHoldsOneKindAndCopiesIt)
{
    FramedParagraph paragraph;
    paragraph.open_segment().text = "held";
    paragraph.change_format([&](ParagraphFormat& format) { format.indent_left = 4; format.style = stdx::SharedConst<std::string>::make("Body"); });
    FramedBox cell;
    cell.x1 = 50;
    cell.push_child(FramedBlock::paragraph(paragraph));
    FramedBox row;
    row.push_child(FramedBlock::box(FramedBlockKind::Cell, cell));
    // Built from the inside out: the paragraph in a cell, the cell in a row, the row in a table.
    // The assignments further down take these layers off again one at a time.
    FramedBlock const table = FramedBlock::box(FramedBlockKind::Table, FramedBox { .children = { FramedBlock::box(FramedBlockKind::Row, row) } });

    struct Case {
        char const* what;
        FramedBlock block;
        // The text expected in the first segment. It is read for the paragraph case alone; the
        // other cases leave it empty.
        std::string dump;
    };
    Case const cases[] = {
        { "empty", FramedBlock::empty(), "" },
        { "a paragraph", FramedBlock::paragraph(paragraph), "held" },
        { "a table", table, "" },
        { "an image", FramedBlock::image(FramedImage { "bytes://a.png", nullptr, FramedRect { 1, 2, 3, 4 } }), "" },
        { "a list", FramedBlock::list({ FramedBlock::paragraph(paragraph), FramedBlock::empty() }), "" },
        { "a run", FramedBlock::run(FramedRun { nullptr, "loose" }), "" },
    };
    for (auto const& c : cases) {
        // The dump taken before any copying is the reference for the results below.
        std::string const expected = FramedDump::dump_blocks({ c.block });
        // Copied, moved, assigned over a block of each other kind: the same block.
        for (auto const& over : cases) {
            FramedBlock copy = c.block;
            FramedBlock target = over.block;
            target = copy;
            // A chain of moves: `copy` into `moved`, then `moved` over a block that already holds
            // something. `copy` is not read again after this.
            FramedBlock moved = std::move(copy);
            FramedBlock moved_over = over.block;
            moved_over = std::move(moved);
            for (auto const* made : { &target, &moved_over }) {
                EXPECT_EQ(FramedDump::dump_blocks({ *made }), expected) << c.what << " over " << over.what;
                EXPECT_EQ(made->kind, c.block.kind) << c.what << " over " << over.what;
            }
        }
        // An accessor answers for its own kind and gives null for the rest, so callers can test
        // the pointer instead of the kind.
        EXPECT_EQ(c.block.as_paragraph() != nullptr, c.block.kind == FramedBlockKind::Paragraph) << c.what;
        EXPECT_EQ(c.block.as_image() != nullptr, c.block.kind == FramedBlockKind::Image) << c.what;
        EXPECT_EQ(c.block.as_run() != nullptr, c.block.kind == FramedBlockKind::Run) << c.what;
        if (auto const* held = c.block.as_paragraph()) {
            EXPECT_EQ(held->segments[0].text, c.dump) << c.what;
        }
    }

    // A block given what it holds itself: a box its own row, a list its own first block.
    FramedBlock outer = table;
    // The source lies inside the target. If the assignment freed the old value first, the row
    // would be gone before it was copied; the result must be the row with its one cell still in
    // it.
    outer = outer.child_blocks()->at(0);
    EXPECT_EQ(outer.kind, FramedBlockKind::Row);
    ASSERT_EQ(outer.child_blocks()->size(), 1u);
    // The same by move: the row is replaced by its cell, and the next step but one replaces the
    // cell by its paragraph.
    outer = std::move(outer.child_blocks()->at(0));
    EXPECT_EQ(outer.kind, FramedBlockKind::Cell);
    EXPECT_FLOAT_EQ(outer.as_box()->x1, 50);
    outer = std::move(outer.as_box()->children.at(0));
    ASSERT_NE(outer.as_paragraph(), nullptr);
    // Text, style and indent have come through one copy and two moves out of their own parents.
    EXPECT_EQ(outer.as_paragraph()->segments[0].text, "held");
    EXPECT_EQ(*outer.as_paragraph()->format().style, "Body");
    EXPECT_FLOAT_EQ(outer.as_paragraph()->format().indent_left, 4);
    FramedBlock list = FramedBlock::list({ FramedBlock::paragraph(paragraph) });
    // A list keeps its blocks directly rather than in a box, so taking its own first block is
    // tried here as well.
    list = (*list.child_blocks())[0];
    ASSERT_NE(list.as_paragraph(), nullptr);
    EXPECT_EQ(list.as_paragraph()->segments[0].text, "held");

    // Held anew, a block holds the new kind; a kind without its value holds none.
    FramedBlock block = FramedBlock::paragraph(paragraph);
    // `kind` and the held value are set separately. hold() drops the paragraph, so as_paragraph()
    // must be null afterwards and as_box() must give the new box.
    block.kind = FramedBlockKind::Group;
    block.hold(FramedBox { .x0 = 3 });
    EXPECT_EQ(block.as_paragraph(), nullptr);
    ASSERT_NE(block.as_box(), nullptr);
    EXPECT_FLOAT_EQ(block.as_box()->x0, 3);
    FramedBlock bare;
    bare.kind = FramedBlockKind::Table;
    // The kind says table but no box is held, so the accessors answer by the value and return
    // null.
    EXPECT_EQ(bare.as_box(), nullptr);
    EXPECT_EQ(bare.child_blocks(), nullptr);
    // Shifting and counting notes must cope with the missing value: the shift finds nothing to
    // move and the count is 0.
    bare.shift_left(5);
    EXPECT_EQ(bare.note_counts().footnotes, 0u);
}

// Paragraphs of equal formats hold one record, whatever lies between them; another format is
// another record, and a copy of a block keeps its paragraph's.
TEST(FramedHolding, ParagraphsOfEqualFormatsShareOneRecord)
{
    // The spacing is fixed and the justification varies, so two formats built here differ in that
    // field alone.
    auto spaced = [](std::string const& text, std::string const& justification) {
        return "<w:p><w:pPr><w:spacing w:after=\"240\"/><w:jc w:val=\"" + justification + "\"/></w:pPr>" + holding_run(text) + "</w:p>";
    };
    PackageParts parts;
    parts.body = spaced("a", "center") + spaced("b", "center") + spaced("c", "right") + spaced("d", "center");
    auto stages = frame_document(parts);
    auto const paragraphs = body_paragraphs(stages.framed);
    ASSERT_EQ(paragraphs.size(), 4u);
    // Comes first because two paragraphs without a record would also compare equal below.
    ASSERT_TRUE(paragraphs[0]->format_held);
    EXPECT_GT(paragraphs[0]->format().space_after, 0.0f);
    EXPECT_EQ(paragraphs[0]->format_held, paragraphs[1]->format_held);
    // The third paragraph has another format, so sharing between the first and the fourth shows
    // that more than the previous paragraph is looked at.
    EXPECT_EQ(paragraphs[0]->format_held, paragraphs[3]->format_held);
    EXPECT_FALSE(paragraphs[0]->format_held == paragraphs[2]->format_held);
    // One differing field is enough for a record of its own, although the spacing is equal.
    EXPECT_NE(paragraphs[0]->format().justification, paragraphs[2]->format().justification);
    EXPECT_EQ(paragraphs[0]->format().space_after, paragraphs[2]->format().space_after);

    FramedBlock copy = stages.framed.sections.at(0).body.at(0);
    ASSERT_NE(copy.as_paragraph(), nullptr);
    EXPECT_EQ(copy.as_paragraph()->format_held, paragraphs[0]->format_held);
    // A paragraph of the default format holds none.
    FramedParagraph plain;
    // Setting the default format stores nothing, and format() still answers with the default
    // values.
    plain.set_format(ParagraphFormat {});
    EXPECT_FALSE(plain.format_held);
    EXPECT_EQ(plain.format().justification, 10);
}

// A segment's text appended to piece by piece, across the room it has in place, reads as the
// pieces joined, copies and moves included; trimmed, a short one goes back in place.
TEST(FramedHolding, ASegmentTextHoldsWhatIsAppended)
{
    struct Case {
        char const* what;
        std::vector<std::string> pieces;
    };
    // 10 + 5 = 15 bytes and 10 + 6 = 16 bytes differ by one and try both sides of the limit
    // between text kept in place and text in a block of its own. The long text grows from 100 to
    // 101 to 1101 bytes.
    Case const cases[] = {
        { "nothing", {} },
        { "in place", { "ab", "c" } },
        { "fifteen bytes", { "0123456789", "abcde" } },
        { "past the room in place", { "0123456789", "abcdef" } },
        { "a long text", { std::string(100, 'x'), "y", std::string(1000, 'z') } },
    };
    for (auto const& c : cases) {
        stdx::SmallString text;
        std::string joined;
        for (auto const& piece : c.pieces) {
            text.append(piece);
            joined += piece;
            // Compared after each piece, so a fault is caught at the append that crosses the limit
            // and not just at the end.
            EXPECT_EQ(text, joined) << c.what;
            EXPECT_GE(text.capacity(), text.size()) << c.what;
        }
        EXPECT_EQ(text.size(), joined.size()) << c.what;
        EXPECT_EQ(text.empty(), joined.empty()) << c.what;
        stdx::SmallString copy = text;
        EXPECT_EQ(copy, joined) << c.what;
        // Its own text appended to itself, from the block that grows.
        copy.append(copy.view());
        EXPECT_EQ(copy, joined + joined) << c.what;
        stdx::SmallString moved = std::move(copy);
        EXPECT_EQ(moved, joined + joined) << c.what;
        // A moved-from text must be empty, not merely valid; this is a rule of SmallString that
        // the standard does not give for std::string.
        EXPECT_TRUE(copy.empty()) << c.what;
        text.shrink_to_fit();
        EXPECT_EQ(text, joined) << c.what;
        // After trimming, a long text has exactly its size as capacity, 1101 here, while a short
        // one cannot go below the room in place.
        EXPECT_EQ(text.capacity(), std::max(joined.size(), stdx::SmallString::in_place)) << c.what;
        // Assigning a short text also gives up a block held until now, so the capacity falls from
        // 1101 back to the room in place.
        text = "short";
        EXPECT_EQ(text, "short") << c.what;
        EXPECT_EQ(text.capacity(), stdx::SmallString::in_place) << c.what;
    }
}
