/*
 * Runs the random edit sequences over small built documents and corpus files, with fixed seeds so
 * that a failure can be repeated. Most of the work lies in check_edit_sequence, which returns a
 * problem text that the tests expect to be empty. One test applies requests directly instead,
 * without undo or redo between them, and looks only at the final save.
 */
#include "EditSequence.h"

#include "CursorFixture.h"
#include "StructuresFixture.h"
#include "document/Editor.h"
#include "support/CleanSave.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quarvel::document {

namespace {

// Steps of each sequence; QUARVEL_EDIT_SEQUENCES lengthens local runs.
size_t sequence_length()
{
    // Text that is no number parses as 0, which is raised to 1 so that a sequence has at least one
    // step.
    if (char const* value = std::getenv("QUARVEL_EDIT_SEQUENCES"))
        return std::max<size_t>(1, std::strtoull(value, nullptr, 10));
    return 30;
}

// Three plain paragraphs, the structures fixture or a corpus document.
std::optional<docx::Docx> model_named(std::string_view name)
{
    // The empty middle paragraph and the trailing blank are deliberate edge cases. With 15, 0 and
    // 9 characters the paragraphs offer 16 + 1 + 10 = 27 caret positions.
    if (name == "paragraphs")
        return cursor::test::make_document("<w:p><w:r><w:t>first paragraph</w:t></w:r></w:p><w:p/><w:p><w:r><w:t xml:space=\"preserve\">last one </w:t></w:r></w:p>");
    if (name == "structures")
        return quarvel::document::test::structures_fixture();
    return cursor::test::open_corpus_document(name);
}

// The saves of an edited document pass the clean-save check against the base.
std::string clean_save_problem(docx::Docx const& live, std::string const& base)
{
    auto report = quarvel::test::check_clean_save(live, base);
    return report.clean() ? std::string() : "the save is not clean: " + report.to_string();
}

}

class EditSequence : public ::testing::TestWithParam<char const*> { };

TEST_P(EditSequence, ReplayUndoAndRedoGiveTheSameBytesAndSaveCleanly)
{
    for (uint64_t seed : { 1, 2, 3 }) {
        // The model is moved into the check, so each seed needs a new one.
        auto model = model_named(GetParam());
        ASSERT_TRUE(model);
        std::string problem = quarvel::document::test::check_edit_sequence(std::move(*model), { seed, sequence_length(), std::nullopt, clean_save_problem });
        EXPECT_EQ(problem, "") << "seed " << seed;
    }
}

// The base read again from the package the document was opened from gives what a copy gives;
// the edits never reach it.
TEST_P(EditSequence, ABaseReadFromThePackageUndoesAndRedoesAsACopyDoes)
{
    for (uint64_t seed : { 1, 2 }) {
        auto model = model_named(GetParam());
        ASSERT_TRUE(model);
        // The empty check leaves out the clean-save comparison; the final true makes the sequence
        // start from reopened bytes.
        std::string problem = quarvel::document::test::check_edit_sequence(std::move(*model), { seed, sequence_length(), std::nullopt, {}, true });
        EXPECT_EQ(problem, "") << "seed " << seed;
    }
}

TEST_P(EditSequence, EditedDocumentsSaveCleanly)
{
    auto model = model_named(GetParam());
    ASSERT_TRUE(model);
    // Saved before the model is moved into the document, as the report compares the edited
    // document with these bytes.
    auto const base = model->save_to_bytes();
    ASSERT_FALSE(base.is_error());
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/sequence.docx", std::move(*model)));
    auto& document = *handle.write();
    std::mt19937_64 random(7);
    Editor editor;
    for (size_t step = 0; step < sequence_length(); ++step)
        ASSERT_EQ(apply_locked(editor, document, quarvel::document::test::random_request(random, document.docx)), ApplyOutcome::Applied) << "seed 7 step " << step;
    auto report = quarvel::test::check_clean_save(document.docx, base.value());
    EXPECT_TRUE(report.clean()) << report.to_string();
}

// The name function is needed because test names may not contain the slashes and dots of these
// paths.
INSTANTIATE_TEST_SUITE_P(Documents, EditSequence,
    ::testing::Values("paragraphs", "structures", "pandoc/notes.docx", "pandoc/comments.docx", "poi/form_footnotes.docx", "mammoth/comments.docx", "pandoc/tables.docx"),
    cursor::test::corpus_case_name);

// Each kind alone, repeated at random places of the structures it acts on.
TEST(EditSequence, EveryKindReplaysExactly)
{
    // The parameterized tests run under the prefix Documents, so this plain test can share their
    // suite name. Six steps per sequence let a kind act on the results of its own earlier edits.
    for (size_t kind = 0; kind < cursor::EditOp::kind_count; ++kind) {
        for (uint64_t seed : { 11, 12 }) {
            auto model = model_named("structures");
            ASSERT_TRUE(model);
            std::string problem = quarvel::document::test::check_edit_sequence(std::move(*model), { seed, 6, kind, clean_save_problem });
            EXPECT_EQ(problem, "") << "kind " << kind << " seed " << seed;
        }
    }
}

}
