/*
 * Checks how far an applied edit sets a document's layout back, and which blocks it names for
 * relaying. The usual path is to open a document, put a layout in it, place document.cursor, send
 * a request through apply_locked, then read the layout's stage and edit_summary. Loops that apply
 * edits build a new document and editor on each pass, so no case sees the changes of another. One
 * test goes through the editor's queue instead, and one calls inserted_and_removed on hand-made id
 * windows, with no document at all. Positions and block indices are tied to the order of
 * paragraphs in the models, so a changed model needs its expected values changed too.
 */
#include "document/Editor.h"

#include "EditSequence.h"
#include "StructuresFixture.h"
#include "cursor/ElementText.h"
#include "docx/core/PartReader.h"
#include "rendering/LayoutContext.h"
#include "rendering/PageCollector.h"

#include <gtest/gtest.h>

namespace quarvel::document {

using cursor::Cursor;
using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
using cursor::PropertyChange;
using cursor::test::body_at;
using rendering::LayoutStage;
namespace edit = cursor::edit;

namespace {

// The first position in a table cell of the structures fixture.
Cursor in_table(docx::Docx const& model)
{
    for (auto const& at : quarvel::document::test::edit_positions(model)) {
        // A path deeper than 0 goes down from a body block into its content, as { 4, 0, 0, 1 }
        // does further down; a plain body paragraph has depth 0.
        if (at.path.depth > 0)
            return at;
    }
    // ADD_FAILURE marks the test failed but carries on, which a function with a return value
    // needs: the ASSERT macros return without one. The caller then goes on with a default cursor.
    ADD_FAILURE() << "no table in the fixture";
    return {};
}

// Names a block that stands directly in the body: within stays empty, which sets it apart from a
// block inside a table cell.
rendering::BlockLocation body_block(uint64_t index)
{
    return rendering::BlockLocation { rendering::StoryKind::Body, "", 0, index };
}

// Here index is the body index of the table, and within leads down from it by row, cell and
// paragraph. So cell_block(4, { 0, 0, 1 }) is the second paragraph in the first cell of the table
// at body block 4, the same place as the path { 4, 0, 0, 1 }.
rendering::BlockLocation cell_block(uint64_t index, std::vector<uint64_t> within)
{
    auto location = body_block(index);
    location.within = std::move(within);
    return location;
}

}

// Every kind against a laid-out document: the blocks it touched relaid (the pages kept and an
// edit summary left), everything from the framed stage on, or everything.
TEST(EditTransaction, TheStageLeftAfterEachKind)
{
    // Picks how a case gets its place. Text, Link, Table and Comment set document.cursor and leave
    // the request's target an empty caret; Range gives both ends in the target and leaves the
    // cursor alone.
    enum class Where : uint8_t {
        Text,
        Link,
        Table,
        Comment,
        Range,
    };
    struct Case {
        char const* name;
        // A function rather than a stored payload: the table is const, while the loop adds to the
        // Batch payload and moves each payload into its EditOp.
        std::function<EditOp::Payload()> payload;
        Where where;
        // The stage the layout must be left at. It also settles whether a summary is expected:
        // Empty means none, any other stage means there is one.
        LayoutStage stage;
    };
    // Changes properties of a section that is already there and adds none, so its case expects
    // Numbered, where InsertSectionBreak expects Empty.
    auto section = [] { return edit::SetProperties { PropertyChange::section(docx::parse_fixed<docx::SectPr>("<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"20160\"/></w:sectPr>")) }; };
    // A name without a space stands for one kind of edit. A space marks a further variant of
    // SetProperties, and the count check after the table relies on this, so a new variant needs a
    // space in its name and a new kind must have none.
    std::vector<Case> const cases {
        { "InsertText", [] { return edit::InsertText { "typed" }; }, Where::Text, LayoutStage::Paginated },
        { "PasteHtml", [] { return edit::PasteHtml { "x", "<p>pasted <b>bold</b></p>" }; }, Where::Text, LayoutStage::Paginated },
        { "InsertStyledText", [] { return edit::InsertStyledText { std::nullopt, "styled" }; }, Where::Range, LayoutStage::Paginated },
        { "SplitParagraph", [] { return edit::SplitParagraph {}; }, Where::Text, LayoutStage::Paginated },
        { "InsertPageBreak", [] { return edit::InsertPageBreak {}; }, Where::Text, LayoutStage::Numbered },
        // A new section: the section count changes, nothing holds.
        { "InsertSectionBreak", [] { return edit::InsertSectionBreak {}; }, Where::Text, LayoutStage::Empty },
        { "InsertHyperlink", [] { return edit::InsertHyperlink { "site", "https://example.com/" }; }, Where::Text, LayoutStage::Paginated },
        { "EditHyperlink", [] { return edit::EditHyperlink { "site", "https://example.com/" }; }, Where::Link, LayoutStage::Paginated },
        // The hyperlink character style may be all the paragraph had: restyle everything.
        { "RemoveHyperlink", [] { return edit::RemoveHyperlink {}; }, Where::Link, LayoutStage::Empty },
        { "InsertTable", [] { return edit::InsertTable { 2, 2 }; }, Where::Text, LayoutStage::Paginated },
        { "DeleteTable", [] { return edit::DeleteTable {}; }, Where::Table, LayoutStage::Paginated },
        { "DeleteTableRow", [] { return edit::DeleteTableRow {}; }, Where::Table, LayoutStage::Paginated },
        { "ResizeTableColumn", [] { return edit::ResizeTableColumn { {}, 200 }; }, Where::Table, LayoutStage::Paginated },
        { "SetTableRowHeight", [] { return edit::SetTableRowHeight { {}, 600 }; }, Where::Table, LayoutStage::Paginated },
        { "InsertComment", [] { return edit::InsertComment {}; }, Where::Text, LayoutStage::Numbered },
        { "DeleteComment", [] { return edit::DeleteComment {}; }, Where::Comment, LayoutStage::Numbered },
        { "InsertFootnote", [] { return edit::InsertFootnote {}; }, Where::Text, LayoutStage::Numbered },
        { "InsertEndnote", [] { return edit::InsertEndnote {}; }, Where::Text, LayoutStage::Numbered },
        { "EditHeader", [] { return edit::EditHeader {}; }, Where::Text, LayoutStage::Numbered },
        { "EditFooter", [] { return edit::EditFooter {}; }, Where::Text, LayoutStage::Numbered },
        { "DeleteForward", [] { return edit::DeleteForward {}; }, Where::Text, LayoutStage::Paginated },
        { "DeleteBackward", [] { return edit::DeleteBackward {}; }, Where::Range, LayoutStage::Paginated },
        { "InsertLineBreak", [] { return edit::InsertLineBreak {}; }, Where::Text, LayoutStage::Paginated },
        { "InsertTab", [] { return edit::InsertTab {}; }, Where::Text, LayoutStage::Paginated },
        { "ToggleRunProperties", [] { return edit::ToggleRunProperties { docx::parse_fixed_element("<w:rPr><w:b/></w:rPr>") }; }, Where::Range, LayoutStage::Paginated },
        { "SetProperties run", [] { return edit::SetProperties { PropertyChange::run(docx::parse_fixed<docx::RPr>("<w:rPr><w:sz w:val=\"30\"/></w:rPr>")) }; }, Where::Range, LayoutStage::Paginated },
        { "SetProperties character style", [] { return edit::SetProperties { PropertyChange::run(docx::parse_fixed<docx::RPr>("<w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>")) }; }, Where::Range, LayoutStage::Empty },
        { "SetProperties paragraph", [] { return edit::SetProperties { PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:jc w:val=\"center\"/></w:pPr>")) }; }, Where::Text, LayoutStage::Paginated },
        { "SetProperties paragraph style", [] { return edit::SetProperties { PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:pStyle w:val=\"Title\"/></w:pPr>")) }; }, Where::Text, LayoutStage::Empty },
        { "SetProperties section", section, Where::Text, LayoutStage::Numbered },
        // Even and odd headers are chosen when framing.
        { "SetProperties settings", [] { return edit::SetProperties { PropertyChange::settings(docx::parse_fixed<docx::Settings>("<w:settings><w:evenAndOddHeaders/></w:settings>")) }; }, Where::Text, LayoutStage::Numbered },
        // Its requests stand anywhere: the whole document is laid out again.
        { "Batch", [] { return edit::Batch {}; }, Where::Text, LayoutStage::Empty },
    };
    // Fails when a kind of edit is added without a case here. Names without a space are counted
    // once each, 26 of them; the six SetProperties variants all have a space and are skipped, so
    // the 1 puts that kind back, which makes 27.
    ASSERT_EQ(static_cast<size_t>(std::ranges::count_if(cases, [](Case const& c) { return std::string_view(c.name).find(' ') == std::string_view::npos; })) + 1,
        EditOp::kind_count);

    // Built once and shared by all cases; the document, its layout and the editor are made anew in
    // the loop.
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/stages.docx", quarvel::document::test::structures_fixture()));
        auto& document = *handle.write();
        document.layout.emplace();
        rendering::PageCollector canvas;
        rendering::LayoutPackage::update_until_paginated(context, *document.layout, document.docx, canvas, 2048);
        // The starting point must be the last stage reached by a full layout. Otherwise a case
        // that expects Paginated could not tell pages that were kept from pages that were never
        // made.
        ASSERT_EQ(document.layout->package.stage(), LayoutStage::Paginated);

        EditTarget target = EditTarget::caret({});
        switch (c.where) {
        case Where::Text:
            document.cursor = body_at({ 0 }, 2);
            break;
        case Where::Link:
            // Paragraph 0 reads "see the target" once its link is taken out, as a later test
            // checks. Position 7 has to count as inside that link, since EditHyperlink and
            // RemoveHyperlink are given no other hint of which link is meant.
            document.cursor = body_at({ 0 }, 7);
            break;
        case Where::Table:
            // Found by search, not by a fixed path, so blocks may be added ahead of the table in
            // the fixture without breaking the table cases.
            document.cursor = in_table(document.docx);
            break;
        case Where::Comment:
            // DeleteComment is given no id, so the story the caret stands in is what tells it
            // which comment to delete.
            document.cursor = Cursor::start_of(cursor::Story::comment(0));
            break;
        case Where::Range:
            target = EditTarget::range(body_at({ 0 }, 1), body_at({ 0 }, 3));
            break;
        }
        EditOp::Payload payload = c.payload();
        // An empty Batch would have nothing to apply, so it gets one insertion into paragraph 0.
        // For every other payload get_if gives null and the step is skipped.
        if (auto* batch = std::get_if<edit::Batch>(&payload))
            batch->requests.emplace_back(EditTarget::caret(body_at({ 0 }, 1)), EditOp(edit::InsertText { "batched" }), true);
        Editor editor;
        // An edit that was not applied would make the checks below meaningless. Being an ASSERT, a
        // failure here ends the whole test, so later cases do not run; the EXPECT checks below let
        // the loop go on.
        ASSERT_EQ(apply_locked(editor, document, EditRequest(target, EditOp(std::move(payload)))), ApplyOutcome::Applied);
        EXPECT_EQ(document.layout->package.stage(), c.stage);
        // A summary names blocks to relay, which has no use once everything is laid out again.
        // Numbered still expects one, though the later stages are gone.
        EXPECT_EQ(document.layout->edit_summary.has_value(), c.stage != LayoutStage::Empty);
    }
}

