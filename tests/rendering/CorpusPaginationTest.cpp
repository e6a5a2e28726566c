// Our pages against LibreOffice's for real documents: the page count of each document and the
// first word of each page's body. The reference tables are taken outside CI by
// scripts/reference-pages.sh: tests/rendering/data/reference-pages.tsv for the corpus, and the
// legal agreements' own lo-body-words.tsv; QUARVEL_REFERENCE_PAGES names another table for the
// documents of QUARVEL_CORPUS. Beside them, Word's own record: a file last saved by Word holds
// the page count Word saw (docProps/app.xml) and a w:lastRenderedPageBreak where each of its
// pages began; where the markers agree with the count, our pages are compared with them.
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Docx.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/RecordValues.h"
#include "rendering/typesetting/Paginator.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace quarvel;
using namespace quarvel::rendering;
using quarvel::rendering::test::first_body_word;

namespace {

// The shares that must equal LibreOffice's: documents with its page count, and pages that
// begin with its first body word. Raised as results improve.
struct Floors {
    double page_counts { 0 };
    double body_words { 0 };
};

// The corpus's body words stand a little below the best reached (316 of 592): a table row that
// ran past the foot of a page of bug59058 and cells without the usual margins in bug65649 matched
// a few pages by chance; both are right now.
// Widow and orphan control in table cells, which Word applies and LibreOffice does not, moves
// seven pages of the corpus and the agreements away from LibreOffice's (and six of Word's
// page starts onto Word's).
constexpr Floors corpus_floors { 0.97, 0.528 };
constexpr Floors legal_floors { 0.98, 0.86 };
// The shares that must equal Word's, on the files whose record agrees with itself.
constexpr Floors corpus_word_floors { 0.995, 0.84 };
constexpr Floors legal_word_floors { 1.0, 0.66 };

struct Reference {
    std::string path;
    uint64_t pages { 0 };
    // "-" for a page without body text.
    std::vector<std::string> first_words;
};

std::vector<Reference> read_references(std::filesystem::path const& table)
{
    std::vector<Reference> references;
    std::istringstream lines(quarvel::test::read_file(table));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> columns;
        std::string column;
        std::istringstream cells(line);
        while (std::getline(cells, column, '\t'))
            columns.push_back(column);
        if (columns.size() < 2)
            continue;
        Reference reference;
        reference.path = columns[0];
        reference.pages = std::strtoull(columns[1].c_str(), nullptr, 10);
        reference.first_words.assign(columns.begin() + 2, columns.end());
        references.push_back(std::move(reference));
    }
    return references;
}

bool is_blank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == 0xA0 || c < 0x20;
}

// A document laid out with the built-in fonts (so that the results do not depend on the fonts
// a machine has), and its pages as exports show them: LibreOffice's leaves out the blank
// pages put in for a section's parity, and Word's count leaves them out too.
struct LaidOutPages {
    DocumentLayout layout;
    std::vector<PaginatedPage const*> pages;
};

bool lay_out_shown_pages(LayoutContext& context, docx::Docx& document, LaidOutPages& out)
{
    rendering::test::NullCanvas canvas;
    LayoutPackage::update_until_paginated(context, out.layout, document, canvas, 2048);
    auto const* paginated = out.layout.package.paginated();
    if (!paginated)
        return false;
    for (auto const& page : paginated->pages) {
        if (!page.inserted)
            out.pages.push_back(&page);
    }
    return true;
}

struct Tally {
    size_t documents { 0 };
    size_t equal_counts { 0 };
    size_t pages { 0 };
    size_t equal_words { 0 };
};

// Lays out every listed document of `folder` and prints what differs from LibreOffice.
Tally compare_with(std::filesystem::path const& folder, std::filesystem::path const& table)
{
    auto const references = read_references(table);
    EXPECT_FALSE(references.empty()) << table;
    LayoutContext context = rendering::test::builtin_font_context();
    Tally tally;
    for (auto const& reference : references) {
        auto opened = docx::Docx::open(quarvel::test::read_file(folder / reference.path));
        if (opened.is_error())
            continue;
        docx::Docx document = opened.release_value();
        LaidOutPages laid_out;
        bool const paginated = lay_out_shown_pages(context, document, laid_out);
        EXPECT_TRUE(paginated) << reference.path;
        if (!paginated)
            continue;
        auto const& pages = laid_out.pages;
        ++tally.documents;
        tally.pages += reference.first_words.size();
        std::string differs;
        for (size_t p = 0; p < reference.first_words.size(); ++p) {
            std::string const ours = p < pages.size() ? first_body_word(*pages[p]) : "(none)";
            if (ours == reference.first_words[p]) {
                ++tally.equal_words;
                continue;
            }
            if (differs.size() < 400)
                differs += " " + std::to_string(p + 1) + " (\"" + ours + "\" against \"" + reference.first_words[p] + "\")";
        }
        bool const equal_count = pages.size() == reference.pages;
        tally.equal_counts += equal_count ? 1 : 0;
        if (!equal_count || !differs.empty()) {
            std::printf("differs: %s: ours %zu pages, LibreOffice %llu;%s\n", reference.path.c_str(), pages.size(),
                static_cast<unsigned long long>(reference.pages), differs.empty() ? " every first body word equal" : differs.c_str());
        }
    }
    return tally;
}

