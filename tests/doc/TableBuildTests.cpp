// Tables of .doc files built from their marks, through the whole reader (and the converter
// and a save where it says so): rows, cells, nesting, merges, borders and shading, and what
// broken marks come to.

#include "DocBuilder.h"
#include "doc/DocReader.h"
#include "doc/DocToDocx.h"
#include "doc/ModelDump.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Archive.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

Bytes le32_bytes(uint32_t value)
{
    Bytes out;
    append32(out, value);
    return out;
}

Bytes join(std::vector<Bytes> const& parts)
{
    Bytes out;
    for (auto const& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A paragraph in a cell at `depth`; `inner_cell` when its mark ends a nested table's cell.
Bytes in_cell(uint32_t depth = 1, bool inner_cell = false)
{
    Bytes out = sprms({ { 0x2416, { 1 } }, { 0x6649, le32_bytes(depth) } });
    if (inner_cell)
        out = join({ out, sprms({ { 0x244B, { 1 } } }) });
    return out;
}

// The row definition: the cell edges and each cell's flags (merges), borders not given.
Bytes define_row(std::vector<int16_t> const& edges, std::vector<uint16_t> flags = {})
{
    size_t cells = edges.size() - 1;
    flags.resize(cells, 0);
    Bytes body;
    body.push_back(static_cast<uint8_t>(cells));
    for (int16_t edge : edges)
        append16(body, static_cast<uint16_t>(edge));
    for (size_t i = 0; i < cells; ++i) {
        append16(body, flags[i]);
        append16(body, 0);
        for (int side = 0; side < 4; ++side)
            append32(body, 0xFFFFFFFF);
    }
    Bytes operand;
    append16(operand, static_cast<uint16_t>(body.size() + 1));
    operand.insert(operand.end(), body.begin(), body.end());
    return sprms({ { 0xD608, operand } });
}

// A row-end mark at `depth` (a cell mark at depth 1, a paragraph mark deeper) with its row.
Bytes row_end(std::vector<int16_t> const& edges, uint32_t depth = 1, Bytes more = {})
{
    Bytes flags = depth == 1 ? sprms({ { 0x2416, { 1 } }, { 0x2417, { 1 } } }) : sprms({ { 0x2416, { 1 } }, { 0x244B, { 1 } }, { 0x244C, { 1 } } });
    return join({ flags, sprms({ { 0x6649, le32_bytes(depth) } }), define_row(edges), more });
}

std::span<docx::Element const> children_of(docx::Element const& element)
{
    return element.children().value_or(std::span<docx::Element const> {});
}

std::string paragraph_text(docx::P const& paragraph)
{
    std::string text;
    for (auto const& child : paragraph.children) {
        if (auto const* run = child.as<docx::R>()) {
            for (auto const& inner : run->children) {
                if (auto const* t = inner.as<docx::T>())
                    text += t->text.str();
            }
        }
    }
    return text;
}

// The outline of blocks: a paragraph as its text, a table as {[cell|cell][...]}, the blocks of
// a cell joined by "/", top-level blocks by " ; ".
std::string outline(std::span<docx::Element const> blocks, char const* separator)
{
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += separator;
        if (auto const* paragraph = blocks[i].as<docx::P>()) {
            out += paragraph_text(*paragraph);
            continue;
        }
        out += '{';
        for (auto const& row : children_of(blocks[i])) {
            if (!row.is(docx::Kind::Tr))
                continue;
            out += '[';
            bool first = true;
            for (auto const& cell : children_of(row)) {
                if (!cell.is(docx::Kind::Tc))
                    continue;
                if (!first)
                    out += '|';
                first = false;
                docx::ElementList content;
                for (auto const& block : children_of(cell)) {
                    if (!block.is(docx::Kind::TcPr))
                        content.push_back(block.clone());
                }
                out += outline(content, "/");
            }
            out += ']';
        }
        out += '}';
    }
    return out;
}

std::string outline_of(DocBuilder const& doc)
{
    auto model = doc_read(doc.build());
    if (model.is_error())
        return "error: " + model.error().message();
    return outline(std::span<docx::Element const>(model->body.data(), model->body.size()), " ; ");
}

}

