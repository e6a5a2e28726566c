/*
 * Applies structure edits to small WordprocessingML documents and checks the text, the XML, the
 * returned caret and the package parts that come out. The edits cover tables, hyperlinks, headers
 * and footers, and sections. A test builds a document from a body string, sends edits through
 * at_caret and compares the outcome, expecting an unchanged document where an edit has no valid
 * target. Paths index raw XML children, so in a table the rows come after tblPr and tblGrid, and a
 * cell's paragraph after its tcPr when it has one.
 */
#include "EditFixture.h"

#include "cursor/ModelValues.h"
#include "cursor/ops/Hyperlinks.h"
#include "cursor/ops/Sections.h"
#include "cursor/ops/Tables.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/Archive.h"
#include "docx/parts/Sections.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// The child at index must be a table, as the pointer from as is dereferenced without a check.
docx::Tbl const& table_at(docx::Docx const& document, size_t index)
{
    return *document.document.body.children.at(index).as<docx::Tbl>();
}

std::string column_widths(docx::Tbl const& table)
{
    std::string out;
    for (auto const* column : table.tbl_grid()->columns())
        out += std::to_string(column->width()) + " ";
    return out;
}

// Walks the rows and skips the table's other children, such as tblPr and tblGrid. A row's cell
// widths are followed by "| ", so two rows of 1000 and 2000 give "1000 2000 | 1000 2000 | ". Cells
// need a tcW of their own, as it is read without a check.
std::string cell_widths(docx::Tbl const& table)
{
    std::string out;
    for (auto const& child : table.children) {
        if (auto const* row = child.as<docx::Tr>()) {
            for (auto const& cell : row->children) {
                if (auto const* tc = cell.as<docx::Tc>())
                    out += std::to_string(static_cast<int>(tc->tc_pr()->tc_w()->width())) + " ";
            }
            out += "| ";
        }
    }
    return out;
}

// Two rows of three cells, 1000 twips each in a table of 3000, and a paragraph after the table.
// The cells have a tcPr, so their paragraph is child 1; the rows are children 2 and 3 of the
// table. The grid, the cells and tblW agree at the start, so a test can see which of them an edit
// changed.
std::string const three_cells = "<w:tbl><w:tblPr><w:tblW w:w=\"3000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid>"
                                "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"
                                "<w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc></w:tr>"
                                "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"
                                "<w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/>";

// The address of the link at the caret, as the Edit Hyperlink dialog is given it.
std::string link_address(docx::Docx const& document, Cursor const& caret)
{
    auto const* link = hyperlink_at(document, caret);
    // A failed step hands a null on to the next, so a caret off any link, a link without a
    // relationship id and an id that is not in the story's relationships end alike in "<no link>".
    auto id = link ? link->as<docx::Hyperlink>()->relationship_id() : std::nullopt;
    auto const* relationships = id ? story_relationships(document, caret) : nullptr;
    auto const* relationship = relationships ? relationships->find(*id) : nullptr;
    return relationship ? relationship->target : "<no link>";
}

Cursor cell_pointer(uint32_t row, uint32_t cell, std::optional<BorderSide> border)
{
    // The first row is child 2 of the table, after tblPr and tblGrid, and the paragraph child 1 of
    // the cell, after tcPr: row 1, cell 2 gives { 0, 3, 2, 1 }.
    Cursor pointer = body_at({ 0, 2 + row, cell, 1 });
    pointer.border = border;
    return pointer;
}

}

