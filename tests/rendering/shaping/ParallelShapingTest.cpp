// Long lists of blocks are shaped on several threads: the shaped stage and the pages are the
// ones shaping on one thread gives, glyph for glyph.
#include "rendering/LayoutDump.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/tessellation/RowTessellator.h"
#include "rendering/shaping/ShapingThreads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <new>
#include <set>
#include <span>
#include <thread>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// Every glyph of every line of the nodes, with its place and advance, one line a row.
void append_glyphs(std::span<LayoutNode const> nodes, std::string& out);

void append_glyphs(LayoutNode const& node, std::string& out)
{
    if (auto const* paragraph = node.as_paragraph()) {
        append_glyphs(paragraph->items, out);
    } else if (auto const* line = node.as_line()) {
        out += "line " + std::to_string(line->x) + ":";
        if (line->row_text) {
            auto const meshes = RowTessellator::tessellate(*line->row_text);
            for (size_t r = 0; r < line->row_text->rows.size(); ++r) {
                for (auto const& glyph : line->row_text->rows[r].glyphs)
                    out += " " + std::to_string(glyph.chr) + "@" + std::to_string(glyph.x) + "," + std::to_string(glyph.y) + "+" + std::to_string(glyph.advance);
                out += " |" + std::to_string(meshes[r].mesh.vertices.size());
            }
        }
        out += "\n";
        append_glyphs(line->objects(), out);
        for (auto const& note : line->footnotes())
            append_glyphs(note.nodes, out);
        for (auto const& note : line->endnotes())
            append_glyphs(note.nodes, out);
    } else if (auto const* container = node.as_container()) {
        append_glyphs(container->children, out);
    }
}

void append_glyphs(std::span<LayoutNode const> nodes, std::string& out)
{
    for (auto const& node : nodes)
        append_glyphs(node, out);
}

struct ThreadedLayout {
    std::string shaped;
    std::string glyphs;
    std::string pages;
    size_t page_count { 0 };
    // The text cache after the layout: its entries, and those holding their rows.
    size_t cached { 0 };
    size_t cached_with_rows { 0 };
    // The rows of the shaped stage's lines that the cache does not hold: a text laid out
    // again on another thread rather than taken from the one that laid it out first.
    size_t rows_outside_cache { 0 };
    // The most threads that took blocks of one list, and the blocks shaped.
    size_t threads_worked { 0 };
    uint64_t blocks_shaped { 0 };
};

// A whole layout in a context of its own (its own font set and text cache), shaped on
// `threads` threads.
ThreadedLayout lay_out_on_threads(docx::Docx& document, size_t threads)
{
    auto context = builtin_font_context();
    context.shaping_threads = threads;
    DocumentLayout layout;
    PageCollector canvas;
    // Every text of the documents fits: what the cache keeps is compared, not what it lets go.
    lay_out_until_paginated(context, layout, document, canvas, [&] { context.font_set(font_set_key(1.0f))->text_cache_budget = size_t { 64 } << 20; });
    ThreadedLayout result;
    if (auto const* shaped = layout.package.shaped()) {
        result.shaped = LayoutDump::dump(shaped->sections);
        for (auto const& section : shaped->sections)
            append_glyphs(section.body, result.glyphs);
    }
    std::vector<PageLayout> pages;
    for (auto const& page : canvas.pages)
        pages.push_back(*page->layout());
    result.pages = LayoutDump::dump(pages);
    result.page_count = pages.size();
    result.threads_worked = layout.shaping.threads;
    result.blocks_shaped = layout.shaping.blocks;
    std::set<LaidOutText const*> cached_rows;
    if (auto slot = context.font_set(font_set_key(1.0f))) {
        std::lock_guard lock(slot->mutex);
        result.cached = slot->text_cache.size();
        for (auto const& [key, entry] : slot->text_cache) {
            result.cached_with_rows += entry.cut ? 1 : 0;
            if (entry.cut) {
                for (auto const& row : entry.cut->rows)
                    cached_rows.insert(row.get());
            }
        }
    }
    if (auto* shaped = layout.package.shaped()) {
        std::set<LaidOutText const*> outside;
        for (auto& section : shaped->sections) {
            for (auto& node : section.body) {
                node.for_each_line([&](ShapedLine& line) {
                    if (line.row_text && !cached_rows.contains(line.row_text.get()))
                        outside.insert(line.row_text.get());
                });
            }
        }
        result.rows_outside_cache = outside.size();
    }
    return result;
}

