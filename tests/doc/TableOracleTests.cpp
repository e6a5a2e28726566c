// The tables of .doc files that LibreOffice saved from corpus .docx files (made once outside CI
// by scripts/doc-table-files.sh) against the tables of those .docx files, read by our own
// reader: the same tables in order, each with the same rows, cells and cell text.

#include "DocTestSupport.h"
#include "doc/DocToDocx.h"
#include "docx/core/Kind.h"
#include "docx/elements/run/T.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Archive.h"
#include "docx/parts/Docx.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

std::span<docx::Element const> oracle_children_of(docx::Element const& element)
{
    return element.children().value_or(std::span<docx::Element const> {});
}

// The text of a cell: its texts in order (nested tables' included), white space collapsed.
void append_text(std::string& out, std::span<docx::Element const> elements)
{
    for (auto const& element : elements) {
        if (auto const* text = element.as<docx::T>()) {
            out += text->text.str();
        } else if (element.is(docx::Kind::P) || element.is(docx::Kind::Tab) || element.is(docx::Kind::Br)) {
            out += ' ';
            append_text(out, oracle_children_of(element));
        } else if (!element.is(docx::Kind::TxbxContent)) {
            append_text(out, oracle_children_of(element));
        }
    }
}

// White space collapsed; symbol-font characters (U+F000 to U+F0FF: a w:sym in a .docx, the
// character itself in a .doc) left out.
std::string collapsed(std::string const& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) == 0xEF && i + 2 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0x80) {
            i += 2;
            continue;
        }
        bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A table's rows, each its cells' texts.
using Shape = std::vector<std::vector<std::string>>;

// The elements of a kind below the elements, through content controls and other wrappers but
// not into tables.
void find(std::span<docx::Element const> elements, docx::Kind kind, std::vector<docx::Element const*>& found)
{
    for (auto const& element : elements) {
        if (element.is(kind))
            found.push_back(&element);
        else if (!element.is(docx::Kind::Tbl))
            find(oracle_children_of(element), kind, found);
    }
}

// The grid columns a row leaves empty before its first cell or after its last (w:gridBefore,
// w:gridAfter: `side` is the element's name).
size_t grid_gap(docx::Element const& row, std::string_view side)
{
    for (auto const& child : oracle_children_of(row)) {
        if (!child.is(docx::Kind::TrPr))
            continue;
        std::string const xml = docx::write_element_to_string(child);
        std::string const start = "<" + std::string(side) + " w:val=\"";
        size_t at = xml.find(start);
        if (at != std::string::npos)
            return std::strtoul(xml.c_str() + at + start.size(), nullptr, 10);
    }
    return 0;
}

// Every table below the elements in document order (text boxes too), a nested one after the
// table holding it. A row of a source that starts or ends short of the grid has the empty
// cells a .doc must write in the gap (a .doc row has no such gap; LibreOffice reads them back
// as cells too).
void collect(std::span<docx::Element const> elements, std::vector<Shape>& tables, bool source)
{
    std::vector<docx::Element const*> found;
    find(elements, docx::Kind::Tbl, found);
    for (auto const* table : found) {
        size_t at = tables.size();
        tables.emplace_back();
        std::vector<docx::Element const*> rows;
        find(oracle_children_of(*table), docx::Kind::Tr, rows);
        for (auto const* row : rows) {
            std::vector<docx::Element const*> cells;
            find(oracle_children_of(*row), docx::Kind::Tc, cells);
            std::vector<std::string> texts;
            for (auto const* cell : cells) {
                std::string text;
                append_text(text, oracle_children_of(*cell));
                texts.push_back(collapsed(text));
            }
            if (source) {
                texts.insert(texts.begin(), grid_gap(*row, "w:gridBefore"), std::string());
                texts.resize(texts.size() + grid_gap(*row, "w:gridAfter"));
            }
            tables[at].push_back(std::move(texts));
        }
        for (auto const* row : rows)
            collect(oracle_children_of(*row), tables, source);
    }
}

std::string describe(Shape const& table)
{
    std::string out = std::to_string(table.size()) + " rows:";
    for (auto const& row : table) {
        out += " [";
        for (size_t i = 0; i < row.size(); ++i)
            out += (i ? "|" : "") + row[i].substr(0, 24);
        out += ']';
    }
    return out;
}

struct Tally {
    size_t tables { 0 };
    size_t equal_tables { 0 };
    size_t documents { 0 };
    size_t equal_documents { 0 };
};

struct Pair {
    std::filesystem::path doc;
    std::filesystem::path source;
};

// The .doc files of a folder, each with its source; `source_of` names the source from the
// .doc's name.
std::vector<Pair> folder_pairs(std::filesystem::path const& folder, std::function<std::filesystem::path(std::string const&)> const& source_of)
{
    std::vector<Pair> pairs;
    for (auto const& path : doc_files(folder))
        pairs.push_back({ path, source_of(path.filename().string()) });
    return pairs;
}

