/*
 * Frames and shapes the corpus documents that open, plus a generated table nested 200 deep, and
 * places the results as galley pages. For the corpus, a checker descends the framed and the shaped
 * tree in step: lists of blocks lead to single blocks, paragraphs lead to their objects, notes and
 * comments, and those lead back to lists of blocks. Its counters run on from one document to the
 * next, so the test can end by demanding minimum totals, which a walk that reached little would
 * miss. The nested table is instead checked for its depth, its height and the text of its
 * outermost level.
 */
#include "docx/core/Element.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/Docx.h"
#include "rendering/LayoutDump.h"
#include "rendering/framing/Framer.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/ShapingFixture.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <span>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A text as the text layout reads it: bytes that are no character stand for U+FFFD.
std::string as_characters(std::string_view text)
{
    std::string characters;
    for (size_t offset = 0; offset < text.size();) {
        auto decoded = stdx::decode_utf8(text, offset);
        stdx::append_utf8(characters, decoded ? decoded->code_point : 0xFFFD);
        // A byte that does not decode moves the offset by one, so the loop still advances and the
        // bytes after it get their own try: 'a', 0xFF, 'b' gives a, U+FFFD, b.
        offset += decoded ? decoded->length : 1;
    }
    return characters;
}

// Walks a framed block and its shaped node side by side and checks every paragraph: its lines
// show its segments' text, no character lost or doubled, and every note and comment framed on
// it hangs on exactly one of its lines.
class Checker {
public:
    // Name put into the failure messages; the caller sets it before walking a document's sections.
    std::string document;
    // Counts paragraphs inside containers, notes and comments too, since these come back through
    // block().
    size_t paragraphs { 0 };
    size_t hung { 0 };

    // The framed block decides which kind the node must have. A failed ASSERT leaves only the
    // current call, so the walk goes on with the next sibling.
    void block(FramedBlock const& framed, LayoutNode const& node)
    {
        if (auto const* paragraph = framed.as_paragraph()) {
            ASSERT_TRUE(node.as_paragraph()) << document;
            return this->paragraph(*paragraph, *node.as_paragraph());
        }
        if (auto const* children = framed.child_blocks()) {
            ASSERT_TRUE(node.as_container()) << document;
            blocks(*children, node.as_container()->children);
            return;
        }
        // What is left is neither a paragraph nor a parent of blocks: an image must stay an image,
        // and any other kind must shape to an empty node.
        if (framed.kind == FramedBlockKind::Image)
            EXPECT_TRUE(node.as_image()) << document;
        else
            EXPECT_EQ(node.kind(), LayoutNodeKind::Empty) << document;
    }

    void blocks(std::vector<FramedBlock> const& framed, std::vector<LayoutNode> const& nodes)
    {
        // Pairs are matched by index, so the sizes must agree before the loop reads nodes[i].
        ASSERT_EQ(framed.size(), nodes.size()) << document;
        for (size_t i = 0; i < framed.size(); ++i)
            block(framed[i], nodes[i]);
    }

private:
    // Joins the text of all segments and of all lines before comparing, so where the lines break
    // does not matter: segments "ab" and "cd" match lines "a", "bc", "d". Objects are gathered
    // apart from the text and paired by their order.
    void paragraph(FramedParagraph const& framed, ShapedParagraph const& shaped)
    {
        ++paragraphs;
        std::string expected;
        std::vector<FramedBlock const*> objects;
        for (size_t s = 0; s < framed.segments.size(); ++s) {
            expected += as_characters(framed.segments[s].text);
            for (auto const& object : framed.objects(s))
                objects.push_back(&object);
        }
        std::string shown;
        std::vector<LayoutNode const*> shaped_objects;
        size_t notes = 0;
        for (auto const& item : shaped.items) {
            if (auto const* line = item.as_line()) {
                shown += line_text(*line);
                notes += line->footnotes().size() + line->endnotes().size() + line->comments().size();
                checks_notes(framed, *line);
            } else {
                // An item that is not a line is taken to be the shaped form of a framed object.
                shaped_objects.push_back(&item);
            }
        }
        EXPECT_EQ(shown, expected) << document;
        size_t const framed_notes = framed.footnotes().size() + framed.endnotes().size() + framed.comments().size();
        // The totals catch a note that was lost or hung twice; note_content() catches a note whose
        // id or offset was never framed.
        EXPECT_EQ(notes, framed_notes) << document << ": " << expected.substr(0, 60);
        hung += notes;
        ASSERT_EQ(objects.size(), shaped_objects.size()) << document;
        for (size_t i = 0; i < objects.size(); ++i)
            block(*objects[i], *shaped_objects[i]);
    }

    // The content of the notes and comments hung on a line is checked like the body's.
    void checks_notes(FramedParagraph const& framed, ShapedLine const& line)
    {
        for (auto const& note : line.footnotes())
            note_content(framed.footnotes(), note);
        for (auto const& note : line.endnotes())
            note_content(framed.endnotes(), note);
        for (auto const& node : line.comments()) {
            auto const& comment = *node.as_comment();
            for (auto const& framed_comment : framed.comments()) {
                if (framed_comment.id == comment.comment_id) {
                    blocks(framed_comment.blocks, comment.blocks);
                    break;
                }
            }
        }
    }

