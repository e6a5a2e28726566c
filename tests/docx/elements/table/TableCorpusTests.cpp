// Word-made tables from the corpus: read with the typed records, written back equal to the
// original up to canonical form, and holding what Word put in them.

#include "TableTestSupport.h"

#include "docx/core/Descendants.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"
#include "docx/elements/table/TrPr.h"
#include "docx/parts/Archive.h"
#include "docx/parts/CanonicalXml.h"
#include "docx/parts/Document.h"
#include "support/TestSupport.h"

#include <memory>
#include <set>

using namespace quarvel;
using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// The root stays empty when the archive or its document part cannot be read, so each test asserts
// on it before going further. Members are destroyed in reverse order, which means the tree goes
// before the context and the text it was read with.
struct OpenedPart {
    std::string xml;
    ReadContext context;
    std::optional<Element> root;
};

// Failures are recorded with the corpus path, and the part comes back without a root. ASSERT
// macros cannot be used here because they need a function that returns void, hence ADD_FAILURE
// followed by an early return.
OpenedPart open_document_part(std::string const& corpus_path)
{
    OpenedPart part;
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file(corpus_path)));
    EXPECT_FALSE(bytes->empty()) << corpus_path;
    auto archive = Archive::open(bytes);
    if (archive.is_error()) {
        ADD_FAILURE() << corpus_path << ": " << archive.error().chain();
        return part;
    }
    auto xml = archive->read("word/document.xml");
    if (xml.is_error()) {
        ADD_FAILURE() << corpus_path << ": " << xml.error().chain();
        return part;
    }
    part.xml = xml.release_value();
    // The text is moved into the part first and read from there, with the part's own context, so a
    // test can later compare against the same text and look at the diagnostics of this reading.
    part.root = read_part_element(part.xml, part.context);
    return part;
}

// The blocks of the document's body.
std::span<Element const> body_of(Element const& root)
{
    auto const* document = root.as<Document>();
    EXPECT_NE(document, nullptr);
    // A root of another kind gives an empty span, so a walk over it finds nothing and the callers'
    // counts fail instead of a null document being followed.
    return document ? std::span<Element const>(document->body.children) : std::span<Element const>();
}

// Every element of the body of `Record`'s kind, in document order.
template<typename Record>
std::vector<Record const*> all_of(Element const& root)
{
    std::vector<Record const*> found;
    Descendants walk(body_of(root));
    while (auto step = walk.next()) {
        // Only Visit steps may add a record; the walk also yields steps of other types, and those
        // must not count an element again.
        if (step->type != WalkStep::Type::Visit)
            continue;
        if (auto const* record = step->element->as<Record>())
            found.push_back(record);
    }
    return found;
}

// Plain numbers in column order, so that a whole grid can be compared with one list. A column
// whose width does not read appears as 0 and still takes its place.
std::vector<uint32_t> widths(TblGrid const& grid)
{
    std::vector<uint32_t> result;
    for (auto const* column : grid.columns())
        result.push_back(column->width());
    return result;
}

// Direct children only: cells of a table nested inside one of these cells are left out, whereas
// all_of<Tc> finds those too.
std::vector<Tc const*> cells(Tr const& row)
{
    return children_of<Tc>(row.children);
}

// Children of other kinds are passed over, so index 0 is the first row whatever properties or grid
// stand before it.
std::vector<Tr const*> rows(Tbl const& table)
{
    return children_of<Tr>(table.children);
}

// Names that the table records read; none of them may be left to a generic record.
bool is_table_name(std::string_view name)
{
    // Built on the first call and kept. The views point at string literals, which last as long as
    // the program. A name that is not listed, such as w:tblLayout or w:cnfStyle, may still be held
    // by a generic record without failing the test.
    static std::set<std::string_view> const names = {
        "w:tbl", "w:tr", "w:tc", "w:tblPr", "w:trPr", "w:tcPr", "w:tblPrEx", "w:tblGrid", "w:gridCol", "w:tblGridChange", "w:gridSpan",
        "w:tblW", "w:tblInd", "w:tcW", "w:tblBorders", "w:tcBorders", "w:tblCellMar", "w:tcMar", "w:insideH", "w:insideV", "w:trHeight",
        "w:vAlign", "w:tblStyle",
    };
    return names.contains(name);
}