// Compares the tables of each .doc with those of its source.
Tally compare_tables(std::string_view group, std::vector<Pair> const& pairs)
{
    Tally tally;
    for (auto const& [path, source_path] : pairs) {
        std::string name = path.filename().string();
        auto source = docx::Docx::open(quarvel::test::read_file(source_path));
        if (source.is_error()) {
            ADD_FAILURE() << name << ": the source does not open: " << source.error().chain();
            continue;
        }
        auto converted = open_doc(read_bytes(path));
        if (converted.is_error()) {
            ADD_FAILURE() << name << ": " << converted.error().chain();
            continue;
        }
        // The saved document part keeps the schema's rules, and reopens without a diagnostic.
        auto saved = converted->save_to_bytes(docx::Docx::SaveMode::SaveAs);
        auto reopened = saved.is_error() ? stdx::ErrorOr<docx::Docx>(saved.release_error()) : docx::Docx::open(*saved);
        if (reopened.is_error()) {
            ADD_FAILURE() << name << ": the save does not reopen: " << reopened.error().chain();
            continue;
        }
        EXPECT_TRUE(reopened->diagnostics.empty()) << name;
        auto document = reopened->archive->read("word/document.xml");
        auto violations = quarvel::test::SchemaChecker::shared()->check(document.is_error() ? std::string() : *document);
        if (violations.is_error())
            ADD_FAILURE() << name << ": the document part is not well-formed";
        else
            for (auto const& violation : *violations)
                ADD_FAILURE() << name << ": " << violation.to_string();

        std::vector<Shape> expected;
        std::vector<Shape> got;
        collect(source->document.body.children, expected, true);
        collect(reopened->document.body.children, got, false);
        size_t equal = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (i < got.size() && got[i] == expected[i])
                ++equal;
            else
                std::printf("%s table %zu differs:\n  source %s\n  .doc   %s\n", name.c_str(), i + 1, describe(expected[i]).c_str(), i < got.size() ? describe(got[i]).c_str() : "none");
        }
        if (got.size() > expected.size())
            std::printf("%s: %zu tables more than the source's %zu\n", name.c_str(), got.size() - expected.size(), expected.size());
        tally.tables += expected.size();
        tally.equal_tables += equal;
        ++tally.documents;
        tally.equal_documents += equal == expected.size() && got.size() == expected.size();
    }
    std::printf("%.*s: %zu of %zu tables and %zu of %zu documents equal the source's\n", int(group.size()), group.data(), tally.equal_tables, tally.tables, tally.equal_documents, tally.documents);
    return tally;
}

}

TEST(DocTableOracle, AgreementTablesEqualTheSourceDocx)
{
    auto tally = compare_tables("legal", folder_pairs(data_dir() / "tables/legal", [](std::string const& name) {
        return shared_corpus() / "docx/legal" / (name.substr(0, name.size() - 4) + ".docx");
    }));
    EXPECT_EQ(tally.documents, 58u);
    EXPECT_GE(tally.tables, 150u);
    EXPECT_EQ(tally.equal_tables, tally.tables);
}

TEST(DocTableOracle, CorpusTablesEqualTheSourceDocx)
{
    // <folder>--<name>.doc was saved from docx/<folder>/<name>.docx.
    auto tally = compare_tables("corpus", folder_pairs(data_dir() / "tables/corpus", [](std::string const& name) {
        size_t cut = name.find("--");
        return shared_corpus() / "docx" / name.substr(0, cut) / (name.substr(cut + 2, name.size() - cut - 6) + ".docx");
    }));
    // Known differences, all the .doc's own: two drop-down form fields whose chosen item is
    // not text (sdt_elements, tika-3816), and two tables one right after the other, which a
    // .doc cannot keep apart (tbl-props).
    EXPECT_EQ(tally.documents, 43u);
    EXPECT_GE(tally.tables, 100u);
    EXPECT_GE(tally.equal_tables, tally.tables - 4);
}

TEST(DocTableOracle, CorpusDocFilesEqualTheirNamesakeDocx)
{
    // The corpus's own .doc files that come with a .docx of the same name (the large one saved
    // from it by LibreOffice, the others written by Word alongside).
    std::vector<Pair> pairs;
    for (auto const& folder : { "doc/poi", "doc/made" }) {
        for (auto const& path : doc_files(shared_corpus() / folder)) {
            auto source = shared_corpus() / "docx/poi" / (path.stem().string() + ".docx");
            if (std::filesystem::exists(source))
                pairs.push_back({ path, source });
        }
    }
    ASSERT_GE(pairs.size(), 14u);
    auto tally = compare_tables("corpus .doc files", pairs);
    EXPECT_EQ(tally.documents, pairs.size());
    EXPECT_GE(tally.tables, 20u);
    EXPECT_EQ(tally.equal_tables, tally.tables);
}
