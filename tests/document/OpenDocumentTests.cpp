/*
 * Checks the record the editor keeps for an open document, how it is made, reset and restored,
 * then copying its selection to a pasteboard, then the handles that share it. The copy tests need
 * a record with pages: laid_out_document builds one from synthetic pages with known glyph formats,
 * select sets a range through a write guard, and copy_selection or copied_selection reads the
 * result. Offsets in those tests count characters of "a<b & c", from 0 for the 'a' to 6 for the
 * 'c'.
 */
#include "document/OpenDocument.h"

#include "CursorFixture.h"
#include "SyntheticPages.h"
#include "html/Clipboard.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/RPrDefault.h"

namespace quarvel::document {

using cursor::test::body_at;
using cursor::test::make_document;

TEST(OpenDocument, ABlankRecordIsAnUntitledDocumentWithItsDefaults)
{
    auto record = OpenDocument::blank();
    EXPECT_EQ(record.file_name, "untitled.docx");
    EXPECT_FALSE(record.path);
    EXPECT_EQ(record.cursor, cursor::Cursor {});
    EXPECT_FALSE(record.selection.active);
    EXPECT_EQ(record.selection.primary, record.cursor);
    EXPECT_TRUE(record.needs_redraw);
    EXPECT_FALSE(record.read_only || record.is_pdf || record.history || record.layout);
    EXPECT_EQ(record.stamp(), record.created_at);

    auto const* defaults = record.docx.styles.doc_defaults()->r_pr_default()->r_pr();
    ASSERT_TRUE(defaults);
    // The defaults are checked in the saved and reopened package too, since a model that holds
    // them could still fail to write them. A w:sz value counts half points, so 22 is 11 points.
    auto saved = record.docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    auto reopened = docx::Docx::open(saved.release_value());
    ASSERT_FALSE(reopened.is_error());
    std::string styles = reopened->read_archive_file("word/styles.xml");
    EXPECT_NE(styles.find("<w:rFonts w:ascii=\"Times New Roman\" /><w:sz w:val=\"22\" />"), std::string::npos) << styles.substr(styles.find("docDefaults"), 500);
}

TEST(OpenDocument, FileNamesComeFromThePathsLastComponent)
{
    struct Case {
        char const* path;
        char const* name;
    };
    // A trailing slash is skipped, so "/cases/folder/" gives "folder". Where the path ends in no
    // usable name, as with "/" or a last "..", the whole path serves as the name, so "/cases/.."
    // stays as it is.
    Case const cases[] = {
        { "/cases/brief.docx", "brief.docx" },
        { "brief.docx", "brief.docx" },
        { "/cases/folder/", "folder" },
        { "/", "/" },
        { "..", ".." },
        { "/cases/..", "/cases/.." },
    };
    for (auto const& c : cases) {
        auto record = OpenDocument::from_docx(c.path, docx::new_blank_package());
        EXPECT_EQ(record.file_name, c.name) << c.path;
        EXPECT_EQ(record.path, c.path);
    }
}

TEST(OpenDocument, APdfThatAsksForAPasswordKeepsItsContentLocked)
{
    OpenedPdf pdf;
    pdf.path = "/cases/sealed.pdf";
    pdf.needs_password = true;
    pdf.content = std::make_shared<std::string const>("%PDF sealed");
    auto record = OpenDocument::from_pdf(std::move(pdf));
    EXPECT_TRUE(record.is_pdf);
    EXPECT_TRUE(record.read_only);
    ASSERT_TRUE(record.locked);
    // The bytes stay with the record so that a password given later has something to open. No
    // password is set and no unlocking has begun.
    EXPECT_EQ(*record.locked->content, "%PDF sealed");
    EXPECT_FALSE(record.locked->password);
    EXPECT_FALSE(record.locked->unlocking);
}

TEST(OpenDocument, ResetLayoutLeavesPdfsAndDropsWhatOthersHold)
{
    auto pdf = OpenDocument::from_pdf(OpenedPdf { "/a.pdf", std::nullopt, {}, false, nullptr });
    // Cleared by hand here and below, so that a flag found set afterwards can only come from
    // reset_layout.
    pdf.needs_redraw = false;
    pdf.reset_layout();
    EXPECT_FALSE(pdf.needs_redraw);

    auto record = OpenDocument::blank();
    record.needs_redraw = false;
    record.reset_layout();
    EXPECT_TRUE(record.needs_redraw);
    // Without a layout the reset asks for a redraw but creates none.
    EXPECT_FALSE(record.layout);

    // With a layout the object stays and its contents go: the package returns to the Empty stage
    // and the edit summary is dropped.
    record.layout.emplace();
    record.layout->edit_summary = rendering::EditSummary {};
    record.reset_layout();
    ASSERT_TRUE(record.layout);
    EXPECT_EQ(record.layout->package.stage(), rendering::LayoutStage::Empty);
    EXPECT_FALSE(record.layout->edit_summary);
}

TEST(OpenDocument, RestoringARangeWithEqualEndsSelectsNothing)
{
    auto record = OpenDocument::blank();
    // Set as if the mouse were still held, to show that restore ends a drag in progress.
    record.selection.dragging = true;
    // Both ends are at offset 1, so the range is a mere caret: the cursor goes there and no empty
    // selection is left active.
    record.restore(HistoryState { docx::new_blank_package(), cursor::EditTarget::range(body_at({ 0 }, 1), body_at({ 0 }, 1)) });
    EXPECT_FALSE(record.selection.active);
    EXPECT_FALSE(record.selection.dragging);
    EXPECT_EQ(record.cursor, body_at({ 0 }, 1));

    // With ends 0 and 1 the range is a real selection, and the cursor takes its second end.
    record.restore(HistoryState { docx::new_blank_package(), cursor::EditTarget::range(body_at({ 0 }, 0), body_at({ 0 }, 1)) });
    EXPECT_TRUE(record.selection.active);
    EXPECT_EQ(record.cursor, body_at({ 0 }, 1));
}

namespace {

// Glyphs in the default colour, opaque black, those of the second paragraph bold and red.
void format_glyphs(std::vector<rendering::LayoutBlock>& blocks, uint32_t color, uint8_t style)
{
    // Glyphs can sit on a block or deeper among its children, so both are visited; stopping at the
    // first level would leave lines unformatted.
    for (auto& block : blocks) {
        for (auto& glyph : block.glyphs) {
            glyph.color = color;
            glyph.style = style;
        }
        format_glyphs(block.children, color, style);
    }
}

// A laid-out record of two paragraphs, the first "a<b & c".
DocumentHandle laid_out_document()
{
    auto record = OpenDocument::from_docx("/cases/copy.docx",
        make_document("<w:p><w:r><w:t>a&lt;b &amp; c</w:t></w:r></w:p><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>next</w:t></w:r></w:p>"));
    std::vector<rendering::SharedPage> pages;
    for (auto const& page : cursor::test::synthetic_pages(record.docx, 40, 30)) {
        // Rendered pages are shared as const, so the layout is copied, formatted and wrapped in a
        // new page.
        rendering::PageLayout formatted = *page->layout();
        for (size_t i = 0; i < formatted.body.size(); ++i) {
            // format_glyphs takes a list, so each block passes through a list of one and is moved
            // back.
            std::vector<rendering::LayoutBlock> one { formatted.body[i] };
            // Red is the lowest byte and alpha the highest: 0xFF0000FF is opaque red, which the
            // HTML writes as #ff0000. The index counts blocks within a page, so both paragraphs
            // must fit on one page for the second to be formatted.
            format_glyphs(one, i == 1 ? 0xFF0000FFu : 0xFF000000u, i == 1 ? rendering::LayoutGlyph::style_bold : 0);
            formatted.body[i] = std::move(one[0]);
        }
        pages.push_back(std::make_shared<rendering::RenderedPage const>(std::move(formatted)));
    }
    // The pages go in before the items are rebuilt; a copy reads from this layout, and a record
    // without it answers NotLaidOut.
    record.canvas.set_pages(std::move(pages), rendering::monotonic_now());
    record.canvas.rebuild_items();
    return DocumentHandle::make(std::move(record));
}

// The write guard lives until the function returns, so a test can take its own read or write guard
// straight afterwards.
void select(DocumentHandle const& handle, cursor::Cursor from, cursor::Cursor to)
{
    auto document = handle.write();
    document->select(cursor::EditTarget::range(from, to));
}

}

TEST(CopySelection, CopiedTextIsEscapedForHtml)
{
    auto handle = laid_out_document();
    // The true places the end after character 6, not before it, so the 'c' is part of the copy.
    select(handle, body_at({ 0 }, 0), body_at({ 0 }, 6, true));
    platform::MemoryPasteboard pasteboard;
    auto copied = copy_selection(handle, pasteboard);
    ASSERT_FALSE(copied.is_error()) << copied.error().chain();
    EXPECT_EQ(*copied, CopyOutcome::Copied);
    EXPECT_EQ(pasteboard.read(platform::PasteboardFlavour::Text).value(), "a<b & c");
    // Black glyphs without a style are the default, so the paragraph carries no span or bold tag.
    EXPECT_EQ(pasteboard.read(platform::PasteboardFlavour::Html).value(), html::clipboard_html_document("<p>a&lt;b &amp; c</p>"));
}

TEST(CopySelection, ASelectionEndingInALineFeedEndsItsParagraph)
{
    auto handle = laid_out_document();
    // The range ends before the first character of the second paragraph. It takes in the paragraph
    // end, a line feed in the text, but must not open an empty second paragraph in the HTML.
    select(handle, body_at({ 0 }, 3), body_at({ 1 }, 0));
    auto copied = handle.read()->copied_selection();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, " & c\n");
    // HTML would collapse the leading space, so a pre-wrap span keeps it. The space between "&"
    // and "c" needs none.
    EXPECT_EQ(copied->html, "<p><span style=\"white-space:pre-wrap\"> </span>&amp; c</p>");
    EXPECT_TRUE(copied->html.ends_with("</p>"));

