// The walks that read only the pages' text (the canvas's count, the word count, the defined
// terms) render lines that shed their glyphs from their text, without laying them out again:
// on real documents, what they read is what the full layout gives, page by page, line by line,
// and what they find (counts, words, word bounds, term uses) is what a layout that kept every
// glyph finds.
#include "quarvel/annotator/Annotations.h"

#include "document/Statistics.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/text/TextLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace quarvel::annotator {

namespace {

// A corpus document laid out as the window lays it out, its lines shedding their glyphs or
// keeping them.
struct TextOnlyLaidOut {
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    document::DocumentHandle handle;

    TextOnlyLaidOut(std::string const& relative, bool shed)
    {
        auto opened = docx::Docx::open(quarvel::test::read_file(quarvel::test::shared_corpus_file(relative)));
        if (opened.is_error()) {
            ADD_FAILURE() << relative << " does not open";
            return;
        }
        auto record = document::OpenDocument::from_docx(relative, opened.release_value());
        record.layout.emplace();
        for (int frame = 0; frame < 3 && record.layout->package.stage() != rendering::LayoutStage::Paginated; ++frame) {
            rendering::FontSet::prepare_frame(context, 1.0f, 2048);
            for (auto& [key, slot] : context.font_sets)
                slot->shed_glyphs = shed;
            rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
        }
        handle = document::DocumentHandle::make(std::move(record));
    }
};

// Every field of a glyph but its place.
auto glyph_text(rendering::LayoutGlyph const& glyph)
{
    return std::tuple { glyph.code_point, glyph.kind, glyph.color, glyph.vertical_align, glyph.style, bool(glyph.underline), bool(glyph.double_underline),
        bool(glyph.strikethrough), bool(glyph.double_strikethrough), bool(glyph.continues_character) };
}

// Two renderings of one page's blocks: the same blocks, lines in the same places, glyphs the
// same but for their places. Counts the lines and glyphs compared.
struct BlockComparison {
    std::string where;
    // Block ids are the model's: the same only within one opened document.
    bool same_document { true };
    size_t lines { 0 };
    size_t glyphs { 0 };

    void blocks(std::vector<rendering::LayoutBlock> const& text_only, std::vector<rendering::LayoutBlock> const& placed)
    {
        ASSERT_EQ(text_only.size(), placed.size()) << where;
        for (size_t b = 0; b < placed.size(); ++b) {
            auto const& a = text_only[b];
            auto const& e = placed[b];
            ASSERT_EQ(a.kind, e.kind) << where;
            if (same_document) {
                EXPECT_EQ(a.block_id, e.block_id) << where;
            }
            EXPECT_EQ(a.is_split, e.is_split) << where;
            EXPECT_EQ(a.repeated, e.repeated) << where;
            EXPECT_TRUE(a.comment_id == e.comment_id) << where;
            EXPECT_EQ(a.rect, e.rect) << where;
            if (a.kind == rendering::LayoutBlockKind::Line) {
                ++lines;
                ASSERT_EQ(a.glyphs.size(), e.glyphs.size()) << where << " line " << lines;
                for (size_t g = 0; g < e.glyphs.size(); ++g)
                    ASSERT_EQ(glyph_text(a.glyphs[g]), glyph_text(e.glyphs[g])) << where << " line " << lines << " glyph " << g;
                glyphs += e.glyphs.size();
            }
            blocks(a.children, e.children);
        }
    }

    void page(rendering::PageLayout const& text_only, rendering::PageLayout const& placed)
    {
        blocks(text_only.header, placed.header);
        blocks(text_only.body, placed.body);
        ASSERT_EQ(text_only.footnotes.size(), placed.footnotes.size()) << where;
        for (size_t n = 0; n < placed.footnotes.size(); ++n)
            blocks(text_only.footnotes[n].blocks, placed.footnotes[n].blocks);
        ASSERT_EQ(text_only.endnotes.size(), placed.endnotes.size()) << where;
        for (size_t n = 0; n < placed.endnotes.size(); ++n)
            blocks(text_only.endnotes[n].blocks, placed.endnotes[n].blocks);
        blocks(text_only.footer, placed.footer);
    }
};

// An item's cursor, its glyphs' text and its word starts.
struct ItemText {
    cursor::Cursor cursor;
    std::vector<decltype(glyph_text(rendering::LayoutGlyph {}))> glyphs;
    std::vector<cursor::Cursor> words;