// Word's record of a file it saved last: the page count it saw and the first word after each
// page start it marked (pages 2, 3, ...).
struct WordRecord {
    uint64_t pages { 0 };
    std::vector<std::string> page_starts;
};

// A piece of the body's text in reading order, or a page start Word marked there; a page start
// in a table row carries its word, read from the cells before they were joined.
struct RecordPiece {
    std::string text;
    bool page_start { false };
    std::optional<std::string> word {};
};

// The first word of the text after piece `from`; "-" when the next page starts first (a page
// that holds only a page break).
std::string word_after(std::vector<RecordPiece> const& pieces, size_t from)
{
    std::string word;
    for (size_t i = from; i < pieces.size(); ++i) {
        if (pieces[i].page_start)
            break;
        std::string_view const text = pieces[i].text;
        for (size_t at = 0; at < text.size();) {
            auto decoded = stdx::decode_utf8(text, at);
            char32_t const c = decoded ? decoded->code_point : 0xFFFD;
            size_t const length = decoded ? decoded->length : 1;
            if (is_blank(c)) {
                if (!word.empty())
                    return word;
            } else {
                word.append(text.substr(at, length));
            }
            at += length;
        }
    }
    return word.empty() ? "-" : word;
}

bool is_page_start(RecordPiece const& piece)
{
    return piece.page_start;
}

// The body's text as Word reads it, with its page starts: deleted text, field codes, hidden
// runs and text boxes left out. A row that runs onto later pages marks each of them in every
// cell that goes on there: such a page starts once, at the first cell marked for it.
void read_word_record(docx::Element const& element, std::vector<RecordPiece>& pieces)
{
    using docx::Kind;
    switch (element.kind()) {
    case Kind::LastRenderedPageBreak:
        pieces.push_back(RecordPiece { {}, true });
        return;
    case Kind::T:
        pieces.push_back(RecordPiece { std::string(element.as<docx::T>()->text.view()) });
        return;
    case Kind::Tab:
    case Kind::Br:
        pieces.push_back(RecordPiece { " " });
        return;
    case Kind::TxbxContent:
    case Kind::Drawing:
    case Kind::Pict:
    case Kind::Del:
    case Kind::DelText:
    case Kind::InstrText:
    case Kind::SdtPr:
        return;
    case Kind::GenericElement:
        if (element.generic()->name.view() == "w:moveFrom")
            return;
        break;
    case Kind::R: {
        auto const* run = element.as<docx::R>();
        if (run->rpr() && values::is_on(run->rpr()->vanish()))
            return;
        for (auto const& child : run->children)
            read_word_record(child, pieces);
        return;
    }
    case Kind::P:
        pieces.push_back(RecordPiece { " " });
        for (auto const& child : element.as<docx::P>()->children)
            read_word_record(child, pieces);
        pieces.push_back(RecordPiece { " " });
        return;
    case Kind::Tr: {
        std::vector<std::vector<RecordPiece>> cells;
        auto const children = element.children().value_or(std::span<docx::Element const>());
        for (auto const& child : children) {
            if (child.is(Kind::Tc)) {
                read_word_record(child, cells.emplace_back());
            } else {
                read_word_record(child, pieces);
            }
        }
        size_t starts = 0;
        for (auto const& cell : cells)
            starts = std::max<size_t>(starts, std::count_if(cell.begin(), cell.end(), is_page_start));
        for (size_t start = 0; start < starts; ++start) {
            for (auto const& cell : cells) {
                size_t seen = 0;
                auto marked = std::find_if(cell.begin(), cell.end(), [&](RecordPiece const& piece) { return piece.page_start && seen++ == start; });
                if (marked != cell.end()) {
                    pieces.push_back(RecordPiece { {}, true, word_after(cell, static_cast<size_t>(marked - cell.begin()) + 1) });
                    break;
                }
            }
        }
        for (auto& cell : cells) {
            for (auto& piece : cell) {
                if (!piece.page_start)
                    pieces.push_back(std::move(piece));
            }
        }
        return;
    }
    default:
        break;
    }
    if (auto children = element.children()) {
        for (auto const& child : *children)
            read_word_record(child, pieces);
    }
}

// The first number inside an element of app.xml, or nothing.
std::optional<std::string> app_value(std::string_view xml, std::string_view name)
{
    std::string const open = "<" + std::string(name) + ">";
    auto const start = xml.find(open);
    if (start == std::string_view::npos)
        return std::nullopt;
    auto const end = xml.find('<', start + open.size());
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(xml.substr(start + open.size(), end - start - open.size()));
}