    // Across paragraphs, each keeps its formatting.
    select(handle, body_at({ 0 }, 6), body_at({ 1 }, 2));
    copied = handle.read()->copied_selection();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->html.starts_with("<p>c</p><p>")) << copied->html;
    // Offsets 0 to 2 of "next" give "ne". Bold and colour are searched for separately, so the
    // order in which the tags nest does not matter.
    EXPECT_NE(copied->html.find("<b>ne</b>"), std::string::npos) << copied->html;
    EXPECT_NE(copied->html.find("#ff0000"), std::string::npos) << copied->html;
}

TEST(CopySelection, NoSelectionOrNoLayoutWritesNothing)
{
    auto handle = laid_out_document();
    platform::MemoryPasteboard pasteboard;
    // Text held beforehand reveals a copy that clears the pasteboard before it finds nothing to
    // write.
    pasteboard.hold(platform::PasteboardFlavour::Text, "kept");
    EXPECT_EQ(copy_selection(handle, pasteboard).value(), CopyOutcome::NothingSelected);
    EXPECT_EQ(pasteboard.read(platform::PasteboardFlavour::Text).value(), "kept");

    // A selection on a document that was never laid out copies nothing and stops nothing.
    auto unbuilt = DocumentHandle::make(OpenDocument::from_docx("/cases/plain.docx", make_document("<w:p><w:r><w:t>abc</w:t></w:r></w:p>")));
    // There is a selection here, so the outcome must name the absent layout and not
    // NothingSelected.
    select(unbuilt, body_at({ 0 }, 0), body_at({ 0 }, 2));
    EXPECT_EQ(copy_selection(unbuilt, pasteboard).value(), CopyOutcome::NotLaidOut);
    EXPECT_EQ(pasteboard.read(platform::PasteboardFlavour::Text).value(), "kept");
}

TEST(DocumentHandle, TwoHandlesAreOneDocumentWhenTheyShareTheRecord)
{
    auto a = DocumentHandle::make(OpenDocument::blank());
    auto copy = a;
    auto b = DocumentHandle::make(OpenDocument::blank());
    EXPECT_EQ(a, copy);
    EXPECT_FALSE(a == b);
    // Written through one handle and read through the other: copying a handle copies no record.
    copy.write()->file_name = "shared.docx";
    EXPECT_EQ(a.read()->file_name, "shared.docx");
    // A weak handle names the record it was made from, also once the record is gone.
    auto weak = b.weak();
    EXPECT_TRUE(weak.refers_to(b));
    EXPECT_FALSE(weak.refers_to(a));
    EXPECT_FALSE(weak.refers_to(DocumentHandle()));
    // The last strong handle goes, and the weak one does not keep the record alive. Once expired
    // it must still not match another document.
    b = DocumentHandle();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.refers_to(a));
}

}