// The blocks each edit names to the layout: typing, a split, a join, a note edit (its
// reference's body block) and a section break (everything relaid, so no summary).
TEST(EditSummary, TheBlocksEachEditNames)
{
    using Blocks = std::vector<rendering::BlockLocation>;
    // The changed list includes the inserted and removed blocks as well. A split of block 1
    // changes 1 and 2 and inserts 2; a join of block 1 into block 0 changes 0 and 1 and removes 1,
    // counted as the blocks stood before the edit.
    struct Case {
        char const* name;
        Cursor caret;
        std::function<EditOp::Payload()> payload;
        std::optional<Blocks> changed; // absent: no summary
        Blocks inserted;
        Blocks removed;
    };
    // The caret stands in footnote 1, whose reference is in the third paragraph of the model. That
    // is why the expected block is body_block(2) and not a place in the note.
    auto note = Cursor::start_of(cursor::Story::footnote(1));
    note.char_i = 2;
    // Two newlines in "a\nb\nc" make two more paragraphs, so blocks 2 and 3 are inserted and block
    // 1 is changed. Inside a cell, a split or join names the whole table, body block 4, and lists
    // nothing as inserted or removed, because the number of body blocks stays the same.
    std::vector<Case> const cases {
        { "typing", body_at({ 1 }, 1), [] { return edit::InsertText { "x" }; }, Blocks { body_block(1) }, {}, {} },
        { "split", body_at({ 1 }, 1), [] { return edit::SplitParagraph {}; }, Blocks { body_block(1), body_block(2) }, { body_block(2) }, {} },
        { "join", body_at({ 1 }, 0), [] { return edit::DeleteBackward {}; }, Blocks { body_block(0), body_block(1) }, {}, { body_block(1) } },
        { "lines pasted", body_at({ 1 }, 1), [] { return edit::InsertText { "a\nb\nc" }; }, Blocks { body_block(1), body_block(2), body_block(3) },
            { body_block(2), body_block(3) }, {} },
        { "note", note, [] { return edit::InsertText { "x" }; }, Blocks { body_block(2) }, {}, {} },
        { "section break", body_at({ 1 }, 1), [] { return edit::InsertSectionBreak {}; }, std::nullopt, {}, {} },
        // In a table cell, typing names its paragraph; a split changes the cell.
        { "typing in a cell", body_at({ 4, 0, 0, 1 }, 1), [] { return edit::InsertText { "x" }; }, Blocks { cell_block(4, { 0, 0, 1 }) }, {}, {} },
        { "tab in a cell", body_at({ 4, 0, 0, 0 }, 1), [] { return edit::InsertTab {}; }, Blocks { cell_block(4, { 0, 0, 0 }) }, {}, {} },
        { "split in a cell", body_at({ 4, 0, 0, 1 }, 1), [] { return edit::SplitParagraph {}; }, Blocks { body_block(4) }, {}, {} },
        { "join in a cell", body_at({ 4, 0, 0, 1 }, 0), [] { return edit::DeleteBackward {}; }, Blocks { body_block(4) }, {}, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Body blocks by index: 0 "one", 1 "two", 2 "three" with the note reference, 3 "four", 4
        // the table, 5 an empty paragraph. The cases above count on this order.
        auto model = cursor::test::make_document(
            "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>three</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p><w:p><w:r><w:t>four</w:t></w:r></w:p>"
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell one</w:t></w:r></w:p><w:p><w:r><w:t>cell two</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
        // The id must match both the footnoteReference in the body and the story of the note
        // caret, or the "note" case has no block to lead back to.
        cursor::test::set_notes(model, "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>a note</w:t></w:r></w:p></w:footnote>");
        auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/summary.docx", std::move(model)));
        auto& document = *handle.write();
        // The layout is put in place but never run: the summary comes from the edit itself and
        // does not need laid-out pages.
        document.layout.emplace();
        document.cursor = c.caret;
        Editor editor;
        // The target is the same empty caret for every case, yet the expected blocks differ with
        // c.caret: the edit takes its place from document.cursor.
        ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(c.payload()))), ApplyOutcome::Applied);
        auto const& summary = document.layout->edit_summary;
        // Must be fatal: past this point both optionals are known to agree, so when there is a
        // summary, *c.changed below holds a value too.
        ASSERT_EQ(summary.has_value(), c.changed.has_value());
        if (!summary)
            continue;
        // Vectors compare in order, so blocks must be named from first to last as well as be the
        // right ones.
        EXPECT_EQ(summary->changed, *c.changed);
        EXPECT_EQ(summary->inserted, c.inserted);
        EXPECT_EQ(summary->removed, c.removed);
    }
}

