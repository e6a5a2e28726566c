// Headers, footers and text boxes of converted documents against what LibreOffice shows
// (taken once outside CI by scripts/doc-libreoffice-oracles.py).

#include "DocTestSupport.h"
#include "doc/DocToDocx.h"
#include "docx/core/Descendants.h"
#include "docx/core/PartReader.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/run/T.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/wps/Shapes.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PartRoot.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

std::string golden(std::string const& folder, std::string const& name)
{
    std::ifstream in(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/doc/golden" / folder / (name + ".txt"), std::ios::binary);
    EXPECT_TRUE(in) << folder << "/" << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words of the w:t below the elements, outside field results (other programs compute
// fields again) unless `results`; lower-cased ASCII, as capitals are a format.
std::vector<std::string> words_of(std::span<docx::Element const> elements, bool results)
{
    std::string text;
    int in_result = 0;
    docx::Descendants walk(elements);
    while (auto step = walk.next()) {
        if (step->type != docx::WalkStep::Type::Visit)
            continue;
        if (step->element->is(docx::Kind::FldChar)) {
            std::string written = docx::write_element_to_string(*step->element);
            if (written.find("\"separate\"") != std::string::npos)
                ++in_result;
            else if (written.find("\"end\"") != std::string::npos && in_result > 0)
                --in_result;
        } else if (auto const* t = step->element->as<docx::T>(); t && (results || in_result == 0)) {
            text += t->text;
        } else if (step->element->is(docx::Kind::P) || step->element->is(docx::Kind::Tab) || step->element->is(docx::Kind::Br)) {
            text += ' ';
        }
    }
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> sorted_words(std::string const& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        words.push_back(word);
    }
    std::sort(words.begin(), words.end());
    return words;
}

// The header or footer a page of a one-section document shows: the first-page one on page 1
// of a section with a distinct first page, the even one on even pages with even and odd
// headers, else the default one.
std::vector<std::string> shown(docx::Docx const& package, docx::Kind kind, size_t page)
{
    docx::SectPr const& section = package.document.body.sect_pr;
    bool title_page = docx::last_child(section.children, docx::Kind::TitlePg) != nullptr;
    docx::ST_HdrFtr pages = docx::ST_HdrFtr::Default;
    if (page == 1 && title_page)
        pages = docx::ST_HdrFtr::First;
    else if (page % 2 == 0 && package.settings.even_and_odd_headers())
        pages = docx::ST_HdrFtr::Even;
    auto id = kind == docx::Kind::Hdr ? section.header_id(pages) : section.footer_id(pages);
    if (!id)
        return {};
    docx::Element const* part = package.header_footer(*id);
    if (!part)
        return {};
    auto words = words_of(docx::as_part_root(*part)->children, true);
    std::sort(words.begin(), words.end());
    return words;
}

}

TEST(DocLibreOfficeOracle, HeadersAndFootersOfEachPage)
{
    for (char const* name : { "DiffFirstPageHeadFoot.doc", "ThreeColHeadFoot.doc", "HeaderFooterUnicode.doc", "PageSpecificHeadFoot.doc" }) {
        auto package = open_doc(read_bytes(shared_corpus() / "doc/poi" / name));
        ASSERT_FALSE(package.is_error()) << name;
        std::istringstream lines(golden("headers", name));
        size_t compared = 0;
        for (std::string line; std::getline(lines, line);) {
            size_t page = std::stoul(line.substr(5));
            bool header = line.find(" header: ") != std::string::npos;
            std::string text = line.substr(line.find(": ") + 2);
            // Page numbers are this page's, the field's result in the part is the one the
            // .doc kept: compared on the page it was kept for.
            EXPECT_EQ(shown(*package, header ? docx::Kind::Hdr : docx::Kind::Ftr, page), sorted_words(text)) << name << " " << line;
            ++compared;
        }
        EXPECT_GE(compared, 4u) << name;
    }
}

TEST(DocLibreOfficeOracle, TextBoxWordsShowInOtherWordProcessors)
{
    for (char const* name : { "Bug46817.doc", "test-fields.doc" }) {
        auto package = open_doc(read_bytes(shared_corpus() / "doc/poi" / name));
        ASSERT_FALSE(package.is_error()) << name;
        std::string shown;
        for (char c : golden("textboxes", name)) {
            if (!std::isspace(static_cast<unsigned char>(c)))
                shown += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Every text box of the document and its headers.
        std::vector<std::span<docx::Element const>> stories { package->document.body.children };
        for (auto const& [id, part] : package->document.relationships.parts) {
            if (auto const* root = part ? docx::as_part_root(*part) : nullptr)
                stories.push_back(root->children);
        }
        size_t boxes = 0;
        for (auto story : stories) {
            docx::Descendants walk(story);
            while (auto step = walk.next()) {
                if (step->type != docx::WalkStep::Type::Visit || !step->element->is(docx::Kind::TxbxContent))
                    continue;
                ++boxes;
                size_t at = 0;
                auto words = words_of(step->element->children().value_or(std::span<docx::Element const> {}), false);
                EXPECT_GE(words.size(), 3u) << name;
                // Overlapping text may interleave with the box's words, never reorder them.
                for (auto const& word : words) {
                    auto found = shown.find(word, at);
                    EXPECT_NE(found, std::string::npos) << name << ": \"" << word << "\" of a text box is not shown";
                    if (found != std::string::npos)
                        at = found + word.size();
                }
            }
        }
        EXPECT_GE(boxes, 2u) << name;
    }
}

TEST(DocLibreOfficeOracle, AFootersRightTabAndRuleReachThePage)
{
    // FancyFoot.doc: the footer's page number stands at the right tab stop its style gives
    // (LibreOffice draws "Page" at x 511.2 pt of both pages), under a line the paragraph's top
    // border draws. Converted, laid out and paginated as the program shows it.
    auto package = open_doc(read_bytes(shared_corpus() / "doc/poi/FancyFoot.doc"));
    ASSERT_FALSE(package.is_error());
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout layout;
    rendering::PageCollector canvas;
    rendering::LayoutPackage::update_until_paginated(context, layout, *package, canvas, 2048);
    auto const* paginated = layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_EQ(paginated->pages.size(), 2u);
    for (auto const& page : paginated->pages) {
        ASSERT_TRUE(page.footer && !page.footer->empty());
        std::optional<float> page_word;
        bool ruled = false;
        for (auto const& node : *page.footer) {
            if (auto const* paragraph = node.as_paragraph(); paragraph && paragraph->borders() && paragraph->borders()->top)
                ruled = true;
            node.for_each_line([&](rendering::ShapedLine const& line) {
                if (!line.row_text || line.row_text->rows.empty())
                    return;
                auto const laid_out = rendering::TextCache::row_glyphs(line.row_text);
                auto const& glyphs = laid_out->rows.front().glyphs;
                for (size_t g = 0; g + 3 < glyphs.size(); ++g) {
                    if (glyphs[g].chr == 'P' && glyphs[g + 1].chr == 'a' && glyphs[g + 2].chr == 'g' && glyphs[g + 3].chr == 'e')
                        page_word = (line.x + glyphs[g].x) * context.points_per_unit;
                }
            });
        }
        ASSERT_TRUE(page_word);
        EXPECT_NEAR(*page_word, 511.2f, 2.0f);
        EXPECT_TRUE(ruled);
    }
}
