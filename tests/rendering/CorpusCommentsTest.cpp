// Comment boxes never move a page break: the agreements of ../shared/corpus/docx/legal and the
// documents of the pagination table, laid out as they are and again with comments added to
// some of their paragraphs, have the same pages with the same first body words. The boxes
// lengthen the pages they stand on; the footnotes and the footer go down with the page's foot.
#include "docx/core/PartReader.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NoteInsertion.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

// Paragraphs with text, in document order: the body's and those of table cells and content
// controls (not those of text boxes inside paragraphs).
void commentable_paragraphs(docx::ElementList& elements, std::vector<docx::P*>& into)
{
    for (auto& element : elements) {
        if (auto* paragraph = element.as<docx::P>()) {
            if (docx::first_text(element))
                into.push_back(paragraph);
            continue;
        }
        if (auto* children = element.children_mut())
            commentable_paragraphs(*children, into);
    }
}

// A lawyer's note of some length: `sentences` sentences, in one paragraph or two.
std::string lawyers_remark(int sentences)
{
    static constexpr std::string_view said[] = {
        "Check this clause against the client's instructions before the draft goes out.",
        "The other side asked for a shorter notice period here; we said we would consider it.",
        "This definition is narrower than the one in the master agreement and may leave the affiliates out.",
        "Please confirm that the cap on liability still matches the fees in the order form.",
    };
    std::string text;
    for (int i = 0; i < sentences; ++i) {
        if (!text.empty())
            text += ' ';
        text += said[static_cast<size_t>(i) % std::size(said)];
    }
    return text;
}

// Adds `count` comments spread over the document's paragraphs, each over the paragraph's whole
// text; gives their ids. A document of fewer paragraphs takes several on one paragraph.
std::set<int64_t> add_comments(docx::Docx& document, int count)
{
    std::vector<docx::P*> paragraphs;
    commentable_paragraphs(document.document.body.children, paragraphs);
    std::set<int64_t> ids;
    if (paragraphs.empty())
        return ids;
    docx::register_part(document, docx::PartKind::Comments);
    for (int k = 0; k < count; ++k) {
        auto const at = static_cast<size_t>((static_cast<double>(k) + 0.5) * static_cast<double>(paragraphs.size()) / count) % paragraphs.size();
        docx::P& paragraph = *paragraphs[at];
        int64_t const id = docx::add_comment(document.comments, "A. Lawyer", "AL", "2026-12-28T09:00:00Z", lawyers_remark(3 + 4 * (k % 3)));
        if (k % 2 == 1) {
            // A second paragraph in every other comment.
            auto& comment = document.comments.children.back();
            comment.children_mut()->push_back(docx::parse_fixed_element("<w:p><w:r><w:t>" + lawyers_remark(5) + "</w:t></w:r></w:p>"));
        }
        std::string const number = std::to_string(id);
        paragraph.children.insert(paragraph.children.begin(), docx::parse_fixed_element("<w:commentRangeStart w:id=\"" + number + "\"/>"));
        paragraph.children.push_back(docx::parse_fixed_element("<w:commentRangeEnd w:id=\"" + number + "\"/>"));
        paragraph.children.push_back(docx::parse_fixed_element("<w:r><w:commentReference w:id=\"" + number + "\"/></w:r>"));
        ids.insert(id);
    }
    return ids;
}

// What is compared of a document's pages (blank pages put in for a section's parity left
// out, as exports leave them out).
struct Pages {
    bool paginated { false };
    std::vector<std::string> first_words;
    // Per page: how far the footer's foot and the footnotes' foot stand above the page's foot.
    std::vector<float> footer_rise;
    std::vector<float> notes_rise;
    std::vector<float> lengthened;
    // Per page: whether a body node or box runs into the one before it, or the body into the
    // footnotes or the footer.
    std::vector<bool> overlaps;
    size_t boxes { 0 };
};

float counted_bottom(std::vector<LayoutNode> const& nodes, float bottom)
{
    for (auto const& node : nodes) {
        if (node.is_counted() && std::isfinite(node.bounds().max_y))
            bottom = std::max(bottom, node.bounds().max_y);
    }
    return bottom;
}

float counted_top(std::vector<LayoutNode> const& nodes, float top)
{
    for (auto const& node : nodes) {
        if (node.is_counted() && std::isfinite(node.bounds().min_y))
            top = std::min(top, node.bounds().min_y);
    }
    return top;
}