// Every table of a canonical part (nested ones within theirs), with the content of its
// paragraphs dropped.
std::vector<CanonicalNode*> table_trees(CanonicalNode& root)
{
    // The result points into the tree under root, which must outlive it, and the walk changes that
    // tree as it goes.
    std::vector<CanonicalNode*> tables;
    std::vector<CanonicalNode*> pending { &root };
    while (!pending.empty()) {
        CanonicalNode* node = pending.back();
        pending.pop_back();
        if (node->name == "w:p") {
            // The emptied paragraph stays as a node, so one that is lost or added still shows as a
            // difference. A table inside a paragraph goes with the content and is not returned.
            // Nothing destroyed here is still pending, since children are pushed only further
            // down.
            node->content.clear();
            node->attributes.clear();
            continue;
        }
        // The walk goes on into the table's own content, so a nested table is listed by itself and
        // is also compared as part of the one around it.
        if (node->name == "w:tbl")
            tables.push_back(node);
        // The last node pushed is taken first, so tables come out in reverse among siblings: a
        // body holding A then B gives B, A. Both trees of a comparison are walked the same way, so
        // equal indexes still pair the same tables.
        for (auto& content : node->content) {
            if (content.element)
                pending.push_back(content.element.get());
        }
    }
    return tables;
}

}

// The parameter is a corpus path. Instances run under the Corpus prefix, so the plain TEST cases
// below that share this name form a suite of their own and do not use the fixture.
class WordTables : public ::testing::TestWithParam<char const*> { };

TEST_P(WordTables, RoundTripExactlyWithEveryTableKindTyped)
{
    auto part = open_document_part(GetParam());
    ASSERT_TRUE(part.root);
    EXPECT_TRUE(part.context.diagnostics.empty());

    size_t tables = 0;
    Descendants walk(body_of(*part.root));
    while (auto step = walk.next()) {
        if (step->type != WalkStep::Type::Visit)
            continue;
        auto const& element = *step->element;
        // The bool adds 1 for a table and 0 for anything else. Nested tables count too, which the
        // comparison of counts below relies on.
        tables += element.is(Kind::Tbl);
        if (element.is(Kind::GenericElement)) {
            EXPECT_FALSE(is_table_name(element.generic()->name)) << element.generic()->name;
        }
    }
    // A document without tables would leave the comparison loop with nothing to do and let the
    // test pass.
    EXPECT_GT(tables, 0u);

    // The tables as written equal the tables read; the paragraphs in their cells are left to
    // the paragraph records.
    auto original = canonicalize(part.xml);
    // Both sides go through the same canonical form, so a difference in spelling alone, such as a
    // space before the end of an empty tag, does not count.
    auto written = canonicalize(write_element_to_string(*part.root));
    ASSERT_TRUE(original);
    ASSERT_TRUE(written);
    auto original_tables = table_trees(*original);
    auto written_tables = table_trees(*written);
    // The first count catches a table that was read as something other than a typed one, the
    // second a table lost or gained in writing. Both must hold before the loop indexes the two
    // lists together.
    ASSERT_EQ(original_tables.size(), tables);
    ASSERT_EQ(written_tables.size(), tables);
    for (size_t i = 0; i < tables; ++i)
        EXPECT_EQ(first_difference(*original_tables[i], *written_tables[i]), "") << "table " << i;
}

INSTANTIATE_TEST_SUITE_P(Corpus, WordTables,
    ::testing::Values("docx/pandoc/tables.docx", "docx/pandoc/table_header_rowspan.docx", "docx/pandoc/table_variable_width.docx",
        "docx/poi/bug65649.docx"),
    [](auto const& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // paths hold slashes and dots.
        return quarvel::test::as_test_name(info.param);
    });

