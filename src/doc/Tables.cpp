/*
 * Turns a flat run of paragraphs, with their table marks, into nested table elements. A stack
 * holds one open level per nesting depth: paragraphs gather in the open cell, cell marks close
 * cells, row marks close rows, and a fall in depth closes a level and puts its result into the
 * cell that encloses it. Neighbouring rows that fit their edges are written as one table over a
 * shared column grid; the others fall back to plain blocks. Property elements are parsed from XML
 * strings, kept in caches for the length of one story and cloned into place.
 */
#include "doc/Tables.h"

#include "docx/core/PartReader.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/Sections.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace quarvel::doc {

namespace {

using Blocks = std::vector<docx::Element>;

// A row as its marks gave it: the blocks of each cell and the row's properties.
struct Row {
    std::vector<Blocks> cells;
    // Null for a row that only carries a row-end mark's own paragraph, which makes buildable
    // refuse it.
    std::shared_ptr<RowFormat const> format;
};

// The table open at one depth: its ended rows, the cells of its open row and the blocks of its
// open cell.
struct Level {
    std::vector<Row> rows;
    std::vector<Blocks> cells;
    // Paragraphs and nested tables since the last cell mark, in text order.
    Blocks blocks;
};

// A cell as written: its edges after horizontal merges, its properties and blocks.
struct Span {
    // In twips, wider than the int16_t edges they come from, since a difference can pass 32767:
    // -20000 to 20000 is 40000.
    int32_t left;
    int32_t right;
    // Points into the row's RowFormat, which the Row's shared pointer keeps alive while the table
    // is written.
    CellFormat const* format;
    Blocks blocks;
};

// Appends in order and leaves the source empty, not full of moved-from elements, so that it can be
// filled or tested again.
void move_into(Blocks& into, Blocks& from)
{
    for (docx::Element& block : from)
        into.push_back(std::move(block));
    from.clear();
}

// A group of border sides, written only when one of them is given.
void borders_xml(std::string& xml, char const* name, BorderFormat const* sides, size_t count)
{
    // In the order of BorderSide, which the sides passed in must follow; a count of 4 stops before
    // the two inside borders.
    static char const* const names[6] = { "top", "left", "bottom", "right", "insideH", "insideV" };
    std::string inner;
    for (size_t side = 0; side < count; ++side)
        border_xml(inner, names[side], sides[side]);
    if (inner.empty())
        return;
    xml += std::string("<w:") + name + ">" + inner + "</w:" + name + ">";
}

// Writes the sides marked present, a present margin of 0 included; with none present the group is
// left out.
void margins_xml(std::string& xml, char const* name, CellMargins const& margins)
{
    static char const* const names[4] = { "top", "left", "bottom", "right" };
    std::string inner;
    for (size_t side = 0; side < 4; ++side) {
        if (!margins.present[side])
            continue;
        inner += std::string("<w:") + names[side];
        number(inner, "w:w", margins.twips[side]);
        inner += " w:type=\"dxa\"/>";
    }
    if (!inner.empty())
        xml += std::string("<w:") + name + ">" + inner + "</w:" + name + ">";
}

// Called with the first row of a table, whose properties then stand for the whole table. The
// children are added in the order the WordprocessingML schema gives them: width, alignment,
// indent, borders, cell margins.
std::string table_properties_xml(RowFormat const& row)
{
    std::string xml = "<w:tblPr>";
    // Units 2 and 3 carry a value; with any other the width is written as automatic and row.width
    // is ignored.
    if (row.width_unit == 2 || row.width_unit == 3) {
        xml += "<w:tblW";
        number(xml, "w:w", row.width);
        xml += row.width_unit == 2 ? " w:type=\"pct\"/>" : " w:type=\"dxa\"/>";
    } else {
        xml += "<w:tblW w:w=\"0\" w:type=\"auto\"/>";
    }
    if (row.has_jc) {
        static char const* const words[3] = { "left", "center", "right" };
        // The value indexes three words, so jc has to be 0 to 2 whenever has_jc is set.
        xml += std::string("<w:jc w:val=\"") + words[row.jc] + "\"/>";
    }
    // The indent reaches the text of the first cell: its edge and its left margin.
    CellMargins margins = row.default_margins;
    // Half the gap between cells stands in for a left (1) or right (3) margin that was not given,
    // a negative gap counting as 0. With gap_half 108 and only a left margin of 50 set, left stays
    // 50 and right becomes 108.
    if (row.has_gap_half) {
        for (size_t side : { 1, 3 }) {
            if (!margins.present[side]) {
                margins.present[side] = true;
                margins.twips[side] = static_cast<uint16_t>(std::max<int16_t>(row.gap_half, 0));
            }
        }
    }
    // With a first edge of -108 and a left margin of 108 the sum is 0 and no indent is written.
    // This uses the margins as completed above, so it has to follow that step.
    int32_t indent = (row.edges.empty() ? 0 : row.edges.front()) + (margins.present[1] ? margins.twips[1] : 0);
    if (indent != 0) {
        xml += "<w:tblInd";
        number(xml, "w:w", indent);
        xml += " w:type=\"dxa\"/>";
    }
    borders_xml(xml, "tblBorders", row.table_borders, 6);
    margins_xml(xml, "tblCellMar", margins);
    xml += "</w:tblPr>";
    return xml;
}

// `before` and `after` count the grid columns that the row leaves free on its left and right, and
// the widths are those columns in twips. Gives an empty string when there is nothing to say, and
// the caller then adds no properties element.
std::string row_properties_xml(RowFormat const& row, size_t before, int32_t before_width, size_t after, int32_t after_width)
{
    std::string xml;
    if (before > 0) {
        xml += "<w:gridBefore";
        number(xml, "w:val", static_cast<int64_t>(before));
        xml += "/>";
    }
    if (after > 0) {
        xml += "<w:gridAfter";
        number(xml, "w:val", static_cast<int64_t>(after));
        xml += "/>";
    }
    if (before > 0) {
        xml += "<w:wBefore";
        number(xml, "w:w", before_width);
        xml += " w:type=\"dxa\"/>";
    }
    if (after > 0) {
        xml += "<w:wAfter";
        number(xml, "w:w", after_width);
        xml += " w:type=\"dxa\"/>";
    }
    if (row.height != 0) {
        xml += "<w:trHeight";
        // The sign only chooses the rule: -240 becomes exactly 240, and 240 at least 240. Widening
        // before the negation keeps -32768 in range.
        number(xml, "w:val", row.height < 0 ? -int32_t { row.height } : row.height);
        xml += row.height < 0 ? " w:hRule=\"exact\"/>" : " w:hRule=\"atLeast\"/>";
    }
    if (row.cant_split)
        xml += "<w:cantSplit/>";
    if (row.header)
        xml += "<w:tblHeader/>";
    return xml.empty() ? xml : "<w:trPr>" + xml + "</w:trPr>";
}

// A cell's properties but its width and grid span, which go first.
std::string cell_properties_xml(CellFormat const& cell)
{
    // Depends on nothing but the cell format, which lets the result be kept per format; width and
    // span differ between cells of equal format and are added to the clone.
    std::string xml = "<w:tcPr>";
    // A merge element without a value means "continues the cell above", so only the first cell
    // names its value.
    if (cell.vertical_merge == 3)
        xml += "<w:vMerge w:val=\"restart\"/>";
    else if (cell.vertical_merge == 1)
        xml += "<w:vMerge/>";
    borders_xml(xml, "tcBorders", cell.borders, 4);
    // The "clear" pattern shows no pattern colour, just the fill.
    if (cell.has_shading)
        xml += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + hex_color(cell.fill) + "\"/>";
    margins_xml(xml, "tcMar", cell.margins);
    if (cell.vertical_align == 1)
        xml += "<w:vAlign w:val=\"center\"/>";
    else if (cell.vertical_align == 2)
        xml += "<w:vAlign w:val=\"bottom\"/>";
    xml += "</w:tcPr>";
    return xml;
}

// Lets a CellFormat be a map key. It takes in the fields that the defaulted equality compares, so
// equal formats hash alike; a field added to CellFormat can be left out here at the cost of
// collisions, but nothing outside the equality may be mixed in.
struct CellFormatHash {
    size_t operator()(CellFormat const& cell) const
    {
        // The merges and alignment take two bits each at 0, 2 and 4, the shading flag bit 6 and
        // the colour the bits from 8.
        size_t hash = cell.horizontal_merge | cell.vertical_merge << 2 | cell.vertical_align << 4 | size_t { cell.has_shading } << 6 | size_t { cell.fill } << 8;
        for (BorderFormat const& border : cell.borders)
            FormatHash::mix(hash, uint64_t { border.present } | uint64_t { border.type } << 1 | uint64_t { border.width } << 9 | uint64_t { border.space } << 17 | uint64_t { border.color } << 25);
        for (size_t side = 0; side < 4; ++side)
            FormatHash::mix(hash, uint64_t { cell.margins.present[side] } | uint64_t { cell.margins.twips[side] } << 1);
        return hash;
    }
};

// Whether a row can be written as a row: cells, edges for each, none going back, and a
// width for each cell that is not merged into the one before it.
bool buildable(Row const& row)
{
    if (!row.format || row.cells.empty())
        return false;
    RowFormat const& format = *row.format;
    // Three cells need four edges: cell i runs from edge i to edge i + 1.
    if (format.edges.size() != row.cells.size() + 1)
        return false;
    for (size_t i = 0; i < row.cells.size(); ++i) {
        // Zero width passes only for a cell merged into the one before, since it adds nothing to
        // that cell's span. The first cell has none before it and needs a width of its own. So
        // each span that table() makes covers at least one grid column.
        int32_t width = int32_t { format.edges[i + 1] } - format.edges[i];
        if (width < 0 || (width == 0 && (format.cells[i].horizontal_merge != 2 || i == 0)))
            return false;
    }
    return true;
}

// False for no blocks and for blocks that end in a nested table.
bool ends_with_paragraph(Blocks const& blocks)
{
    return !blocks.empty() && blocks.back().is(docx::Kind::P);
}

// Builds one story. The member caches fill as tables are written, and what goes into the document
// is a clone, so a cached element is never moved away.
class TableBuilder {
public:
    DocStory build(std::vector<docx::P>&& paragraphs, std::vector<TableMark> const& marks)
    {
        DocStory out;
        std::vector<Level> open;
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            TableMark const none;
            // Marks are matched by position; a paragraph past the end of the marks gets a default
            // one.
            TableMark const& mark = i < marks.size() ? marks[i] : none;
            uint32_t depth = mark.depth;
            TableEnd end = mark.end;
            // Past the deepest nesting, cell and row marks end paragraphs of the deepest cell.
            if (depth > max_table_depth) {
                // A cell mark at depth 40 becomes an ordinary paragraph at depth 32, so that it
                // does not end the cell around it.
                depth = max_table_depth;
                end = TableEnd::None;
            }
            // The cases below use open.back(), so a cell or row mark needs at least one open level
            // even if its depth says 0.
            if (end != TableEnd::None)
                depth = std::max<uint32_t>(depth, 1);
            // After both loops the stack is exactly `depth` high. Going from depth 3 to 1 closes
            // level 3 into the open cell of level 2, then level 2 into that of level 1.
            while (open.size() > depth)
                close(open, out);
            while (open.size() < depth)
                open.emplace_back();
            docx::Element paragraph = docx::Element::make<docx::P>(std::move(paragraphs[i]));
            switch (end) {
            case TableEnd::None:
                (open.empty() ? out : open.back().blocks).push_back(std::move(paragraph));
                break;
            case TableEnd::Cell:
                // The paragraph that the cell mark ends is the last one of its cell, so it goes in
                // before the cell is closed.
                open.back().blocks.push_back(std::move(paragraph));
                open.back().cells.push_back(std::move(open.back().blocks));
                open.back().blocks.clear();
                break;
            case TableEnd::Row:
                end_row(open.back(), std::move(paragraph), mark.row);
                break;
            }
        }
        // Tables still open at the end of the story close from the deepest outwards.
        while (!open.empty())
            close(open, out);
        return out;
    }

private:
    static void end_row(Level& level, docx::Element row_end, std::shared_ptr<RowFormat const> format)
    {
        // Blocks after the last cell mark make one more cell.
        if (!level.blocks.empty()) {
            level.cells.push_back(std::move(level.blocks));
            level.blocks.clear();
        }
        auto& mark = *row_end.as<docx::P>();
        bool has_section = docx::ends_section(row_end);
        // What the row-end mark's paragraph holds goes to the last cell's last paragraph; with
        // no cell, or a section break, it stays a paragraph of its own after the row.
        if (!mark.children.empty() && !has_section && !level.cells.empty() && ends_with_paragraph(level.cells.back())) {
            auto& last = *level.cells.back().back().as<docx::P>();
            for (docx::Element& child : mark.children)
                last.children.push_back(std::move(child));
            // The moved-from children would otherwise still count as content in the test below and
            // add a stray paragraph.
            mark.children.clear();
        }
        level.rows.push_back(Row { std::move(level.cells), std::move(format) });
        level.cells.clear();
        if (!mark.children.empty() || has_section) {
            // A row without a format is not buildable, so emit_rows ends the table here and puts
            // the paragraph between it and any rows that follow.
            Row plain;
            plain.cells.emplace_back();
            plain.cells.back().push_back(std::move(row_end));
            level.rows.push_back(std::move(plain));
        }
    }