// The blocks put in and taken out, from the ids of the window before and after an edit: those
// the two share stand as they were, however they moved, each id counted as often as it stands.
TEST(EditSummary, TheBlocksPutInAndTakenOutAreTheIdsTheWindowsDoNotShare)
{
    using Ids = std::vector<docx::BlockId>;
    using Indices = std::vector<uint64_t>;
    // Ids 1, then 100 to 5099, then 2 and 3. Against the window { 1, 3, 2 } the 5000 ids in the
    // middle are new, and 2 and 3 have only changed places.
    std::vector<docx::BlockId> many { 1 };
    for (docx::BlockId id = 100; id < 5100; ++id)
        many.push_back(id);
    many.push_back(2);
    many.push_back(3);
    // The window starts at index 10, where id 1 stands, so the 5000 middle ids take indices 11 to
    // 5010. The same list serves as the inserted blocks one way round and the removed blocks the
    // other.
    Indices many_in;
    for (uint64_t index = 11; index <= 5010; ++index)
        many_in.push_back(index);
    struct Case {
        char const* name;
        Ids before;
        Ids after;
        Indices inserted;
        Indices removed;
    };
    // Indices are the window's start, 10, plus the place in the list. In "one replaced between
    // moved ones", 6 stands third after the edit and 5 third before it, so both give 12, while 2
    // and 3 moved and are not named. With an id twice on one side, the earlier one is paired off
    // and the later one is named: the second 5 stands fourth, hence 13.
    std::vector<Case> const cases {
        { "none", { 1, 2, 3 }, { 1, 2, 3 }, {}, {} },
        { "one put in", { 1, 2, 3 }, { 1, 4, 2, 3 }, { 11 }, {} },
        { "one taken out", { 1, 2, 3 }, { 1, 3 }, {}, { 11 } },
        { "two swapped", { 1, 2, 3, 4 }, { 1, 3, 2, 4 }, {}, {} },
        { "one replaced between moved ones", { 1, 2, 5, 3, 4 }, { 1, 3, 6, 2, 4 }, { 12 }, { 12 } },
        { "an id twice after, once before", { 1, 5, 6, 9 }, { 1, 6, 5, 5, 9 }, { 13 }, {} },
        { "an id twice before, once after", { 1, 6, 5, 5, 9 }, { 1, 5, 6, 9 }, {}, { 13 } },
        { "thousands put in around one moved", { 1, 3, 2 }, many, many_in, {} },
        { "thousands taken out around one moved", many, { 1, 3, 2 }, {}, many_in },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        StoryPicture before;
        before.first = 10;
        before.block_ids = c.before;
        // Copied so that both windows start at the same index and differ in their ids alone.
        StoryPicture after = before;
        after.block_ids = c.after;
        // Inserted indices count in the window after the edit, removed ones in the window before
        // it.
        auto const [inserted, removed] = inserted_and_removed(before, after);
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(removed, c.removed);
    }
}