TEST(WordTables, SimpleTablesWithAStyle)
{
    auto part = open_document_part("docx/pandoc/tables.docx");
    ASSERT_TRUE(part.root);
    auto tables = all_of<Tbl>(*part.root);
    ASSERT_EQ(tables.size(), 3u);
    auto const& first = *tables[0];
    EXPECT_EQ(first.tbl_pr()->tbl_style()->val.text(), "LightShading");
    EXPECT_EQ(first.tbl_pr()->tbl_w()->unit(), ST_TblWidth::Auto);
    EXPECT_EQ(widths(*first.tbl_grid()), (std::vector<uint32_t> { 2214, 2214, 2214, 2214 }));
    auto first_rows = rows(first);
    ASSERT_FALSE(first_rows.empty());
    ASSERT_EQ(cells(*first_rows[0]).size(), 4u);
    for (auto const* cell : cells(*first_rows[0])) {
        // Each cell of the first row states the width of its grid column, 2214, here with a unit
        // of its own.
        EXPECT_EQ(cell->tc_pr()->tc_w()->width(), 2214.0f);
        EXPECT_EQ(cell->tc_pr()->tc_w()->unit(), ST_TblWidth::Dxa);
    }
    EXPECT_NE(last_named(first_rows[0]->tr_pr()->children, "w:cnfStyle"), nullptr);
}

TEST(WordTables, HeaderRowsSpanningWithMergedAndShadedCells)
{
    auto part = open_document_part("docx/pandoc/table_header_rowspan.docx");
    ASSERT_TRUE(part.root);
    auto tables = all_of<Tbl>(*part.root);
    ASSERT_EQ(tables.size(), 1u);
    auto const& table = *tables[0];
    EXPECT_EQ(table.tbl_pr()->tbl_w()->width(), 10260.0f);
    EXPECT_EQ(table.tbl_pr()->tbl_ind()->width(), -365.0f);
    // The eight columns add up to 10260, the table width checked above.
    EXPECT_EQ(widths(*table.tbl_grid()), (std::vector<uint32_t> { 3150, 1400, 1027, 996, 792, 727, 728, 1440 }));
    auto table_rows = rows(table);
    ASSERT_GE(table_rows.size(), 2u);
    EXPECT_EQ(table_rows[0]->tr_pr()->tr_height()->height(), 728u);
    // A height given without a rule is reported as having none, not as some default rule.
    EXPECT_EQ(table_rows[0]->tr_pr()->tr_height()->rule(), std::nullopt);

    auto first_cells = cells(*table_rows[0]);
    ASSERT_FALSE(first_cells.empty());
    EXPECT_EQ(first_cells[0]->tc_pr()->v_merge(), CellMerge::Restart);
    EXPECT_NE(last_named(first_cells[0]->tc_pr()->children, "w:shd"), nullptr);

    // Every merge run that starts in the first row continues in the second.
    size_t continued = 0;
    // A cell may have no properties, so the pointer is tested before the merge is asked for; such
    // a cell adds 0.
    for (auto const* cell : cells(*table_rows[1]))
        continued += cell->tc_pr() && cell->tc_pr()->v_merge() == CellMerge::Continue;
    EXPECT_GT(continued, 0u);

    size_t spans = 0;
    // Only a span of two or more columns counts. A missing or unreadable value is taken as 0, and
    // a stated span of 1 is left out as well.
    for (auto const* cell : all_of<Tc>(*part.root))
        spans += cell->tc_pr() && cell->tc_pr()->grid_span() && cell->tc_pr()->grid_span()->val.value_or(0) > 1;
    EXPECT_EQ(spans, 1u);
}