// One table of `row_count` rows between two paragraphs: two header rows repeated on every
// page, cells merged down and across, tables inside cells, rows taller than a page that split
// over pages, and texts met in many rows.
docx::Docx long_merged_table_document(int row_count)
{
    auto cell = [](std::string const& properties, std::string const& content) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/>" + properties + "</w:tcPr>" + content + "</w:tc>";
    };
    std::string const grid = "<w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    std::string const borders = "<w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\"/><w:right w:val=\"single\"/>"
                                "<w:insideH w:val=\"single\"/><w:insideV w:val=\"single\"/></w:tblBorders>";
    std::string const nested = "<w:tbl><w:tblPr>" + borders + "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1400\"/><w:gridCol w:w=\"1400\"/></w:tblGrid>"
        + "<w:tr>" + cell("", run_paragraph("Inner a")) + cell("", run_paragraph("Inner b")) + "</w:tr>"
        + "<w:tr>" + cell("", run_paragraph("Inner c")) + cell("", run_paragraph("Inner d with a longer text that wraps in its narrow cell")) + "</w:tr></w:tbl>"
        + run_paragraph("");
    std::string rows;
    for (int h = 0; h < 2; ++h)
        rows += "<w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("", run_paragraph("Heading " + std::to_string(h))) + cell("", run_paragraph("Party")) + cell("", run_paragraph("Terms")) + "</w:tr>";
    for (int r = 0; r < row_count; ++r) {
        std::string const name = "Row " + std::to_string(r);
        std::string const same = run_paragraph("The same clause in many rows");
        std::string cells;
        switch (r % 10) {
        case 0:
        {
            // Taller than the three rows it spans: the last of them grows.
            std::string merged;
            for (int k = 0; k < 6; ++k)
                merged += run_paragraph(name + " merged down three rows, line " + std::to_string(k));
            cells = cell("<w:vMerge w:val=\"restart\"/>", merged) + cell("", run_paragraph(name)) + cell("", same);
        }
            break;
        case 1:
        case 2:
            cells = cell("<w:vMerge/>", run_paragraph("")) + cell("", run_paragraph(name)) + cell("", same);
            break;
        case 4:
            cells = cell("<w:gridSpan w:val=\"2\"/>", run_paragraph(name + " across two columns")) + cell("", same);
            break;
        case 5:
            cells = cell("", run_paragraph(name)) + cell("", nested) + cell("", same);
            break;
        case 7: {
            std::string tall;
            for (int k = 0; k < 70; ++k)
                tall += run_paragraph(name + " line " + std::to_string(k) + " of a row taller than a page");
            cells = cell("", run_paragraph(name)) + cell("", same) + cell("", tall);
            break;
        }
        default:
            cells = cell("", run_paragraph(name)) + cell("", run_paragraph(name + " party")) + cell("", same);
        }
        rows += "<w:tr>" + cells + "</w:tr>";
    }
    PackageParts parts;
    parts.body = run_paragraph("Before the table") + "<w:tbl><w:tblPr>" + borders + "</w:tblPr>" + grid + rows + "</w:tbl>" + run_paragraph("After the table");
    return open_package(parts);
}

}

TEST(ParallelShaping, ShapesALongTableRowByRowAsOneThreadWould)
{
    docx::Docx document = long_merged_table_document(400);
    auto const serial = lay_out_on_threads(document, 1);
    auto const parallel = lay_out_on_threads(document, 4);
    // Forty rows taller than a page: every one of them splits.
    ASSERT_GE(serial.page_count, 40u);
    ASSERT_FALSE(serial.glyphs.empty());
    EXPECT_EQ(serial.page_count, parallel.page_count);
    EXPECT_TRUE(serial.shaped == parallel.shaped) << "the shaped stages differ";
    EXPECT_TRUE(serial.glyphs == parallel.glyphs) << "the glyphs differ";
    EXPECT_TRUE(serial.pages == parallel.pages) << "the pages differ";
    EXPECT_EQ(serial.blocks_shaped, parallel.blocks_shaped);
    EXPECT_EQ(serial.cached, parallel.cached);
    EXPECT_EQ(serial.rows_outside_cache, parallel.rows_outside_cache);
    // Three blocks in the body: only the table's rows could go to several threads.
    EXPECT_EQ(serial.threads_worked, 1u);
    EXPECT_GT(parallel.threads_worked, 1u) << "the table's rows were shaped on one thread";
    // The header rows stand at the top of the later pages.
    EXPECT_NE(parallel.pages.find("Heading 1"), parallel.pages.rfind("Heading 1"));
}

