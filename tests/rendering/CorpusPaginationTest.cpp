// Our page counts against LibreOffice's for the corpus documents. The reference table is taken
// once, outside CI, by scripts/reference-pages.sh; QUARVEL_REFERENCE_PAGES names another table
// for the documents of QUARVEL_CORPUS.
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

// The share of listed documents whose page count must equal LibreOffice's; raised as results
// improve.
constexpr double match_floor = 0.95;

struct Reference {
    std::string path;
    uint64_t pages { 0 };
    std::vector<std::string> first_words;
};

std::filesystem::path documents_folder()
{
    if (std::getenv("QUARVEL_CORPUS"))
        return quarvel::test::corpus_dir();
    return quarvel::test::corpus_dir() / "docx";
}

std::filesystem::path reference_table()
{
    if (char const* table = std::getenv("QUARVEL_REFERENCE_PAGES"))
        return table;
    return std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/rendering/data/reference-pages.tsv";
}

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

// The first word on a page as a PDF's text shows it: the header's, else the body's, the
// notes' or the footer's.
std::string first_word(PaginatedPage const& page)
{
    std::string word;
    bool done = false;
    auto visit = [&](ShapedLine const& line) {
        if (done || !line.row_text || line.row_text->rows.empty())
            return;
        for (auto const& glyph : line.row_text->rows.front().glyphs) {
            char32_t const c = glyph.chr;
            bool const blank = c == ' ' || c == '\t' || c == '\n' || c == 0xA0 || c < 0x20;
            if (blank && !word.empty()) {
                done = true;
                return;
            }
            if (!blank)
                stdx::append_utf8(word, c);
        }
        if (!word.empty())
            done = true;
    };
    auto nodes = [&](std::vector<LayoutNode> const& list) {
        for (auto const& node : list)
            node.for_each_line(visit);
    };
    if (page.header)
        nodes(*page.header);
    nodes(page.body);
    for (auto const& note : page.footnotes)
        nodes(note.nodes);
    for (auto const& note : page.endnotes)
        nodes(note.nodes);
    if (page.footer)
        nodes(*page.footer);
    return word;
}

}

TEST(CorpusPagination, PageCountsMatchLibreOffice)
{
    auto const references = read_references(reference_table());
    ASSERT_FALSE(references.empty()) << reference_table();
    auto const folder = documents_folder();
    // The built-in fonts only, so that the counts do not depend on the fonts a machine has.
    LayoutContext context = rendering::test::builtin_font_context();

    size_t compared = 0;
    size_t matched = 0;
    for (auto const& reference : references) {
        auto opened = docx::Docx::open(quarvel::test::read_file(folder / reference.path));
        if (opened.is_error())
            continue;
        docx::Docx document = opened.release_value();
        DocumentLayout layout;
        rendering::test::NullCanvas canvas;
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
        auto const* paginated = layout.package.paginated();
        ASSERT_NE(paginated, nullptr) << reference.path;
        // LibreOffice's export leaves out the blank pages put in for a section's parity.
        std::vector<PaginatedPage const*> pages;
        for (auto const& page : paginated->pages) {
            if (!page.inserted)
                pages.push_back(&page);
        }
        ++compared;
        if (pages.size() == reference.pages) {
            ++matched;
            continue;
        }
        std::string differs = "none";
        for (size_t p = 0; p < pages.size() && p < reference.first_words.size(); ++p) {
            auto ours = first_word(*pages[p]);
            if (ours != reference.first_words[p]) {
                differs = std::to_string(p + 1) + " (\"" + ours + "\" against \"" + reference.first_words[p] + "\")";
                break;
            }
        }
        std::printf("mismatch: %s: ours %zu, LibreOffice %llu, first differing page %s\n", reference.path.c_str(), pages.size(),
            static_cast<unsigned long long>(reference.pages), differs.c_str());
    }
    ASSERT_GT(compared, 0u);
    double const rate = static_cast<double>(matched) / static_cast<double>(compared);
    std::printf("page counts equal to LibreOffice's: %zu of %zu (%.1f%%)\n", matched, compared, rate * 100);
    EXPECT_GE(rate, match_floor);
}