TEST(DocTables, RowsCellsAndNestingFromTheMarks)
{
    struct Case {
        char const* name;
        std::u16string text;
        std::vector<DocBuilder::Papx> papx;
        char const* outline;
    };
    std::vector<int16_t> const two { 0, 1000, 3000 };
    std::vector<int16_t> const one { 0, 4000 };
    Case const cases[] = {
        { "two rows of two cells", u"a\x07" u"b\x07\x07" u"c\x07" u"d\x07\x07" u"after\r",
            { { 0, 4, 0, in_cell() }, { 4, 5, 0, row_end(two) }, { 5, 9, 0, in_cell() }, { 9, 10, 0, row_end(two) }, { 10, 16, 0, {} } }, "{[a|b][c|d]} ; after" },
        { "a cell of two paragraphs, the last empty", u"a\r\x07" u"b\x07\x07" u"x\r",
            { { 0, 5, 0, in_cell() }, { 5, 6, 0, row_end(two) }, { 6, 8, 0, {} } }, "{[a/|b]} ; x" },
        { "a table nested in a cell", u"p\r" u"i1\r" u"i2\r" u"\r" u"end\x07\x07" u"x\r",
            { { 0, 2, 0, in_cell() }, { 2, 8, 0, in_cell(2, true) }, { 8, 9, 0, row_end(two, 2) }, { 9, 13, 0, in_cell() }, { 13, 14, 0, row_end(one) }, { 14, 16, 0, {} } },
            "{[p/{[i1|i2]}/end]} ; x" },
        { "two tables one after the other", u"a\x07\x07" u"x\r" u"b\x07\x07" u"y\r",
            { { 0, 2, 0, in_cell() }, { 2, 3, 0, row_end(one) }, { 3, 5, 0, {} }, { 5, 7, 0, in_cell() }, { 7, 8, 0, row_end(one) }, { 8, 10, 0, {} } }, "{[a]} ; x ; {[b]} ; y" },
        // Broken marks: the text stays, in order, as paragraphs.
        { "a row end without cells", u"\x07" u"x\r", { { 0, 1, 0, row_end(one) }, { 1, 3, 0, {} } }, "x" },
        { "more cells than the row defines", u"a\x07" u"b\x07\x07" u"x\r", { { 0, 4, 0, in_cell() }, { 4, 5, 0, row_end(one) }, { 5, 7, 0, {} } }, "a ; b ; x" },
        { "fewer cells than the row defines", u"a\x07\x07" u"x\r", { { 0, 2, 0, in_cell() }, { 2, 3, 0, row_end(two) }, { 3, 5, 0, {} } }, "a ; x" },
        { "edges that go back", u"a\x07" u"b\x07\x07" u"x\r", { { 0, 4, 0, in_cell() }, { 4, 5, 0, row_end({ 0, 2000, 1000 }) }, { 5, 7, 0, {} } }, "a ; b ; x" },
        { "a row without a definition", u"a\x07\x07" u"x\r", { { 0, 2, 0, in_cell() }, { 2, 3, 0, sprms({ { 0x2416, { 1 } }, { 0x2417, { 1 } } }) }, { 3, 5, 0, {} } }, "a ; x" },
        { "cells whose row never ends", u"a\x07" u"b\x07" u"x\r", { { 0, 4, 0, in_cell() }, { 4, 6, 0, {} } }, "a ; b ; x" },
        { "a good row, a broken one, a good one", u"a\x07\x07" u"b\x07" u"c\x07\x07" u"d\x07\x07" u"x\r",
            { { 0, 2, 0, in_cell() }, { 2, 3, 0, row_end(one) }, { 3, 7, 0, in_cell() }, { 7, 8, 0, row_end(one) }, { 8, 10, 0, in_cell() }, { 10, 11, 0, row_end(one) }, { 11, 13, 0, {} } },
            "{[a]} ; b ; c ; {[d]} ; x" },
        { "text on the row-end mark goes to the last cell", u"a\x07" u"zz\x07" u"x\r", { { 0, 2, 0, in_cell() }, { 2, 5, 0, row_end(one) }, { 5, 7, 0, {} } }, "{[azz]} ; x" },
        { "nesting past the limit stays in the deepest cell", u"deep\r" u"\r" u"end\x07\x07" u"x\r",
            { { 0, 5, 0, in_cell(40, true) }, { 5, 6, 0, row_end(one, 40) }, { 6, 10, 0, in_cell() }, { 10, 11, 0, row_end(one) }, { 11, 13, 0, {} } },
            "{[deep//end]} ; x" },
        { "a nested table left open", u"i\r" u"end\x07\x07" u"x\r", { { 0, 2, 0, in_cell(2, true) }, { 2, 6, 0, in_cell() }, { 6, 7, 0, row_end(one) }, { 7, 9, 0, {} } }, "{[i/end]} ; x" },
    };
    for (auto const& c : cases) {
        DocBuilder doc;
        doc.text = c.text;
        doc.papx = c.papx;
        EXPECT_EQ(outline_of(doc), c.outline) << c.name;
    }
}