    bool operator==(ItemText const&) const = default;
};

std::vector<ItemText> items_of(cursor::Canvas const& canvas, cursor::Canvas::ItemGlyphs glyphs)
{
    std::vector<ItemText> items;
    canvas.for_each_item([&](cursor::CanvasItem const& item) {
        ItemText& text = items.emplace_back(ItemText { item.cursor, {}, item.word_boundaries() });
        for (auto const& glyph : item.glyphs)
            text.glyphs.push_back(glyph_text(glyph));
    }, glyphs);
    return items;
}

using TermUse = std::tuple<size_t, size_t, std::string>;

std::vector<TermUse> uses_of(std::vector<document::Annotation> const& uses)
{
    std::vector<TermUse> keys;
    for (auto const& use : uses)
        keys.emplace_back(use.start, use.end, use.link->term);
    return keys;
}

// What the term pass finds in a document by its own definitions: the page-by-page pass and the
// whole one.
std::pair<std::vector<TermUse>, std::vector<TermUse>> term_uses(document::DocumentHandle const& handle)
{
    document::DefinedTerms terms([] { return rendering::monotonic_now() + std::chrono::hours(1); });
    document::DocumentHandle const open[] = { handle };
    update_defined_terms(terms, open);
    auto record = handle.read();
    document::TermPages pages;
    return { uses_of(build_annotations(terms, handle, *record, nullptr, pages)), uses_of(build_annotations(terms, handle, *record)) };
}

// Documents with lists, tabs, fields, notes, tables, headers and footers, and defined terms.
char const* const text_only_documents[] = {
    "docx/legal/common-paper-mutual-nda.docx",
    "docx/legal/common-paper-design-partner-agreement.docx",
    "docx/legal/common-paper-order-form.docx",
    "docx/legal/openagreements-restrictive-covenant-ohio.docx",
    "docx/legal/openagreements-employment-offer-letter.docx",
    "docx/legal/openagreements-confidentiality-invention-assignment-agreement-fill.docx",
    "docx/poi/bug65649.docx",
};

}

TEST(TextOnlyWalks, ShedLinesReadAsTheFullLayoutOnCorpusDocuments)
{
    size_t shed_lines = 0;
    for (char const* relative : text_only_documents) {
        SCOPED_TRACE(relative);
        TextOnlyLaidOut const shed(relative, true);
        TextOnlyLaidOut const kept(relative, false);
        auto const shed_record = shed.handle.read();
        auto const kept_record = kept.handle.read();
        auto const& canvas = shed_record->canvas;
        ASSERT_TRUE(canvas.is_built());
        ASSERT_TRUE(kept_record->canvas.is_built());
        auto const pages = canvas.pages();
        ASSERT_EQ(pages.size(), kept_record->canvas.pages().size());

        // Page by page: the text read without laying out against the lines laid out again, and
        // against the layout that kept its glyphs.
        for (size_t p = 0; p < pages.size(); ++p) {
            // A short document's pages stay rendered from its count: read from the text here.
            pages[p]->release();
            uint64_t const laid_out_before = rendering::text_bytes_laid_out();
            auto const text_only = pages[p]->text_layout();
            EXPECT_EQ(rendering::text_bytes_laid_out(), laid_out_before) << "page " << p << " laid text out";
            BlockComparison again { "page " + std::to_string(p) + " laid out again" };
            again.page(*text_only, *pages[p]->transient_layout());
            BlockComparison full { "page " + std::to_string(p) + " of the kept glyphs", false };
            full.page(*text_only, *kept_record->canvas.pages()[p]->transient_layout());
            EXPECT_EQ(again.glyphs, full.glyphs);
            shed_lines += again.lines;
        }

        // The canvas counted from the text alone, its items' text and word bounds, the word
        // count and the term uses, against the layout that kept its glyphs.
        EXPECT_EQ(canvas.item_count(), kept_record->canvas.item_count());
        EXPECT_EQ(canvas.glyphs_before(canvas.item_count()), kept_record->canvas.glyphs_before(kept_record->canvas.item_count()));
        auto const items = items_of(canvas, cursor::Canvas::ItemGlyphs::TextOnly);
        EXPECT_EQ(items.size(), canvas.item_count());
        EXPECT_TRUE(items == items_of(kept_record->canvas, cursor::Canvas::ItemGlyphs::Placed));
        EXPECT_TRUE(items == items_of(canvas, cursor::Canvas::ItemGlyphs::Placed));
        auto const statistics = document::document_statistics(canvas);
        auto const kept_statistics = document::document_statistics(kept_record->canvas);
        EXPECT_EQ(statistics.words, kept_statistics.words);
        EXPECT_EQ(statistics.characters, kept_statistics.characters);
        EXPECT_GT(statistics.words, 100u);
        // Nothing a walk read stayed rendered.
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_FALSE(pages[p]->is_rendered()) << "page " << p;
    }
    EXPECT_GT(shed_lines, 10'000u);
}

TEST(TextOnlyWalks, TermUsesOfShedLinesAreThoseOfKeptGlyphsOnCorpusDocuments)
{
    size_t uses = 0;
    for (char const* relative : text_only_documents) {
        SCOPED_TRACE(relative);
        TextOnlyLaidOut const shed(relative, true);
        TextOnlyLaidOut const kept(relative, false);
        // The pages a short document's count kept rendered are read from their text.
        for (auto const& page : shed.handle.read()->canvas.pages())
            page->release();
        auto const [paged, whole] = term_uses(shed.handle);
        auto const [kept_paged, kept_whole] = term_uses(kept.handle);
        EXPECT_EQ(paged, kept_paged);
        EXPECT_EQ(whole, kept_whole);
        EXPECT_EQ(paged, whole);
        uses += paged.size();
    }
    EXPECT_GT(uses, 100u);
}

}