TEST(WordTables, VariableWidthsBordersAndMargins)
{
    auto part = open_document_part("docx/pandoc/table_variable_width.docx");
    ASSERT_TRUE(part.root);
    auto tables = all_of<Tbl>(*part.root);
    ASSERT_EQ(tables.size(), 1u);
    auto const& table = *tables[0];
    auto const& properties = *table.tbl_pr();
    EXPECT_EQ(properties.tbl_w()->width(), 9355.0f);
    EXPECT_EQ(properties.tbl_ind()->width(), 117.0f);
    auto const* borders = properties.tbl_borders();
    ASSERT_NE(borders, nullptr);
    for (Kind side : { Kind::TblBordersTop, Kind::TblBordersLeft, Kind::TblBordersBottom, Kind::InsideH }) {
        ASSERT_NE(borders->side(side), nullptr);
        EXPECT_EQ(borders->side(side)->line(), ST_Border::Single);
        EXPECT_EQ(borders->side(side)->width(), 8u);
        EXPECT_EQ(borders->side(side)->space.value(), 0u);
        EXPECT_EQ(borders->side(side)->line_color().text(), "000001");
    }
    // A side that the document leaves out is null, which keeps it apart from a side that is
    // present with some border of its own.
    EXPECT_EQ(borders->side(Kind::TblBordersRight), nullptr);
    EXPECT_EQ(borders->side(Kind::InsideV), nullptr);
    for (Kind side : { Kind::TblCellMarTop, Kind::TblCellMarLeft, Kind::TblCellMarBottom, Kind::TblCellMarRight })
        EXPECT_EQ(properties.tbl_cell_mar()->side(side)->width(), 0.0f);
    // The six columns, even the one of width 1, add up to the table width of 9355.
    EXPECT_EQ(widths(*table.tbl_grid()), (std::vector<uint32_t> { 188, 186, 2077, 4454, 1, 2449 }));

    // The pointer is copied out of a temporary vector, but the row itself lives in the part. With
    // no rows, at() throws and the test fails instead of reading past the end.
    auto first_row = rows(table).at(0);
    EXPECT_EQ(first_row->tr_pr()->tr_height()->height(), 520u);
    EXPECT_EQ(first_row->tr_pr()->tr_height()->rule(), ST_LineSpacingRule::AtLeast);
    auto const* first_cell = cells(*first_row).at(0)->tc_pr();
    EXPECT_EQ(first_cell->tc_w()->width(), 188.0f);
    // Cell borders and cell margins use the same side kinds as those of the table, so the names
    // with Tbl are right for a cell as well.
    EXPECT_EQ(first_cell->tc_borders()->side(Kind::TblBordersLeft)->width(), 8u);
    EXPECT_EQ(first_cell->tc_mar()->side(Kind::TblCellMarLeft)->width(), 0.0f);
    EXPECT_EQ(first_cell->tc_mar()->side(Kind::TblCellMarRight), nullptr);

    size_t spans = 0;
    // Here a span counts by being present, whatever its value.
    for (auto const* cell : all_of<Tc>(*part.root))
        spans += cell->tc_pr() && cell->tc_pr()->grid_span() != nullptr;
    EXPECT_EQ(spans, 5u);
}

TEST(WordTables, LargeContractWithBorderedMergedCells)
{
    auto part = open_document_part("docx/poi/bug65649.docx");
    ASSERT_TRUE(part.root);
    auto tables = all_of<Tbl>(*part.root);
    EXPECT_EQ(tables.size(), 21u);
    auto const& first = *tables[0];
    EXPECT_EQ(first.tbl_pr()->tbl_borders()->side(Kind::InsideV)->width(), 4u);
    EXPECT_NE(last_named(first.tbl_pr()->children, "w:tblLayout"), nullptr);
    auto first_row = rows(first).at(0);
    EXPECT_NE(last_named(first_row->tr_pr()->children, "w:cantSplit"), nullptr);
    auto row_cells = cells(*first_row);
    ASSERT_EQ(row_cells.size(), 2u);
    auto const& spanning = *row_cells[1]->tc_pr();
    EXPECT_EQ(spanning.tc_w()->width(), 6487.0f);
    EXPECT_EQ(spanning.grid_span()->val.value_or(0), 2);
    EXPECT_EQ(spanning.v_align()->val.value(), ST_VerticalJc::Center);
    for (Kind side : { Kind::TblBordersTop, Kind::TblBordersLeft, Kind::TblBordersBottom, Kind::TblBordersRight })
        EXPECT_EQ(spanning.tc_borders()->side(side)->line(), ST_Border::Single);

    // Every table, row and cell has an id of its own.
    std::set<BlockId> ids;
    size_t blocks = 0;
    for (auto const* table : tables) {
        ids.insert(table->block_id);
        ++blocks;
    }
    for (auto const* row : all_of<Tr>(*part.root)) {
        ids.insert(row->block_id);
        ++blocks;
    }
    for (auto const* cell : all_of<Tc>(*part.root)) {
        ids.insert(cell->block_id);
        ++blocks;
    }
    EXPECT_EQ(ids.size(), blocks);
    // With nothing found, the equality above would hold as 0 and 0; this lower bound shows that
    // the walks reached the bulk of the document.
    EXPECT_GT(blocks, 6577u);
}