// Goes further than the stage table does for this kind: the link element must go, its text must
// stay, and undo must bring back the same XML.
TEST(EditTransaction, RemovingAHyperlinkRelaysEverythingAndUndoes)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/link.docx", quarvel::document::test::structures_fixture()));
    auto& document = *handle.write();
    document.layout.emplace();
    rendering::LayoutPackage::update_until_paginated(context, *document.layout, document.docx, document.canvas, 2048);
    ASSERT_EQ(document.layout->package.stage(), LayoutStage::Paginated);
    std::string const base = cursor::test::paragraph_xml(document.docx, 0);
    // Without a link to begin with, the check after the edit that none is left would pass for
    // nothing.
    ASSERT_NE(base.find("w:hyperlink"), std::string::npos);

    document.cursor = body_at({ 0 }, 7);
    Editor editor;
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::RemoveHyperlink {}))), ApplyOutcome::Applied);
    EXPECT_EQ(cursor::test::paragraph_xml(document.docx, 0).find("w:hyperlink"), std::string::npos);
    EXPECT_EQ(cursor::elements_text(document.docx.document.body.children[0].as<docx::P>()->children), "see the target");
    EXPECT_EQ(document.layout->package.stage(), LayoutStage::Empty);
    EXPECT_FALSE(document.layout->edit_summary);
    undo(document);
    // Compares the whole paragraph, so undo has to restore the link with its attributes and runs,
    // not just the text.
    EXPECT_EQ(cursor::test::paragraph_xml(document.docx, 0), base);
}

