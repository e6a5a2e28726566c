/*
 * Checks the edit model as plain values, without applying an edit to a document: kind numbers,
 * deep copies, the record behind a property change, and how a selection becomes a target. The
 * tests build operations and requests directly, then read them back through kind(), get() and the
 * payload variant.
 */
#include "CursorFixture.h"

#include "cursor/EditOp.h"
#include "docx/elements/settings/Settings.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

TEST(EditOp, TwentySevenKindsInTagOrder)
{
    // Kinds count from 0, so the last, Batch, is 26, one below the count of 27.
    EXPECT_EQ(EditOp::kind_count, 27u);
    EXPECT_EQ(EditOp(edit::InsertText { "a" }).kind(), 0u);
    EXPECT_EQ(EditOp(edit::SplitParagraph {}).kind(), 3u);
    EXPECT_EQ(EditOp(edit::ResizeTableColumn { body_at({ 0 }), 120 }).kind(), 12u);
    EXPECT_EQ(EditOp(edit::InsertComment {}).kind(), 14u);
    EXPECT_EQ(EditOp(edit::InsertEndnote {}).kind(), 17u);
    EXPECT_EQ(EditOp(edit::InsertTab {}).kind(), 23u);
    EXPECT_EQ(EditOp(edit::SetProperties { PropertyChange::run(bold()) }).kind(), 25u);
    EXPECT_EQ(EditOp(edit::Batch {}).kind(), 26u);
}

TEST(EditOp, CloneIsDeepBatchesIncluded)
{
    // One caret request with its position flagged explicit and one range given backward, so the
    // copy has a flag, targets and nested properties to carry.
    edit::Batch batch;
    batch.requests.emplace_back(EditTarget::caret(body_at({ 1 }, 2)), EditOp(edit::ToggleRunProperties { docx::Element::make<docx::RPr>(bold()) }), true);
    batch.requests.emplace_back(EditTarget::range(body_at({ 2 }), body_at({ 0 })), EditOp(edit::InsertStyledText { docx::Element::make<docx::RPr>(bold()), "x" }));
    // The batch is moved into the request; from here on the original is reached through the
    // request's payload.
    EditRequest request(EditTarget::caret(Cursor {}), EditOp(std::move(batch)));

    EditRequest copy = request.clone();
    auto const* copied = copy.op.get<edit::Batch>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->requests.size(), 2u);
    EXPECT_TRUE(copied->requests[0].explicit_position);
    EXPECT_EQ(copied->requests[0].target, EditTarget::caret(body_at({ 1 }, 2)));

    // The copy owns its own properties: changing the original leaves it as it was.
    auto& original = std::get<edit::Batch>(request.op.payload());
    std::get<edit::ToggleRunProperties>(original.requests[0].op.payload()).run_properties.as<docx::RPr>()->children.clear();
    auto const* toggled = copied->requests[0].op.get<edit::ToggleRunProperties>();
    EXPECT_EQ(toggled->run_properties.as<docx::RPr>()->children.size(), 1u);
    EXPECT_EQ(copied->requests[1].op.get<edit::InsertStyledText>()->text, "x");
}

TEST(EditOp, PropertyChangesByKind)
{
    auto run = PropertyChange::run(bold());
    EXPECT_EQ(run.kind(), PropertyChange::Kind::Run);
    EXPECT_NE(run.run_properties(), nullptr);
    EXPECT_EQ(run.paragraph_properties(), nullptr);
    auto section = PropertyChange::section(docx::SectPr::make_default());
    EXPECT_EQ(section.kind(), PropertyChange::Kind::Section);
    // Read through a clone, so the section record has to survive the copy.
    EXPECT_EQ(section.clone().section_properties()->page_size().width, 11906u);
    auto settings = PropertyChange::settings(docx::Settings::new_document());
    EXPECT_EQ(settings.kind(), PropertyChange::Kind::Settings);
    EXPECT_NE(settings.settings_record(), nullptr);
    EXPECT_EQ(PropertyChange::paragraph(docx::PPr {}).kind(), PropertyChange::Kind::Paragraph);
}

TEST(EditTarget, FromTheSelection)
{
    Selection selection;
    selection.primary = body_at({ 3 }, 1);
    selection.secondary = body_at({ 1 }, 4);
    Cursor caret = body_at({ 7 }, 7);
    // The selection's ends are set but it is not active yet, so they are ignored.
    EXPECT_EQ(target_of(selection, caret), EditTarget::caret(caret)) << "without a range, the document's caret";
    selection.active = true;
    auto range = target_of(selection, caret);
    EXPECT_EQ(range, EditTarget::range(body_at({ 3 }, 1), body_at({ 1 }, 4))) << "in the selection's order";
    // start() and end() sort by position: body element 1 comes before element 3, although the
    // range runs from 3 to 1.
    EXPECT_EQ(range.start(), body_at({ 1 }, 4));
    EXPECT_EQ(range.end(), body_at({ 3 }, 1));
    EXPECT_EQ(EditTarget::caret(caret).end(), caret);
}
