// Every paragraph's lines on the laid-out pages cover as many character positions as the model
// counts in it (its characters and the position after them), so that a key acts where the caret
// is drawn, whatever the paragraph holds before it.

#include "CursorFixture.h"

#include "cursor/Canvas.h"
#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "docx/core/ChildOrder.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace canvas_offsets {

// A paragraph as the canvas and the model name it.
using ParagraphKey = std::tuple<Story, uint64_t, ElementPath>;

// Character, after form and border are left out of the key, so that every line of a paragraph,
// wherever it starts, falls on one entry.
ParagraphKey key_of(Cursor const& cursor)
{
    return { cursor.container, cursor.section_i, cursor.path };
}

// The element names a paragraph holds below it, but for runs, texts and properties.
void gather_names(docx::Element const& element, std::set<std::string>& names)
{
    auto children = element.children();
    if (!children)
        return;
    for (auto const& child : *children) {
        // Properties and other children without content are passed over, since they take no
        // character positions.
        if (!holds_content(child.kind()))
            continue;
        std::string name(docx::element_name(child));
        if (name != "w:r" && name != "w:t")
            names.insert(name);
        // A nested paragraph is named as w:p but not entered: its characters belong to its own
        // count, not to that of the paragraph around it.
        if (!child.is(docx::Kind::P))
            gather_names(child, names);
    }
}

// One paragraph whose two counts differ. The difference is lines less model, so a model of 12 and
// lines of 10 give -2; the names only help the reader of the printed report see what content the
// paragraph holds.
struct Mismatch {
    std::string where;
    int64_t difference { 0 };
    std::set<std::string> names;
};

// The paragraphs of the body, headers and footers whose lines cover other than their model
// length and one position more.
std::vector<Mismatch> mismatches(docx::Docx& document, std::string const& name, size_t& compared)
{
    static rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    Canvas canvas;
    rendering::DocumentLayout layout;
    rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);

    // The positions each paragraph's lines cover, by page for a header or footer (its part
    // shown on many pages).
    std::map<ParagraphKey, std::map<uint64_t, uint64_t>> covered;
    canvas.for_each_item([&](CanvasItem const& item) {
        Cursor cursor = item.cursor;
        // Body and note lines stay under page 0, so that a paragraph running over several pages
        // still has one end.
        uint64_t page = 0;
        if (cursor.container.is_header_or_footer()) {
            auto const side = cursor.container.kind == StoryKind::Header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer;
            page = cursor.container.header_footer.page;
            // The canvas names a header or footer by page and place, the model by its part's id.
            // Without this translation the keys would never meet those that check_story looks up.
            auto id = docx::header_footer_for_page(document, cursor.section_i, side, page, cursor.container.header_footer.place);
            if (!id)
                return;
            cursor.container.header_footer = HeaderFooterRef::from_id(*id);
            // One part may be shown from several sections; with the section cleared they share a
            // key.
            cursor.section_i = 0;
        }
        uint64_t& end = covered[key_of(cursor)][page];
        // The furthest end is kept, not a sum, because a line's cursor already counts the lines
        // before it: lines of 6 and 5 characters start at 0 and 6 and end at 11.
        end = std::max<uint64_t>(end, cursor.char_i + item.glyphs.size());
    }, Canvas::ItemGlyphs::TextOnly);

    std::vector<Mismatch> found;
    auto check_story = [&](std::span<docx::Element const> list, Story const& story, std::string const& story_name) {
        size_t index = 0;
        for_each_paragraph(list, story, [&](docx::P const& paragraph, std::optional<Cursor> const& cursor) {
            // Counted before anything is skipped, so the number in a report is the paragraph's
            // place in its story.
            ++index;
            if (!cursor)
                return;
            auto it = covered.find(key_of(*cursor));
            // A paragraph with no line on the pages is neither compared nor counted as a mismatch.
            if (it == covered.end())
                return;
            ++compared;
            int64_t const model = static_cast<int64_t>(elements_length(paragraph.children));
            // Starts as the model's length and gives way to a page that differs, so one wrong page
            // is enough to report a part shown on many. Where several differ, the last of them is
            // reported.
            int64_t shown = model;
            for (auto const& [page, end] : it->second) {
                if (static_cast<int64_t>(end) != model)
                    shown = static_cast<int64_t>(end);
            }
            if (model == shown)
                return;
            Mismatch mismatch;
            std::ostringstream where;
            where << name << " " << story_name << " paragraph " << index << " (model " << model << ", lines " << shown << ")";
            mismatch.where = where.str();
            mismatch.difference = shown - model;
            for (auto const& child : paragraph.children) {
                if (holds_content(child.kind())) {
                    std::string child_name(docx::element_name(child));
                    if (child_name != "w:r")
                        mismatch.names.insert(child_name);
                    gather_names(child, mismatch.names);
                }
            }
            found.push_back(std::move(mismatch));
        });
    };
    check_story(document.document.body.children, Story::body(), "body");
    for (auto const* notes : { &document.footnotes.children, &document.endnotes.children }) {
        for (auto const& note : *notes) {
            auto id = docx::note_id(note);
            // Without an id no Story can name the note, so its lines could not be looked up.
            if (!id || !note.children())
                continue;
            // Both lists hold the same type, so the list's address tells footnotes from endnotes.
            bool const footnote = notes == &document.footnotes.children;
            check_story(*note.children(), footnote ? Story::footnote(*id) : Story::endnote(*id), (footnote ? "footnote " : "endnote ") + std::to_string(*id));
        }
    }
    for (auto const& [id, part] : document.document.relationships.parts) {
        if (!part)
            continue;
        auto children = part->children();
        if (!children)
            continue;
        bool const header = part->is(docx::Kind::Hdr);
        // The relationships may lead to other kinds of parts; only header and footer roots go on.
        if (!header && !part->is(docx::Kind::Ftr))
            continue;
        auto ref = HeaderFooterRef::from_id(id);
        check_story(*children, header ? Story::header(ref) : Story::footer(ref), (header ? "header " : "footer ") + id);
    }
    return found;
}

}

TEST(CanvasOffsets, LinesCoverTheModelsCharactersInEveryCorpusParagraph)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    size_t total = 0;
    size_t opened_files = 0;
    size_t compared = 0;
    for (auto const& path : files) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        // A file that does not open is skipped; the check after the loop keeps this from hiding a
        // corpus that mostly fails to open.
        if (opened.is_error())
            continue;
        ++opened_files;
        docx::Docx document = opened.release_value();
        // The count of compared paragraphs is passed by reference and grows over all files.
        auto found = canvas_offsets::mismatches(document, std::filesystem::relative(path, quarvel::test::corpus_dir()).string(), compared);
        for (auto const& mismatch : found) {
            std::string names;
            for (auto const& n : mismatch.names)
                names += " " + n;
            // Mismatches are printed rather than failed one by one, so a single run lists them
            // all.
            std::cout << "mismatch " << mismatch.difference << ": " << mismatch.where << ":" << names << "\n";
        }
        total += found.size();
    }
    EXPECT_GT(opened_files, files.size() / 2);
    std::cout << "mismatching paragraphs: " << total << " of " << compared << "\n";
    // The strict counts hold only for the shared corpus; with another one the totals are just
    // printed.
    if (quarvel::test::corpus_is_shared()) {
        EXPECT_GT(compared, 20000u);
        EXPECT_EQ(total, 0u);
    }
}