// The first link adds the hyperlink style: the layout restyles everything, so the link is
// drawn with it. A second link finds the style and relays only its block.
TEST(EditTransaction, TheFirstLinkBringsItsStyleToTheLayout)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto model = cursor::test::make_document("<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>");
    // Takes the style out so that the first link has to add it. For a child that is not a style,
    // as gives null, and the predicate keeps it.
    model.styles.children.erase_if([](docx::Element const& child) {
        auto const* style = child.as<docx::Style>();
        return style && style->id() == "Hyperlink";
    });
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/first-link.docx", std::move(model)));
    auto& document = *handle.write();
    // Guards the setup: with the style still present, the first link would behave like the second
    // and the test would miss its point.
    ASSERT_EQ(document.docx.styles.find_style("Hyperlink"), nullptr);
    document.layout.emplace();
    rendering::LayoutPackage::update_until_paginated(context, *document.layout, document.docx, document.canvas, 2048);
    ASSERT_EQ(document.layout->package.stage(), LayoutStage::Paginated);

    Editor editor;
    document.cursor = body_at({ 1 }, 1);
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::InsertHyperlink { "one", "https://example.com/1" }))), ApplyOutcome::Applied);
    EXPECT_EQ(document.layout->package.stage(), LayoutStage::Empty);
    // Laid out again for two reasons: the styled document read below comes from this run, and the
    // second link needs a paginated layout to start from, or its stage could not show that pages
    // were kept.
    rendering::LayoutPackage::update_until_paginated(context, *document.layout, document.docx, document.canvas, 2048);
    ASSERT_EQ(document.layout->package.stage(), LayoutStage::Paginated);
    ASSERT_NE(document.layout->package.styled_document(), nullptr);
    EXPECT_NE(document.layout->package.styled_document()->styles.find_style("Hyperlink"), nullptr);

    // The first link went in at position 1 of this paragraph, so position 0 is still ahead of it
    // and the second link does not land inside the first.
    document.cursor = body_at({ 1 }, 0);
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::InsertHyperlink { "two", "https://example.com/2" }))), ApplyOutcome::Applied);
    EXPECT_EQ(document.layout->package.stage(), LayoutStage::Paginated);
    EXPECT_TRUE(document.layout->edit_summary.has_value());
}