// Word's record of a document, when Word saved it last and its page starts agree with its page
// count. Word writes no XML comments: a document part that holds one was edited by hand after
// Word saved it, and the record describes another text (the table tests of python-docx, whose
// record counts 6 words and 1 page for 19 and more than 9 inches of fixed-height rows).
std::optional<WordRecord> word_record(docx::Docx const& document)
{
    std::string const app = document.read_archive_file("docProps/app.xml");
    auto const application = app_value(app, "Application");
    auto const pages = app_value(app, "Pages");
    if (!application || !pages || !application->starts_with("Microsoft") || application->find("Word") == std::string::npos)
        return std::nullopt;
    if (document.read_archive_file(document.part_path(docx::PartKind::Document)).find("<!--") != std::string::npos)
        return std::nullopt;
    WordRecord record;
    record.pages = std::strtoull(pages->c_str(), nullptr, 10);
    std::vector<RecordPiece> pieces;
    for (auto const& element : document.document.body.children)
        read_word_record(element, pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].page_start)
            record.page_starts.push_back(pieces[i].word ? *pieces[i].word : word_after(pieces, i + 1));
    }
    if (record.pages == 0 || record.page_starts.size() + 1 != record.pages)
        return std::nullopt;
    return record;
}

// Lays out every document below `folder` that carries Word's record, and prints where our
// pages differ from Word's.
Tally compare_with_word(std::filesystem::path const& folder)
{
    LayoutContext context = rendering::test::builtin_font_context();
    Tally tally;
    for (auto const& path : quarvel::test::files_with_extension(folder, ".docx")) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        docx::Docx document = opened.release_value();
        auto const record = word_record(document);
        if (!record)
            continue;
        LaidOutPages laid_out;
        bool const paginated = lay_out_shown_pages(context, document, laid_out);
        EXPECT_TRUE(paginated) << path;
        if (!paginated)
            continue;
        auto const& pages = laid_out.pages;
        ++tally.documents;
        tally.pages += record->page_starts.size();
        std::string differs;
        for (size_t p = 0; p < record->page_starts.size(); ++p) {
            std::string const ours = p + 1 < pages.size() ? first_body_word(*pages[p + 1], false) : "(none)";
            if (ours == record->page_starts[p]) {
                ++tally.equal_words;
                continue;
            }
            if (differs.size() < 400)
                differs += " " + std::to_string(p + 2) + " (\"" + ours + "\" against \"" + record->page_starts[p] + "\")";
        }
        bool const equal_count = pages.size() == record->pages;
        tally.equal_counts += equal_count ? 1 : 0;
        if (!equal_count || !differs.empty()) {
            std::printf("differs from Word: %s: ours %zu pages, Word %llu;%s\n", std::filesystem::relative(path, folder).c_str(), pages.size(),
                static_cast<unsigned long long>(record->pages), differs.empty() ? " every page start equal" : differs.c_str());
        }
    }
    return tally;
}

void expect_word_floors(Tally const& tally, Floors const& floors)
{
    if (tally.documents == 0) {
        std::printf("no file carries Word's record\n");
        return;
    }
    double const counts = static_cast<double>(tally.equal_counts) / static_cast<double>(tally.documents);
    double const starts = tally.pages == 0 ? 1.0 : static_cast<double>(tally.equal_words) / static_cast<double>(tally.pages);
    std::printf("page counts equal to Word's: %zu of %zu (%.1f%%)\n", tally.equal_counts, tally.documents, counts * 100);
    std::printf("page starts equal to Word's: %zu of %zu (%.1f%%)\n", tally.equal_words, tally.pages, starts * 100);
    EXPECT_GE(counts, floors.page_counts);
    EXPECT_GE(starts, floors.body_words);
}

void expect_floors(Tally const& tally, Floors const& floors)
{
    ASSERT_GT(tally.documents, 0u);
    ASSERT_GT(tally.pages, 0u);
    double const counts = static_cast<double>(tally.equal_counts) / static_cast<double>(tally.documents);
    double const words = static_cast<double>(tally.equal_words) / static_cast<double>(tally.pages);
    std::printf("page counts equal to LibreOffice's: %zu of %zu (%.1f%%)\n", tally.equal_counts, tally.documents, counts * 100);
    std::printf("first body words equal to LibreOffice's: %zu of %zu pages (%.1f%%)\n", tally.equal_words, tally.pages, words * 100);
    EXPECT_GE(counts, floors.page_counts);
    EXPECT_GE(words, floors.body_words);
}

}

TEST(CorpusPagination, PageCountsMatchLibreOffice)
{
    auto const folder = std::getenv("QUARVEL_CORPUS") ? quarvel::test::corpus_dir() : quarvel::test::corpus_dir() / "docx";
    char const* table = std::getenv("QUARVEL_REFERENCE_PAGES");
    expect_floors(compare_with(folder, table ? std::filesystem::path(table) : std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/rendering/data/reference-pages.tsv"), corpus_floors);
    // Word's record, of every file of the corpus it saved (the legal agreements' among them).
    // Another folder of documents holds the shares it has, with no floor.
    expect_word_floors(compare_with_word(folder), std::getenv("QUARVEL_CORPUS") ? Floors {} : corpus_word_floors);
}

TEST(CorpusPagination, LegalAgreementsMatchLibreOffice)
{
    auto const folder = quarvel::test::shared_corpus_file("docx/legal");
    expect_floors(compare_with(folder, folder / "lo-body-words.tsv"), legal_floors);
    expect_word_floors(compare_with_word(folder), legal_word_floors);
}