TEST(TableEdit, InsertedTablesHaveAGridOfWholeTwips)
{
    struct Case {
        uint32_t rows;
        uint32_t columns;
        // Whole twips that add up to the table's 9026, the remainder in the last column: 9026 / 3
        // gives 3008 twice and 3010, 9026 / 4 gives 2256 three times and 2258.
        char const* grid;
    };
    Case const cases[] = {
        { 2, 3, "3008 3008 3010 " },
        { 1, 4, "2256 2256 2256 2258 " },
    };
    for (auto const& c : cases) {
        auto document = make_document("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
        auto caret = at_caret(document, edit::InsertTable { c.rows, c.columns }, body_at({ 0 }));
        ASSERT_TRUE(caret);
        EXPECT_EQ(column_widths(table_at(document, 0)), c.grid);
        auto const* paragraph = paragraph_at(*caret, document);
        ASSERT_NE(paragraph, nullptr);
        // Depth counts the steps below the first: table, row, cell and paragraph make 3.
        EXPECT_EQ(caret->path.depth, 3);
        EXPECT_EQ(body_texts(document), "/x");
        EXPECT_NE(xml_of(document.document.body.children[0]).find("<w:tblW w:w=\"9026\" w:type=\"dxa\" />"), std::string::npos);
        expect_clean(document);
    }
}

TEST(TableEdit, NothingInsertedWithoutRowsColumnsOrRoom)
{
    auto document = make_document("<w:p/>");
    std::string before = body_xml(document);
    EXPECT_EQ(at_caret(document, edit::InsertTable { 0, 3 }, body_at({ 0 })), body_at({ 0 }));
    EXPECT_EQ(at_caret(document, edit::InsertTable { 2, 0 }, body_at({ 0 })), body_at({ 0 }));
    EXPECT_EQ(at_caret(document, edit::InsertTable { 2, 2 }, body_at({ 3 })), body_at({ 3 }));
    Cursor deep = body_at({ 0 });
    // A path this deep has no room for the row, cell and paragraph steps of a new table, so the
    // caret comes back as it was.
    deep.path.depth = 16;
    EXPECT_EQ(at_caret(document, edit::InsertTable { 2, 2 }, deep), deep);
    EXPECT_EQ(body_xml(document), before);
}

TEST(TableEdit, NestedTableInACell)
{
    auto document = make_document("<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
    auto caret = at_caret(document, edit::InsertTable { 1, 1 }, body_at({ 0, 2, 0, 0 }));
    ASSERT_TRUE(caret);
    // Seven steps: outer table, row, cell, then the new table with its own row, cell and
    // paragraph. The outer cell has no tcPr, so its paragraph was child 0.
    EXPECT_EQ(caret->path.depth, 6);
    EXPECT_NE(paragraph_at(*caret, document), nullptr);
    EXPECT_EQ(body_texts(document), "c/");
    expect_clean(document);
}

// A table put in a cell fills the cell's text width: the columns the cell spans on the grid
// (else its own width), less its margins; not the page's, which would reach past the cell.
TEST(TableEdit, NestedTableFillsTheTextWidthOfItsCell)
{
    struct Case {
        char const* name;
        std::string table_properties;
        std::string grid;
        std::string cell_properties;
        uint32_t cell;
        // The cell's width less its side margins, 108 twips on each side where none are given:
        // 6000 - 216 = 5784, and 2000 + 6000 - 216 = 7784 for the cell over both columns. Its own
        // margins give 6000 - 100 - 300 = 5600. Without grid columns tcW stands in: 3000 - 216 =
        // 2784.
        char const* width;
    };
    std::string const two_columns = "<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"6000\"/>";
    Case const cases[] = {
        { "second column, word processors' margins", "", two_columns, "", 1, "5784" },
        { "the cell's own margins", "", two_columns, "<w:tcMar><w:left w:w=\"100\" w:type=\"dxa\"/><w:right w:w=\"300\" w:type=\"dxa\"/></w:tcMar>", 1, "5600" },
        { "the table's margins", "<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>", two_columns, "", 1, "6000" },
        { "first column", "", two_columns, "", 0, "1784" },
        { "spanning both columns", "", two_columns, "<w:gridSpan w:val=\"2\"/>", 0, "7784" },
        { "past the grid, its own width", "", "", "<w:tcW w:w=\"3000\" w:type=\"dxa\"/>", 0, "2784" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const filler = "<w:tc><w:tcPr/><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>";
        std::string const target = "<w:tc><w:tcPr>" + c.cell_properties + "</w:tcPr><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc>";
        // A target in the second column needs a cell before it. One in the first gets a cell after
        // it, unless it spans both columns and so fills the row by itself.
        std::string const row = c.cell == 0 ? target + (c.cell_properties.find("gridSpan") == std::string::npos ? filler : "") : filler + target;
        auto document = make_document("<w:tbl><w:tblPr>" + c.table_properties + "</w:tblPr><w:tblGrid>" + c.grid + "</w:tblGrid><w:tr>" + row + "</w:tr></w:tbl><w:p/>");
        auto caret = at_caret(document, edit::InsertTable { 1, 2 }, body_at({ 0, 2, c.cell, 1 }));
        ASSERT_TRUE(caret);
        EXPECT_EQ(caret->path.depth, 6);
        auto const xml = body_xml(document);
        // The outer table has no tblW, so a match can only be the new table's.
        EXPECT_NE(xml.find(std::string("<w:tblW w:w=\"") + c.width + "\" w:type=\"dxa\" />"), std::string::npos) << xml;
        expect_clean(document);
    }
}

TEST(TableEdit, DeletingRowsAndTables)
{
    struct Case {
        char const* name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        EditOp::Payload (*payload)();
        Cursor caret;
        std::string texts;
        std::optional<Cursor> after;
    };
    std::string const body = "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                             "<w:tr><w:tc><w:p><w:r><w:t>r1</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>r2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                             "<w:p><w:r><w:t>b</w:t></w:r></w:p>";
    auto table = [] { return EditOp::Payload(edit::DeleteTable {}); };
    auto row = [] { return EditOp::Payload(edit::DeleteTableRow {}); };
    // The deleted row's index passes to the row below, so the same path then leads into r2.
    // Without the table, paragraph b moves up to index 1.
    Case const cases[] = {
        { "table", table, body_at({ 1, 2, 0, 0 }, 1), "a/b", body_at({ 1 }) },
        { "row", row, body_at({ 1, 2, 0, 0 }, 1), "a/r2/b", body_at({ 1, 2, 0, 0 }) },
        { "outside a table", table, body_at({ 0 }), "a/r1r2/b", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(body);
        EXPECT_EQ(at_caret(document, c.payload(), c.caret), c.after);
        EXPECT_EQ(body_texts(document), c.texts);
        expect_clean(document);
    }
    // The last row takes its table with it.
    auto document = make_document(body);
    // The first deletion brings r2 to child 2, so the second uses the same path and empties the
    // table.
    at_caret(document, edit::DeleteTableRow {}, body_at({ 1, 2, 0, 0 }));
    auto caret = at_caret(document, edit::DeleteTableRow {}, body_at({ 1, 2, 0, 0 }));
    EXPECT_EQ(body_texts(document), "a/b");
    EXPECT_EQ(caret, body_at({ 1 }));
}

TEST(TableEdit, ParagraphsComeAndGoBesideATable)
{
    std::string const table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    // The sectPr in this paragraph ends a section; taking the paragraph away would take the
    // section's end with it.
    std::string const sectioned = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
    struct Case {
        char const* name;
        std::string body;
        EditOp::Payload (*payload)();
        Cursor caret;
        std::string texts;
        std::optional<Cursor> after;
    };
    auto del = [] { return EditOp::Payload(edit::DeleteForward {}); };
    auto enter = [] { return EditOp::Payload(edit::SplitParagraph {}); };
    Case const cases[] = {
        // Delete in an empty paragraph before a table takes the paragraph; the caret enters the table.
        { "delete empty before table", "<w:p/>" + table + "<w:p><w:r><w:t>b</w:t></w:r></w:p>", del, body_at({ 0 }), "cell/b", body_at({ 0, 2, 0, 0 }) },
        { "delete at the end of text before table", "<w:p><w:r><w:t>a</w:t></w:r></w:p>" + table + "<w:p/>", del, body_at({ 0 }, 0, true), "a/cell/", std::nullopt },
        { "a section's last paragraph stays", sectioned + table + "<w:p/>", del, body_at({ 0 }), "/cell/", std::nullopt },
        // At a table itself, or past the body's last block, a new empty paragraph is put there.
        { "split at a table", table + "<w:p/>", enter, body_at({ 0 }), "/cell/", body_at({ 0 }) },
        { "split past the last block", "<w:p><w:r><w:t>a</w:t></w:r></w:p>" + table, enter, body_at({ 2 }), "a/cell/", body_at({ 2 }) },
        { "split in an empty body", "", enter, body_at({ 0 }), "", body_at({ 0 }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(c.body);
        EXPECT_EQ(at_caret(document, c.payload(), c.caret), c.after);
        EXPECT_EQ(body_texts(document), c.texts);
        expect_clean(document);
    }
    // One empty paragraph reads as "", which does not show that a block was added, so the children
    // are counted.
    auto empty = make_document("");
    at_caret(empty, edit::SplitParagraph {}, body_at({ 0 }));
    EXPECT_EQ(empty.document.body.children.size(), 1u);
}

TEST(TableEdit, DeletionKeepsTheCaretInItsStory)
{
    auto document = make_document("<w:p/>");
    add_header_footer(document, "rIdH", true, "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p><w:r><w:t>h</w:t></w:r></w:p>");
    // The caret carries a section index, 2, besides its header story; both have to survive the
    // edit, as the path alone does not tell where it belongs.
    Cursor caret = Cursor::start_of(Story::header(HeaderFooterRef::from_id("rIdH")), 2);
    caret.path.descend(std::array<uint32_t, 3> { 2, 0, 0 });
    auto after = at_caret(document, edit::DeleteTable {}, caret);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->container, caret.container);
    EXPECT_EQ(after->section_i, 2u);
    EXPECT_EQ(after->path, body_at({ 0 }).path);
}

TEST(TableEdit, ColumnResize)
{
    struct Case {
        char const* name;
        uint32_t cell;
        BorderSide border;
        // In twips, positive to the right. At the right edge of the first cell, 200 goes from the
        // second column to the first: 1000 + 200 and 1000 - 200, so the table's width stays 3000.
        int32_t delta;
        char const* grid;
        char const* cells;
        char const* table_width;
    };
    Case const cases[] = {
        { "right edge of the first", 0, BorderSide::Right, 200, "1200 800 1000 ", "1200 800 1000 | 1200 800 1000 | ", "3000" },
        { "left edge of the first", 0, BorderSide::Left, 200, "800 1000 1000 ", "800 1000 1000 | 800 1000 1000 | ", "3200" },
        { "last edge", 2, BorderSide::Right, 100, "1000 1000 1100 ", "1000 1000 1100 | 1000 1000 1100 | ", "3000" },
        { "never below zero", 0, BorderSide::Right, -5000, "0 6000 1000 ", "0 6000 1000 | 0 6000 1000 | ", "3000" },
    };
    // A paragraph of the cell, and the cell itself as a drag on the canvas names it; in the
    // second row too, whose index differs from the cell's.
    for (auto const& c : cases) {
        for (uint32_t row : { 0u, 1u }) {
            for (bool on_cell : { false, true }) {
                SCOPED_TRACE(std::string(c.name) + (on_cell ? ", on the cell" : ", in its paragraph") + ", row " + std::to_string(row));
                auto document = make_document(three_cells);
                Cursor pointer = cell_pointer(row, c.cell, c.border);
                if (on_cell)
                    pointer.path.pop();
                // The caret is in the paragraph after the table, so the table and edge come from
                // the pointer alone; the edit returns no caret.
                EXPECT_FALSE(at_caret(document, edit::ResizeTableColumn { pointer, c.delta }, body_at({ 1 })));
                EXPECT_EQ(column_widths(table_at(document, 0)), c.grid);
                // Cells of both rows follow the grid, whichever row the pointer names.
                EXPECT_EQ(cell_widths(table_at(document, 0)), c.cells);
                EXPECT_NE(xml_of(document.document.body.children[0]).find(std::string("<w:tblW w:w=\"") + c.table_width + "\""), std::string::npos);
                expect_clean(document);
            }
        }
    }
}

TEST(TableEdit, RowHeight)
{
    auto document = make_document(three_cells);
    // The first row has no row above whose height its top edge could set.
    over_range(document, edit::SetTableRowHeight { cell_pointer(0, 1, BorderSide::Top), 500 }, body_at({ 1 }), body_at({ 1 }));
    EXPECT_EQ(xml_of(document.document.body.children[0]).find("trHeight"), std::string::npos) << "the top edge of the first row";
    // The top edge of row 1 is the bottom of row 0, so 500 goes to row 0 and 700 to row 1. On one
    // and the same row the second height would replace the first, and the counts of one below
    // would fail.
    at_caret(document, edit::SetTableRowHeight { cell_pointer(1, 1, BorderSide::Top), 500 }, body_at({ 1 }));
    at_caret(document, edit::SetTableRowHeight { cell_pointer(1, 1, BorderSide::Bottom), 700 }, body_at({ 1 }));
    std::string xml = xml_of(document.document.body.children[0]);
    EXPECT_EQ(occurrences(xml, "<w:trHeight w:val=\"500\" />"), 1u) << xml;
    EXPECT_EQ(occurrences(xml, "<w:trHeight w:val=\"700\" />"), 1u) << xml;
    expect_clean(document);
}

// The canvas names the cell whose edge is dragged, one level above its paragraph: the same rows
// change.
TEST(TableEdit, RowHeightFromTheCell)
{
    auto on_cell = [](uint32_t row, BorderSide border) {
        Cursor pointer = cell_pointer(row, 1, border);
        pointer.path.pop();
        return pointer;
    };
    auto document = make_document(three_cells);
    at_caret(document, edit::SetTableRowHeight { on_cell(0, BorderSide::Top), 500 }, body_at({ 1 }));
    EXPECT_EQ(xml_of(document.document.body.children[0]).find("trHeight"), std::string::npos) << "the top edge of the first row";
    at_caret(document, edit::SetTableRowHeight { on_cell(0, BorderSide::Bottom), 700 }, body_at({ 1 }));
    at_caret(document, edit::SetTableRowHeight { on_cell(1, BorderSide::Bottom), 900 }, body_at({ 1 }));
    auto const& table = table_at(document, 0);
    // Looks for the height in the XML of the row itself, 700 in row 0 and 900 in row 1, so a
    // height that went to the wrong row fails the test.
    auto height_of = [&](size_t row) {
        return xml_of(table.children[2 + row]).find(row == 0 ? "<w:trHeight w:val=\"700\" />" : "<w:trHeight w:val=\"900\" />") != std::string::npos;
    };
    EXPECT_TRUE(height_of(0)) << xml_of(document.document.body.children[0]);
    EXPECT_TRUE(height_of(1)) << xml_of(document.document.body.children[0]);
    expect_clean(document);
}

TEST(HyperlinkEdit, InsertEditRemove)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    size_t relationships = document.document.relationships.relationships.size();
    auto caret = at_caret(document, edit::InsertHyperlink { "link", "https://example.com/?a=1&b=2" }, body_at({ 0 }, 1));
    // The caret goes to the end of the inserted text: 1 + 4 characters.
    EXPECT_EQ(caret, body_at({ 0 }, 5));
    at_caret(document, edit::InsertHyperlink { "x", "https://example.com/?a=1&b=2" }, body_at({ 0 }, 1));
    EXPECT_EQ(document.document.relationships.relationships.size(), relationships + 2) << "one relationship per link";
    size_t styles = 0;
    // The comparison adds 0 or 1 per style, so styles counts the ones with this id: two links
    // share one style.
    document.styles.for_each_style([&](docx::Style const& style) { styles += style.id() == "Hyperlink"; });
    EXPECT_EQ(styles, 1u);
    EXPECT_EQ(body_texts(document), "axlinkb");
    expect_clean(document);

    // In "axlinkb" the link runs from 2 to 6, so 3 is inside it. Its whole text is replaced, and
    // the caret keeps its place, still within "new".
    EXPECT_EQ(at_caret(document, edit::EditHyperlink { "new", "https://quarvel.example/" }, body_at({ 0 }, 3)), body_at({ 0 }, 3));
    EXPECT_EQ(body_texts(document), "axnewb");
    EXPECT_EQ(at_caret(document, edit::RemoveHyperlink {}, body_at({ 0 }, 3)), body_at({ 0 }, 3));
    // The remaining link gives two matches, its opening and its closing tag.
    EXPECT_EQ(occurrences(body_xml(document), "w:hyperlink"), 2u) << "one of the two links is gone";
    expect_clean(document);
}

// Insert, then three times Edit Hyperlink with OK and nothing changed, save and reopen: the
// dialog is given the address as typed each time, and the saved relationship holds it escaped
// once.
TEST(HyperlinkEdit, AnAddressStaysAsTypedThroughEditsSavesAndReopening)
{
    struct Case {
        char const* address;
        // The address as it stands in the XML attribute. A typed "&amp;" is text like any other,
        // so its & is escaped again and gives "&amp;amp;"; an address with an & escaped twice or
        // not at all does not match.
        char const* saved;
    };
    // The literals with \xBC are broken before "cher", as a hex escape takes in the hex digits
    // after it and would swallow the c.
    Case const cases[] = {
        { "https://example.com/a?b=1&c=2", "https://example.com/a?b=1&amp;c=2" },
        { "https://example.com/?q=&amp;x", "https://example.com/?q=&amp;amp;x" },
        { "https://example.com/<a>", "https://example.com/&lt;a&gt;" },
        { "https://example.com/?q=\"x\"", "https://example.com/?q=&quot;x&quot;" },
        { "https://example.com/it's", "https://example.com/it&apos;s" },
        { "https://b\xC3\xBC" "cher.example/\xE6\x9D\xB1", "https://b\xC3\xBC" "cher.example/\xE6\x9D\xB1" },
        { "https://example.com/a%20b", "https://example.com/a%20b" },
        { "file:///srv/Matters/Lease draft.docx", "file:///srv/Matters/Lease draft.docx" },
    };
    // The link text lies from 1 to 5 in "alinkb", so this caret is inside it in each round.
    Cursor const on_link = body_at({ 0 }, 2);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address);
        auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
        at_caret(document, edit::InsertHyperlink { "link", c.address }, body_at({ 0 }, 1));
        // The first edit comes before any save, in the session that inserted the link.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            std::string const shown = link_address(document, on_link);
            ASSERT_EQ(shown, c.address);
            at_caret(document, edit::EditHyperlink { "link", shown }, on_link);
            auto bytes = document.save_to_bytes(docx::Docx::SaveMode::SaveAs);
            ASSERT_FALSE(bytes.is_error()) << bytes.error().chain();
            // The archive gets a copy of the bytes, because the originals are released to the
            // reopened document below.
            auto archive = docx::Archive::open(std::make_shared<std::string const>(*bytes));
            ASSERT_FALSE(archive.is_error());
            auto relationships = archive->read("word/_rels/document.xml.rels");
            ASSERT_FALSE(relationships.is_error());
            EXPECT_NE(relationships->find(std::string("Target=\"") + c.saved + "\""), std::string::npos) << *relationships;
            auto reopened = docx::Docx::open(bytes.release_value());
            ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
            // The next round edits what was reopened, so an escape added by a save would pile up
            // and show in the address. The cursor on_link stays good, as it holds indices and not
            // pointers.
            document = reopened.release_value();
        }
        EXPECT_EQ(link_address(document, on_link), c.address);
        EXPECT_EQ(body_texts(document), "alinkb");
    }
}

TEST(HyperlinkEdit, RefusedAddressesAndMissingTargetsChangeNothing)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
    std::string before = body_xml(document);
    size_t relationships = document.document.relationships.relationships.size();
    // Script and data schemes are refused, also in mixed case behind a blank, and so are addresses
    // with control characters such as \x01 or a line break. The caret comes back where it was, not
    // behind a link text.
    for (char const* address : { "javascript:alert(1)", " JavaScript:x", "vbscript:x", "data:text/html,x", "https://a\x01.com", "https://a.com/\n" })
        EXPECT_EQ(at_caret(document, edit::InsertHyperlink { "t", address }, body_at({ 0 }, 1)), body_at({ 0 }, 1)) << address;
    EXPECT_EQ(at_caret(document, edit::InsertHyperlink { "t", "https://a.com" }, body_at({ 1, 0 })), body_at({ 1, 0 })) << "a row is no paragraph";
    EXPECT_EQ(at_caret(document, edit::EditHyperlink { "t", "https://a.com" }, body_at({ 0 }, 1)), body_at({ 0 }, 1));
    EXPECT_EQ(at_caret(document, edit::RemoveHyperlink {}, body_at({ 0 }, 1)), body_at({ 0 }, 1));
    EXPECT_EQ(body_xml(document), before);
    // The XML alone would not show a relationship left behind for a link that was refused.
    EXPECT_EQ(document.document.relationships.relationships.size(), relationships);
}