    void close(std::vector<Level>& open, DocStory& out)
    {
        // The level is taken off the stack first, because the result goes to the level that is
        // then on top, or to the story when none is left.
        Level level = std::move(open.back());
        open.pop_back();
        Blocks& into = open.empty() ? out : open.back().blocks;
        emit_rows(level.rows, into);
        // A row left open when its table ends: its cells as they are.
        for (Blocks& cell : level.cells)
            move_into(into, cell);
        // Rows, then closed cells, then loose blocks: the order in which the text had them.
        move_into(into, level.blocks);
    }

    void emit_rows(std::vector<Row>& rows, Blocks& into)
    {
        size_t start = 0;
        // Runs one step past the last row so that a final group is written too. For two good rows,
        // a bad one and a good one, this gives a table of two rows, the bad row's blocks and a
        // table of one row.
        for (size_t i = 0; i <= rows.size(); ++i) {
            if (i < rows.size() && buildable(rows[i]))
                continue;
            if (i > start)
                into.push_back(table(std::span(rows).subspan(start, i - start)));
            if (i < rows.size()) {
                for (Blocks& cell : rows[i].cells)
                    move_into(into, cell);
            }
            start = i + 1;
        }
    }

    // Takes one or more rows that passed buildable. It first joins merged cells into spans, then
    // makes the grid from the edges of all rows, and only then writes rows, as a cell's column
    // count depends on the complete grid.
    docx::Element table(std::span<Row> rows)
    {
        std::vector<std::vector<Span>> spans(rows.size());
        std::vector<int32_t> grid;
        for (size_t r = 0; r < rows.size(); ++r) {
            RowFormat const& format = *rows[r].format;
            for (size_t i = 0; i < rows[r].cells.size(); ++i) {
                int32_t left = format.edges[i];
                int32_t right = format.edges[i + 1];
                // A merged cell at the start of a row has no span to join and begins one.
                if (format.cells[i].horizontal_merge == 2 && !spans[r].empty()) {
                    // A merged cell's text joins the first cell's; its one empty paragraph goes.
                    spans[r].back().right = right;
                    Blocks& merged = rows[r].cells[i];
                    bool empty = merged.size() == 1 && merged.front().is(docx::Kind::P) && merged.front().as<docx::P>()->children.empty();
                    if (!empty)
                        move_into(spans[r].back().blocks, merged);
                } else {
                    spans[r].push_back(Span { left, right, &format.cells[i], std::move(rows[r].cells[i]) });
                }
            }
            // Taken after the merges, so an edge inside a merged cell makes no column unless
            // another row uses it.
            for (Span const& span : spans[r]) {
                grid.push_back(span.left);
                grid.push_back(span.right);
            }
        }
        std::sort(grid.begin(), grid.end());
        // Rows with edges 0, 1000, 3000 and 0, 2000, 3000 give the grid 0, 1000, 2000, 3000 and
        // three columns of 1000; the first row's second cell then spans 3 - 1 = 2 columns.
        grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
        // Each span edge was put into the grid, so the search finds the edge itself and its index
        // is the column that starts there.
        auto column = [&](int32_t edge) { return static_cast<size_t>(std::lower_bound(grid.begin(), grid.end(), edge) - grid.begin()); };
        std::vector<uint32_t> widths;
        for (size_t i = 0; i + 1 < grid.size(); ++i)
            widths.push_back(static_cast<uint32_t>(grid[i + 1] - grid[i]));

        docx::Tbl table;
        table.children.push_back(cached(table_properties_xml(*rows[0].format)).clone());
        table.children.push_back(docx::Element::make<docx::TblGrid>(docx::TblGrid::make(widths)));
        for (size_t r = 0; r < rows.size(); ++r) {
            docx::Tr row = docx::Tr::make();
            size_t before = column(spans[r].front().left);
            // The last grid index is the right end of the table: in a grid of four edges, a row
            // that ends at index 2 leaves one column free.
            size_t after = grid.size() - 1 - column(spans[r].back().right);
            std::string properties = row_properties_xml(*rows[r].format, before, spans[r].front().left - grid.front(), after, grid.back() - spans[r].back().right);
            if (!properties.empty())
                row.children.push_back(cached(properties).clone());
            for (Span& span : spans[r]) {
                docx::Tc cell = docx::Tc::make();
                cell.children.push_back(cell_properties(span, column(span.right) - column(span.left)));
                // A cell ends with a paragraph.
                if (!ends_with_paragraph(span.blocks))
                    span.blocks.push_back(docx::Element::make<docx::P>());
                for (docx::Element& block : span.blocks)
                    cell.children.push_back(std::move(block));
                row.children.push_back(docx::Element::make<docx::Tc>(std::move(cell)));
            }
            table.children.push_back(docx::Element::make<docx::Tr>(std::move(row)));
        }
        return docx::Element::make<docx::Tbl>(std::move(table));
    }

