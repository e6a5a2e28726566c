// Our pages against LibreOffice's for real documents: the page count of each document and the
// first word of each page's body. The reference tables are taken outside CI by
// scripts/reference-pages.sh: tests/rendering/data/reference-pages.tsv for the corpus, and the
// legal agreements' own lo-body-words.tsv; QUARVEL_REFERENCE_PAGES names another table for the
// documents of QUARVEL_CORPUS.
#include "docx/parts/Docx.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/typesetting/Paginator.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace quarvel;
using namespace quarvel::rendering;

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
constexpr Floors corpus_floors { 0.96, 0.52 };
constexpr Floors legal_floors { 0.98, 0.87 };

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

// The first word of a page's body, as a PDF's text shows it between the page's margins:
// headers, footers, notes and comments left out; "-" for a page without body text.
std::string first_body_word(PaginatedPage const& page)
{
    std::string word;
    bool done = false;
    auto visit = [&](ShapedLine const& line) {
        if (done || !line.row_text || line.row_text->rows.empty())
            return;
        for (auto const& glyph : line.row_text->rows.front().glyphs) {
            if (glyph.kind == paragraph_mark_glyph)
                continue;
            bool const blank = is_blank(glyph.chr);
            if (blank && !word.empty()) {
                done = true;
                return;
            }
            if (!blank)
                stdx::append_utf8(word, glyph.chr);
        }
        if (!word.empty())
            done = true;
    };
    for (auto const& node : page.body) {
        if (!node.as_comment())
            node.for_each_line(visit);
    }
    return word.empty() ? "-" : word;
}

struct Tally {
    size_t documents { 0 };
    size_t equal_counts { 0 };
    size_t pages { 0 };
    size_t equal_words { 0 };
};

// Lays out every listed document of `folder` with the built-in fonts (so that the results do
// not depend on the fonts a machine has) and prints what differs from LibreOffice.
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
        DocumentLayout layout;
        rendering::test::NullCanvas canvas;
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
        auto const* paginated = layout.package.paginated();
        EXPECT_NE(paginated, nullptr) << reference.path;
        if (!paginated)
            continue;
        // LibreOffice's export leaves out the blank pages put in for a section's parity.
        std::vector<PaginatedPage const*> pages;
        for (auto const& page : paginated->pages) {
            if (!page.inserted)
                pages.push_back(&page);
        }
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
}

TEST(CorpusPagination, LegalAgreementsMatchLibreOffice)
{
    auto const folder = quarvel::test::shared_corpus_file("docx/legal");
    expect_floors(compare_with(folder, folder / "lo-body-words.tsv"), legal_floors);
}