TEST(HyperlinkEdit, ALinkInAHeaderResolvesInTheHeadersRelationships)
{
    auto document = make_document("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
    add_header_footer(document, "rIdH", true, "<w:p><w:r><w:t>head</w:t></w:r></w:p>");
    Cursor caret = Cursor::start_of(Story::header(HeaderFooterRef::from_id("rIdH")));
    caret.char_i = 2;
    at_caret(document, edit::InsertHyperlink { "L", "https://example.com/" }, caret);
    // A relationship id holds within its own part, so the link's must be in the header's
    // relationships and not in those of the main document. The header had none before, hence
    // exactly one.
    auto const* root = docx::as_part_root(*document.header_footer("rIdH"));
    ASSERT_EQ(root->relationships.relationships.size(), 1u);
    EXPECT_EQ(root->relationships.relationships[0].target, "https://example.com/");
    EXPECT_EQ(elements_text(root->children), "heLad");
    expect_clean(document);
}

TEST(HeaderEdit, OnlyMissingPartsAreCreated)
{
    auto document = make_document("<w:p/>");
    at_caret(document, edit::EditHeader {}, body_at({ 0 }));
    // Three types, default, even and first, times a header and a footer: EditHeader makes the
    // footers too.
    EXPECT_EQ(document.document.relationships.parts.size(), 6u);
    auto const& section = docx::section_properties_at(document, 0);
    for (auto type : { docx::ST_HdrFtr::Default, docx::ST_HdrFtr::Even, docx::ST_HdrFtr::First }) {
        EXPECT_TRUE(section.header_id(type));
        EXPECT_TRUE(section.footer_id(type));
    }
    expect_clean(document);
    at_caret(document, edit::EditFooter {}, body_at({ 0 }));
    EXPECT_EQ(document.document.relationships.parts.size(), 6u) << "a second call creates nothing";
    // Each headerReference or footerReference is an empty element and so gives one match. The
    // section is const, so a clone goes into the element.
    EXPECT_EQ(occurrences(xml_of(docx::Element::make<docx::SectPr>(values::clone(section))), "Reference"), 6u);
}

TEST(HeaderEdit, ExistingHeaderKeepsItsText)
{
    auto document = make_document("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
    add_header_footer(document, "rIdH", true, "<w:p><w:r><w:t>kept</w:t></w:r></w:p>");
    at_caret(document, edit::EditHeader {}, body_at({ 0 }));
    EXPECT_EQ(*docx::section_properties_at(document, 0).header_id(docx::ST_HdrFtr::Default), "rIdH");
    EXPECT_EQ(elements_text(docx::as_part_root(*document.header_footer("rIdH"))->children), "kept");
    // Five new parts join the one that was there.
    EXPECT_EQ(document.document.relationships.parts.size(), 6u);
    expect_clean(document);

    Cursor in_header = Cursor::start_of(Story::header(HeaderFooterRef::from_id("rIdH")));
    at_caret(document, edit::EditHeader {}, in_header);
    EXPECT_EQ(document.document.relationships.parts.size(), 6u) << "nothing from outside the body";
}

TEST(SectionEdit, BreakCopiesTheSection)
{
    auto document = make_document("<w:p><w:r><w:t>abcd</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                                  "<w:pgMar w:top=\"1000\" w:right=\"1100\" w:bottom=\"1200\" w:left=\"1300\" w:header=\"700\" w:footer=\"700\" w:gutter=\"0\"/><w:cols w:num=\"2\"/></w:sectPr>");
    // The break falls after "ab", which ends the first section; "cd" opens the second, and the
    // caret moves to its start with section index 1.
    auto caret = at_caret(document, edit::InsertSectionBreak {}, body_at({ 0 }, 2));
    Cursor expected = body_at({ 1 });
    expected.section_i = 1;
    EXPECT_EQ(caret, expected);
    EXPECT_EQ(body_texts(document), "ab/cd");
    auto sections = docx::document_sections(document);
    ASSERT_EQ(sections.size(), 2u);
    // An earlier section keeps its sectPr in its last paragraph and the last one at the end of the
    // body, so index 0 is the section the break closed. Size, margins and columns must all have
    // come over.
    EXPECT_EQ(sections[0]->page_size().width, 12240u) << "Letter stays Letter";
    EXPECT_EQ(sections[0]->page_margins().left, 1300u);
    EXPECT_NE(xml_of(docx::Element::make<docx::SectPr>(values::clone(*sections[0]))).find("w:num=\"2\""), std::string::npos);
    expect_clean(document);

    // Only at the top of the body.
    auto tabled = make_document("<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
    std::string before = body_xml(tabled);
    EXPECT_EQ(at_caret(tabled, edit::InsertSectionBreak {}, body_at({ 0, 2, 0, 0 }, 1)), body_at({ 0, 2, 0, 0 }, 1));
    EXPECT_EQ(body_xml(tabled), before);
}

namespace {

// Three sections of different sizes and margins, one paragraph each.
constexpr std::string_view three_sections
    = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1000\" w:right=\"1000\" w:bottom=\"1000\" w:left=\"1000\" w:header=\"700\" w:footer=\"700\" w:gutter=\"0\"/></w:sectPr></w:pPr>"
      "<w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1200\" w:right=\"1200\" w:bottom=\"1200\" w:left=\"1200\" w:header=\"700\" w:footer=\"700\" w:gutter=\"0\"/><w:cols w:num=\"2\"/></w:sectPr></w:pPr>"
      "<w:r><w:t>two</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>three</w:t></w:r></w:p>"
      "<w:sectPr><w:pgMar w:top=\"1400\" w:right=\"1400\" w:bottom=\"1400\" w:left=\"1400\" w:header=\"700\" w:footer=\"700\" w:gutter=\"0\"/></w:sectPr>";

// What the page setup dialog changes on the second section: landscape, and the top margin.
SectionFormatPatch landscape_with_top(docx::Docx const& document, int32_t top)
{
    // Both copies start from the second section, so before and after differ in nothing but what is
    // set below, and the patch holds those changes alone. The section must have a pgSz and a
    // pgMar, as the results of last are used without a check; three_sections gives it both.
    docx::SectPr before = values::clone(docx::section_properties_at(document, 1));
    docx::SectPr after = values::clone(before);
    auto* size = after.last<docx::PgSz>();
    size->orient.set(docx::ST_PageOrientation::Landscape);
    size->w.set(docx::TwipsMeasure { 16838 });
    size->h.set(docx::TwipsMeasure { 11906 });
    after.last<docx::PgMar>()->top.set(docx::SignedTwipsMeasure { top });
    return SectionFormatPatch::changes(before, after);
}

}

// Whole document sets what changed in every section; this section only in the caret's; from
// the caret on, a break goes in at the caret (unless a section starts there) and the sections
// from there on change. What the dialog did not change stays each section's own.
TEST(SectionEdit, APageSetupReachesTheSectionsOfItsScope)
{
    struct Case {
        char const* label;
        SectionScope scope;
        Cursor caret;
        std::vector<bool> landscape;
        // The patch leaves the left margin alone, so 1000, 1200 and 1400 show which section is
        // which; 1200 twice means that the second was cut in two.
        std::vector<uint32_t> left;
    };
    // With the caret after one character of "two", FromCaret cuts the second section: "t" keeps
    // the old format, "wo" and the third section change, and there are four sections. At character
    // 0 a section starts there anyway, so no break goes in and three remain.
    Case const cases[] = {
        { "whole document", SectionScope::WholeDocument, body_at({ 1 }, 1), { true, true, true }, { 1000, 1200, 1400 } },
        { "this section", SectionScope::Target, body_at({ 1 }, 1), { false, true, false }, { 1000, 1200, 1400 } },
        { "from the middle of a paragraph", SectionScope::FromCaret, body_at({ 1 }, 1), { false, false, true, true }, { 1000, 1200, 1200, 1400 } },
        { "from a section's start", SectionScope::FromCaret, body_at({ 1 }, 0), { false, true, true }, { 1000, 1200, 1400 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto document = make_document(three_sections);
        Cursor caret = c.caret;
        // Block 1 is the paragraph of the second section, so the caret's section index has to say
        // 1 as well.
        caret.section_i = 1;
        auto change = edit::SetProperties { PropertyChange::section_patch(landscape_with_top(document, 720), c.scope) };
        at_caret(document, std::move(change), caret);
        auto sections = docx::document_sections(document);
        ASSERT_EQ(sections.size(), c.landscape.size());
        for (size_t n = 0; n < sections.size(); ++n) {
            EXPECT_EQ(sections[n]->page_size().landscape, c.landscape[n]) << n;
            EXPECT_EQ(sections[n]->page_margins().left, c.left[n]) << n;
            // Changed sections take the new size, even the third, which had no pgSz of its own.
            // The top margin comes from the patch, while the left one above is the section's.
            if (c.landscape[n]) {
                EXPECT_EQ(sections[n]->page_size().width, 16838u) << n;
                EXPECT_EQ(sections[n]->page_margins().top, 720) << n;
            }
        }
        // The columns of the second section are its own.
        auto const* second_columns = docx::last_child(sections[1]->children, docx::Kind::Cols);
        // In the four-section case this is the half before the break, which has the columns too.
        // The first section had none and must not get them from the patch.
        EXPECT_NE(second_columns, nullptr);
        EXPECT_EQ(docx::last_child(sections[0]->children, docx::Kind::Cols), nullptr);
        expect_clean(document);
    }
}