    // Made from the properties of the same cell format, copied; the width and span added.
    docx::Element cell_properties(Span const& span, size_t columns)
    {
        auto found = m_cells.find(*span.format);
        if (found == m_cells.end())
            found = m_cells.emplace(*span.format, docx::parse_fixed_element(cell_properties_xml(*span.format))).first;
        // The width and span go into the clone; the cached element must stay without them for the
        // next cell of this format.
        docx::Element properties = found->second.clone();
        auto& children = *properties.children_mut();
        // Both are inserted at the front, the span first, so that the width ends up before it, as
        // the schema orders them.
        if (columns > 1)
            children.insert(children.begin(), numbered(m_spans, "<w:gridSpan w:val=\"", static_cast<int64_t>(columns), "\"/>").clone());
        children.insert(children.begin(), numbered(m_widths, "<w:tcW w:w=\"", span.right - span.left, "\" w:type=\"dxa\"/>").clone());
        return properties;
    }

    // The key is the value alone, so one map must serve one kind of element; this is why widths
    // and spans have a map each.
    static docx::Element const& numbered(std::unordered_map<int64_t, docx::Element>& made, char const* before, int64_t value, char const* after)
    {
        auto found = made.find(value);
        if (found == made.end())
            found = made.emplace(value, docx::parse_fixed_element(before + std::to_string(value) + after)).first;
        return found->second;
    }

    // Keyed by the whole XML string, so table and row properties can share the map. The reference
    // stays valid as the map grows, since unordered_map does not move its elements.
    docx::Element const& cached(std::string const& xml)
    {
        auto found = m_cache.find(xml);
        if (found == m_cache.end())
            found = m_cache.emplace(xml, docx::parse_fixed_element(xml)).first;
        return found->second;
    }

    std::unordered_map<std::string, docx::Element> m_cache;
    // Cell properties without width and span.
    std::unordered_map<CellFormat, docx::Element, CellFormatHash> m_cells;
    std::unordered_map<int64_t, docx::Element> m_widths;
    std::unordered_map<int64_t, docx::Element> m_spans;
};

}

// Consumes the story's paragraphs; the builder and its caches last for this call only.
DocStory build_tables(FlatStory&& story)
{
    return TableBuilder().build(std::move(story.paragraphs), story.marks);
}

}