namespace {

// The saved document part of a converted .doc.
std::string saved_document(DocBuilder const& doc)
{
    auto package = open_doc(doc.build());
    if (package.is_error())
        return "error: " + package.error().message();
    auto bytes = package->save_to_bytes(docx::Docx::SaveMode::SaveAs);
    if (bytes.is_error())
        return "error: " + bytes.error().message();
    auto archive = docx::Archive::open(std::make_shared<std::string const>(*bytes));
    if (archive.is_error())
        return "error: " + archive.error().message();
    auto part = archive->read("word/document.xml");
    return part.is_error() ? "missing" : *part;
}

size_t count(std::string const& text, std::string const& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

}

TEST(DocTables, MergesBordersAndShadingReachTheSavedDocument)
{
    // Row 1: three cells, the second merged into the first the older way; the third starts a
    // vertical merge. Row 2: two cells, the second merged into the one above.
    DocBuilder doc;
    doc.text = u"wide\x07\x07" u"v\x07\x07" u"\x07" u"a\x07\x07" u"x\r";
    Bytes first_row = join({ sprms({ { 0x2416, { 1 } }, { 0x2417, { 1 } } }), define_row({ 0, 1000, 2000, 3000 }, { 1, 2, 3 << 5 }),
        // Table borders: single, 4 eighths, red (colour index 6), on every side.
        sprms({ { 0xD605, join({ Bytes { 24 }, [] { Bytes b; for (int i = 0; i < 6; ++i) b.insert(b.end(), { 4, 1, 6, 0 }); return b; }() }) } }),
        // The first cell: a bottom border, double, 8 eighths, 00FF00; shaded 0000FF.
        sprms({ { 0xD62F, { 11, 0, 1, 0x04, 0x00, 0xFF, 0x00, 0x00, 8, 3, 0, 0 } } }),
        sprms({ { 0xD612, join({ Bytes { 10 }, { 0, 0, 0, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0, 0 } }) } }),
        // 720 twips high at least; a header row.
        sprms({ { 0x9407, { 0xD0, 0x02 } }, { 0x3404, { 1 } } }) });
    Bytes second_row = join({ sprms({ { 0x2416, { 1 } }, { 0x2417, { 1 } } }), define_row({ 0, 2000, 3000 }, { 0, 1 << 5 }) });
    doc.papx = { { 0, 8, 0, in_cell() }, { 8, 9, 0, first_row }, { 9, 12, 0, in_cell() }, { 12, 13, 0, second_row }, { 13, 15, 0, {} } };
    EXPECT_EQ(outline_of(doc), "{[wide|v][|a]} ; x");

    std::string document = saved_document(doc);
    EXPECT_EQ(count(document, "<w:tbl>"), 1u) << document;
    EXPECT_EQ(count(document, "<w:tr>") + count(document, "<w:tr "), 2u) << document;
    EXPECT_NE(document.find("<w:tblGrid><w:gridCol w:w=\"2000\" /><w:gridCol w:w=\"1000\" /></w:tblGrid>"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\" /><w:tcBorders>"), std::string::npos) << document;
    EXPECT_EQ(document.find("<w:gridSpan"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:vMerge w:val=\"restart\" />"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:vMerge />"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:tblBorders><w:top w:val=\"single\" w:color=\"FF0000\" w:sz=\"4\" w:space=\"0\" />"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:tcBorders><w:bottom w:val=\"double\" w:color=\"00FF00\" w:sz=\"8\" w:space=\"0\" /></w:tcBorders>"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"0000FF\" />"), std::string::npos) << document;
    EXPECT_NE(document.find("<w:trHeight w:val=\"720\" w:hRule=\"atLeast\" /><w:tblHeader />"), std::string::npos) << document;
}

TEST(DocTables, RowPropertiesTooLongForTheirPageComeFromTheDataStream)
{
    // The row-end mark's page holds only where its modifiers lie in the Data stream.
    Bytes modifiers = row_end({ 0, 1000, 2000 });
    Bytes data(16, 0);
    append16(data, static_cast<uint16_t>(modifiers.size()));
    data.insert(data.end(), modifiers.begin(), modifiers.end());
    DocBuilder doc;
    doc.text = u"a\x07" u"b\x07\x07" u"x\r";
    doc.papx = { { 0, 4, 0, in_cell() }, { 4, 5, 0, sprms({ { 0x6646, le32_bytes(16) } }) }, { 5, 7, 0, {} } };
    doc.streams = { { "Data", data } };
    EXPECT_EQ(outline_of(doc), "{[a|b]} ; x");
    // Without the Data stream the row-end mark is a cell mark of a row that never ends: the
    // cells stay as paragraphs, the mark's one empty.
    doc.streams.clear();
    EXPECT_EQ(outline_of(doc), "a ; b ;  ; x");
}