// Drained from the queue, the edit hands its place back with its document, for the view.
TEST(EditTransaction, ADrainedHeaderEditHandsBackWhereToScroll)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/header.docx", quarvel::document::test::structures_fixture()));
    {
        // Held in a named variable within this block, so write access ends at the closing brace,
        // before the editor drains its queue and the checks read the same document through the
        // handle.
        auto document = handle.write();
        document->layout.emplace();
        rendering::LayoutPackage::update_until_paginated(context, *document->layout, document->docx, document->canvas, 2048);
        document->cursor = body_at({ 2 }, 3);
    }
    // A second document with an edit that asks for no place. It shows that drain handles both
    // documents, yet records a scroll target for the header edit alone.
    auto other = DocumentHandle::make(OpenDocument::blank());
    Editor editor;
    editor.queue_operation(other, EditOp(edit::InsertLineBreak {}));
    editor.queue_operation(handle, EditOp(edit::EditHeader {}));
    EXPECT_EQ(editor.drain(), 2u);
    ASSERT_EQ(editor.scroll_targets.size(), 1u) << "only the header edit asks for a place";
    auto const& asked = editor.scroll_targets[0];
    EXPECT_TRUE(asked.document.refers_to(handle));
    // The request carries the change count the document has after the edit, which ties the place
    // to that state of the document.
    EXPECT_EQ(asked.change_count, handle.read()->change_count());
    EXPECT_EQ(asked.target, EditTarget::caret(handle.read()->cursor));
    EXPECT_EQ(handle.read()->cursor.container, cursor::Story::header(cursor::HeaderFooterRef::on_page(1)));
}

TEST(EditTransaction, EditingAHeaderPutsTheCaretInThePagesHeader)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (bool header : { true, false }) {
        SCOPED_TRACE(header ? "header" : "footer");
        auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/header.docx", quarvel::document::test::structures_fixture()));
        auto& document = *handle.write();
        document.layout.emplace();
        rendering::LayoutPackage::update_until_paginated(context, *document.layout, document.docx, document.canvas, 2048);
        document.cursor = body_at({ 2 }, 3);
        Editor editor;
        // Both arms are wrapped in EditOp because EditHeader and EditFooter are different types
        // and a conditional expression needs a common one.
        EditOp op = header ? EditOp(edit::EditHeader {}) : EditOp(edit::EditFooter {});
        // Applied directly, not drained from the queue, so the place asked for is read from the
        // editor's single scroll_target; the queued edit in the test above leaves its place in
        // scroll_targets.
        ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), std::move(op))), ApplyOutcome::Applied);
        auto const on_page = cursor::HeaderFooterRef::on_page(1);
        Cursor const expected = Cursor::start_of(header ? cursor::Story::header(on_page) : cursor::Story::footer(on_page), 0);
        EXPECT_EQ(document.cursor, expected);
        // The edit asks its view to show the header.
        EXPECT_EQ(editor.scroll_target, EditTarget::caret(expected));
        EXPECT_EQ(document.layout->package.stage(), LayoutStage::Numbered);
    }

    // A caret on no laid-out page stays in the body.
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/header.docx", quarvel::document::test::structures_fixture()));
    auto& document = *handle.write();
    document.cursor = body_at({ 2 }, 3);
    Editor editor;
    // The outcome is still Applied although the caret does not move, so a caller cannot tell from
    // the outcome whether a header was entered.
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::EditHeader {}))), ApplyOutcome::Applied);
    EXPECT_EQ(document.cursor, body_at({ 2 }, 3));
}

}