TEST(ParallelShaping, GivesTheLayoutOfShapingOnOneThread)
{
    struct Case {
        char const* what;
        std::function<docx::Docx()> document;
        size_t at_least_pages;
    };
    Case const cases[] = {
        { "bug65649.docx", [] { return open_corpus_document("poi/bug65649.docx"); }, 1 },
        { "a long agreement", [] { return repeated_corpus_document("legal/common-paper-design-partner-agreement.docx", 20); }, 40 },
    };
    for (auto const& [what, make, at_least_pages] : cases) {
        docx::Docx document = make();
        auto const serial = lay_out_on_threads(document, 1);
        auto const parallel = lay_out_on_threads(document, 4);
        ASSERT_GE(serial.page_count, at_least_pages) << what;
        ASSERT_FALSE(serial.glyphs.empty()) << what;
        EXPECT_EQ(serial.page_count, parallel.page_count) << what;
        EXPECT_TRUE(serial.shaped == parallel.shaped) << what << ": the shaped stages differ";
        EXPECT_TRUE(serial.glyphs == parallel.glyphs) << what << ": the glyphs differ";
        EXPECT_TRUE(serial.pages == parallel.pages) << what << ": the pages differ";
        // The threads' texts went into the cache as shaping on one thread puts them.
        EXPECT_GT(parallel.cached, 0u) << what;
        EXPECT_EQ(serial.cached, parallel.cached) << what;
        EXPECT_EQ(serial.cached_with_rows, parallel.cached_with_rows) << what;
        // Texts met again in tables on other threads are the cache's rows, as on one thread.
        EXPECT_EQ(serial.rows_outside_cache, parallel.rows_outside_cache) << what;
        EXPECT_EQ(serial.threads_worked, 1u) << what;
        EXPECT_GT(parallel.threads_worked, 1u) << what << ": one thread shaped every block";
    }
}

TEST(ParallelShaping, CallsEveryIndexOnceOnSeveralThreads)
{
    for (size_t count : { size_t(0), size_t(1), size_t(15), size_t(1000) }) {
        std::vector<std::atomic<int>> calls(count);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        std::vector<std::set<std::thread::id>> numbered(4);
        size_t const worked = for_each_index_in_parallel(count, 4, [&](size_t i, size_t thread) {
            calls[i].fetch_add(1);
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            ASSERT_LT(thread, 4u);
            numbered[thread].insert(std::this_thread::get_id());
        });
        // Each thread has its own number.
        for (auto const& ids : numbered)
            EXPECT_LE(ids.size(), 1u) << count << " indices";
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(calls[i].load(), 1) << count << " indices, index " << i;
        EXPECT_LE(threads.size(), 4u);
        EXPECT_EQ(worked, threads.size()) << count << " indices";
        if (count == 0) {
            EXPECT_TRUE(threads.empty());
        }
    }
    // Calls that wait for a second thread to take indices: the count says both took some.
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::set<size_t> seen;
        size_t const worked = for_each_index_in_parallel(64, 4, [&](size_t, size_t thread) {
            std::unique_lock lock(mutex);
            seen.insert(thread);
            arrived.notify_all();
            arrived.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= 2; });
        });
        EXPECT_GE(seen.size(), 2u);
        EXPECT_EQ(worked, seen.size());
    }
    // What a call throws reaches the caller once every thread has stopped.
    std::atomic<size_t> done { 0 };
    EXPECT_THROW(for_each_index_in_parallel(1000, 4, [&](size_t i, size_t) {
        if (i == 500)
            throw std::bad_alloc();
        done.fetch_add(1);
    }),
        std::bad_alloc);
    EXPECT_LT(done.load(), 1000u);
    EXPECT_EQ(threads_for(1000, 4), 4u);
    EXPECT_EQ(threads_for(15, 4), 1u);
    EXPECT_EQ(threads_for(0, 4), 1u);
    EXPECT_EQ(shaping_threads(3), 3u);
    EXPECT_GE(shaping_threads(0), 1u);
    EXPECT_LE(shaping_threads(0), 8u);
}