Pages lay_out_commented(LayoutContext& context, docx::Docx& document, std::set<int64_t> const& added)
{
    Pages result;
    DocumentLayout layout;
    rendering::test::NullCanvas canvas;
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
    auto const* paginated = layout.package.paginated();
    if (!paginated)
        return result;
    result.paginated = true;
    for (auto const& page : paginated->pages) {
        if (page.inserted)
            continue;
        result.first_words.push_back(rendering::test::first_body_word(page));
        result.lengthened.push_back(page.lengthened);
        float const foot = page.page_rect.max_y;
        result.footer_rise.push_back(page.footer ? foot - counted_bottom(*page.footer, -1e9f) : 0.0f);
        float notes_top = 1e9f;
        float notes_bottom = -1e9f;
        for (auto const& note : page.footnotes) {
            notes_top = counted_top(note.nodes, notes_top);
            notes_bottom = counted_bottom(note.nodes, notes_bottom);
        }
        result.notes_rise.push_back(page.footnotes.empty() ? 0.0f : foot - notes_bottom);
        // The boxes against what stands before them, what follows them against the boxes, and
        // the boxes against the footnotes and the footer. The rest of the body stands as on the
        // page without comments, and so do the footnotes and the footer against the page's foot.
        bool overlap = false;
        float bottom = -1e9f;
        float boxes_bottom = -1e9f;
        for (auto const& node : page.body) {
            auto const* comment = node.as_comment();
            Rect const bounds = node.bounds();
            if (!node.is_counted() || !std::isfinite(bounds.min_y) || !std::isfinite(bounds.max_y) || bounds.max_y <= bounds.min_y)
                continue;
            if (comment) {
                overlap = overlap || bounds.min_y < bottom - 0.01f;
                boxes_bottom = std::max(boxes_bottom, bounds.max_y);
                if (added.contains(comment->comment_id))
                    ++result.boxes;
            } else {
                overlap = overlap || bounds.min_y < boxes_bottom - 0.01f;
            }
            bottom = std::max(bottom, bounds.max_y);
        }
        if (!page.footnotes.empty() && boxes_bottom > notes_top + 0.01f)
            overlap = true;
        if (page.footer && boxes_bottom > counted_top(*page.footer, 1e9f) + 0.01f)
            overlap = true;
        result.overlaps.push_back(overlap);
    }
    return result;
}

struct Subject {
    std::filesystem::path path;
    std::string name;
};

std::vector<Subject> subjects()
{
    std::vector<Subject> all;
    auto const legal = quarvel::test::shared_corpus_file("docx/legal");
    for (auto const& path : quarvel::test::files_with_extension(legal, ".docx"))
        all.push_back(Subject { path, "legal/" + path.filename().string() });
    // The documents of the pagination table.
    auto const corpus = quarvel::test::corpus_dir() / "docx";
    std::istringstream lines(quarvel::test::read_file(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/rendering/data/reference-pages.tsv"));
    std::string line;
    std::set<std::string> seen;
    while (std::getline(lines, line)) {
        std::string const relative = line.substr(0, line.find('\t'));
        if (relative.empty() || relative.starts_with("legal/") || !seen.insert(relative).second)
            continue;
        all.push_back(Subject { corpus / relative, relative });
    }
    return all;
}

// The differences of one document's pages with `count` comments from its pages without.
std::string compare_commented(LayoutContext& context, Subject const& subject, Pages const& plain, int count)
{
    auto opened = docx::Docx::open(quarvel::test::read_file(subject.path));
    if (opened.is_error())
        return {};
    docx::Docx document = opened.release_value();
    auto const ids = add_comments(document, count);
    Pages const commented = lay_out_commented(context, document, ids);
    std::string const where = subject.name + " with " + std::to_string(count) + " comments: ";
    if (!commented.paginated)
        return where + "not paginated\n";
    std::string differs;
    if (commented.first_words.size() != plain.first_words.size())
        differs += " " + std::to_string(commented.first_words.size()) + " pages against " + std::to_string(plain.first_words.size()) + ";";
    for (size_t p = 0; p < commented.first_words.size() && p < plain.first_words.size() && differs.size() < 300; ++p) {
        if (commented.first_words[p] != plain.first_words[p])
            differs += " page " + std::to_string(p + 1) + " starts \"" + commented.first_words[p] + "\" against \"" + plain.first_words[p] + "\";";
        if (std::abs(commented.footer_rise[p] - plain.footer_rise[p]) > 0.05f)
            differs += " page " + std::to_string(p + 1) + "'s footer is not at the page's foot;";
        if (std::abs(commented.notes_rise[p] - plain.notes_rise[p]) > 0.05f)
            differs += " page " + std::to_string(p + 1) + "'s footnotes are not at the body's foot;";
        if (commented.overlaps[p])
            differs += " page " + std::to_string(p + 1) + " draws a box or the body over another;";
    }
    if (commented.boxes != ids.size())
        differs += " " + std::to_string(commented.boxes) + " boxes placed of " + std::to_string(ids.size()) + ";";
    float lengthened = 0;
    for (float by : commented.lengthened)
        lengthened += by;
    if (!ids.empty() && !(lengthened > 0))
        differs += " no page lengthened;";
    return differs.empty() ? std::string() : where + differs + "\n";
}

}

TEST(CorpusComments, CommentsMoveNoPageBreak)
{
    auto const all = subjects();
    ASSERT_GT(all.size(), 58u);
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> compared { 0 };
    std::mutex report_lock;
    std::string report;
    // A few workers, each with fonts of its own; layout runs threads of its own besides.
    auto work = [&] {
        LayoutContext context = rendering::test::builtin_font_context();
        for (size_t i = next++; i < all.size(); i = next++) {
            auto opened = docx::Docx::open(quarvel::test::read_file(all[i].path));
            if (opened.is_error())
                continue;
            docx::Docx document = opened.release_value();
            Pages const plain = lay_out_commented(context, document, {});
            if (!plain.paginated)
                continue;
            std::string differs;
            for (int count : { 1, 5, 30 })
                differs += compare_commented(context, all[i], plain, count);
            ++compared;
            if (!differs.empty()) {
                std::lock_guard lock(report_lock);
                report += differs;
            }
        }
    };
    unsigned const workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers; ++w)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
    std::printf("documents laid out with and without comments: %zu\n", compared.load());
    EXPECT_GT(compared.load(), 58u);
    EXPECT_EQ(report, "");
}