    // Id and anchor must both match, so one id framed at two anchors counts as two notes, each
    // with its own content.
    void note_content(std::span<FramedNote const> framed, ShapedNote const& note)
    {
        for (auto const& framed_note : framed) {
            if (framed_note.id == note.note_id && framed_note.anchor == note.offset) {
                blocks(framed_note.blocks, note.nodes);
                return;
            }
        }
        ADD_FAILURE() << document << ": a shaped note that was not framed, " << note.note_id;
    }
};

docx::Element text_paragraph_element(std::string text)
{
    docx::P paragraph;
    docx::R run;
    run.add_text(std::move(text));
    paragraph.add_run(std::move(run));
    return docx::Element::make<docx::P>(std::move(paragraph));
}

size_t node_depth(LayoutNode const& node)
{
    size_t deepest = 0;
    if (auto const* paragraph = node.as_paragraph()) {
        for (auto const& item : paragraph->items)
            deepest = std::max(deepest, node_depth(item));
    } else if (auto const* container = node.as_container()) {
        for (auto const& child : container->children)
            deepest = std::max(deepest, node_depth(child));
    }
    return deepest + 1;
}

}

TEST(CorpusShaping, EveryDocumentShapesWithEveryCharacterAndNoteInPlace)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    LayoutContext context = builtin_font_context();
    size_t shaped_documents = 0;
    Checker checker;
    for (auto const& path : files) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        // A file that does not open is passed over; the check on shaped_documents at the end
        // limits how many may be.
        if (opened.is_error())
            continue;
        docx::Docx document = opened.release_value();
        auto stages = frame_document(document, context);
        auto slot = context_slot(context);
        ASSERT_TRUE(slot);
        auto sections = shape_sections(stages.framed.sections, *slot);
        ++shaped_documents;
        checker.document = path.filename().string();
        ASSERT_EQ(sections.size(), stages.framed.sections.size());
        for (size_t s = 0; s < sections.size(); ++s) {
            checker.blocks(stages.framed.sections[s].body, sections[s].body);
            auto const& framed_separator = stages.framed.sections[s].footnote_separator;
            // Both sides must agree on having a separator before either is dereferenced.
            ASSERT_EQ(framed_separator.has_value(), sections[s].footnote_separator.has_value());
            if (framed_separator)
                checker.blocks(framed_separator->blocks, sections[s].footnote_separator->nodes);
        }
        // Placing and rendering every node completes too.
        auto pages = galley_pages(sections, stages.framed.sections);
        EXPECT_EQ(pages.size(), stages.framed.sections.size()) << path;
    }
    // More than half must have been shaped; the division rounds down, so 5 files need at least 3.
    EXPECT_GT(shaped_documents, files.size() / 2);
    EXPECT_GT(checker.paragraphs, 20000u);
    EXPECT_GT(checker.hung, 40u);
}

TEST(CorpusShaping, ATableNested200DeepShapesAndArrangesWithinTheDepthBound)
{
    docx::Element content = text_paragraph_element("deepest");
    // Builds from the inside out: each pass wraps the content so far in a table of one cell,
    // followed by a paragraph naming the level. "level 0" therefore stands beside "deepest", and
    // "level 199" is in the outermost cell.
    for (int depth = 0; depth < 200; ++depth) {
        std::vector<uint32_t> const widths { 2000 };
        docx::Tbl table = docx::Tbl::make(widths);
        docx::Tr row = docx::Tr::make();
        docx::Tc cell = docx::Tc::make();
        cell.children.push_back(std::move(content));
        cell.children.push_back(text_paragraph_element("level " + std::to_string(depth)));
        row.children.push_back(docx::Element::make<docx::Tc>(std::move(cell)));
        table.children.push_back(docx::Element::make<docx::Tr>(std::move(row)));
        content = docx::Element::make<docx::Tbl>(std::move(table));
    }
    docx::Docx document = open_package(PackageParts { "<w:p/>" });
    // The table goes before the package's own empty paragraph, which is why the body has two nodes
    // and the table is node 0.
    document.document.body.children.insert(document.document.body.children.begin(), std::move(content));

    LayoutContext context = builtin_font_context();
    auto stages = frame_document(document, context);
    auto slot = context_slot(context);
    auto sections = shape_sections(stages.framed.sections, *slot);
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].body.size(), 2u);
    LayoutNode& table = sections[0].body[0];
    ASSERT_TRUE(table.as_container());
    EXPECT_LE(node_depth(table), Framer::max_block_depth + 3);
    // The lower limit shows that the bound above is not met merely by cutting the nest short.
    EXPECT_GT(node_depth(table), 200u);
    // Arranging a clone leaves the sections as shaping made them for the placement below.
    LayoutNode copy = table.clone();
    copy.arrange();
    EXPECT_GT(copy.height(), 0);
    auto pages = galley_pages(sections, stages.framed.sections);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(LayoutDump::dump(pages).find("\"level 199\""), std::string::npos);
}
