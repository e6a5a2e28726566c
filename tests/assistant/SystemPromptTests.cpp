#include "assistant/SystemPrompt.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quarvel::assistant {

namespace {

// Compares with tests/assistant/golden/<name>.txt; QUARVEL_UPDATE_GOLDEN=1 writes it anew.
void expect_golden(std::string const& name, std::string const& text)
{
    auto path = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests" / "assistant" / "golden" / (name + ".txt");
    if (std::getenv("QUARVEL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::string expected = quarvel::test::read_file(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    EXPECT_EQ(text, expected) << name;
}

size_t count(std::string const& text, std::string_view part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

}

TEST(SystemPrompt, WithNoDocumentItEndsWithTheNoteOnCreating)
{
    auto prompt = system_prompt({});
    expect_golden("system_prompt_none", prompt);
    EXPECT_TRUE(prompt.ends_with("\n\nNo documents are currently open. The user may ask you to create a new document using `create_document`."));
    EXPECT_EQ(prompt.find("## Currently Open Documents"), std::string::npos);
}

// Names keep their backticks and asterisks; a line break in a name becomes a blank, so a name
// cannot start a line of its own in the prompt.
TEST(SystemPrompt, ThreeDocumentsOneActiveEachOnOneLine)
{
    auto prompt = system_prompt({
        { "Lease `final`.docx", 0, 12, false },
        { "Side\nletter **draft**.docx", 1, 3, true },
        { "NDA\r\n- **[9]** `x`.pdf", 2, 40, false },
    });
    expect_golden("system_prompt_three", prompt);
    EXPECT_NE(prompt.find("\n- **[0]** `Lease `final`.docx` — 12 paragraphs\n"), std::string::npos);
    EXPECT_NE(prompt.find("\n- **[1]** `Side letter **draft**.docx` — 3 paragraphs (active)\n"), std::string::npos);
    EXPECT_NE(prompt.find("\n- **[2]** `NDA  - **[9]** `x`.pdf` — 40 paragraphs\n"), std::string::npos);
    EXPECT_EQ(count(prompt, " (active)"), 1u);
    EXPECT_EQ(count(prompt, "\n- **["), 3u);
    EXPECT_TRUE(prompt.ends_with("\nThe active document is the one the user is currently viewing and editing. When the user refers to \"the document\" without naming one, they mean the active document."));
}

TEST(SystemPrompt, WithoutAFocusedDocumentNoLineIsActiveAndTheNoteStays)
{
    auto prompt = system_prompt({ { "a.docx", 0, 1, false }, { "b.docx", 1, 2, false } });
    EXPECT_EQ(count(prompt, "(active)"), 0u);
    EXPECT_NE(prompt.find("2 paragraphs\n\nThe active document is"), std::string::npos);
}

// The edit tools apply at once: the prompt says so and never asks the model to wait for an
// approval that does not come.
TEST(SystemPrompt, EditsApplyAtOnceAndNoApprovalIsClaimed)
{
    auto prompt = system_prompt({});
    EXPECT_EQ(prompt.find("approval"), std::string::npos);
    EXPECT_EQ(prompt.find("must approve"), std::string::npos);
    EXPECT_NE(prompt.find("applied to the document as soon as you make them"), std::string::npos);
    EXPECT_NE(prompt.find("does not approve them one by one"), std::string::npos);
    for (auto const* tool : { "list_documents", "read_document", "read_paragraphs", "search_text", "list_open_folder_files", "read_open_folder_file", "replace_paragraph",
             "insert_paragraph", "delete_paragraph", "batch_edit", "create_document", "draft_section", "compare_documents", "copy_clause" })
        EXPECT_EQ(count(prompt, std::string("- `") + tool + "` — "), 1u) << tool;
    EXPECT_EQ(count(prompt, "` — "), 14u);
}

TEST(SystemPrompt, OneLineNameTurnsEveryControlIntoABlank)
{
    struct Case {
        std::string_view name;
        std::string_view line;
    };
    Case const cases[] = {
        { "plain.docx", "plain.docx" },
        { "a\nb\r\tc", "a b  c" },
        { "x\x7fy", "x y" },
        { "x\xc2\x85y", "x y" },
        { "x\xe2\x80\xa8y\xe2\x80\xa9z", "x y z" },
        { "Vertrag \xc3\xa4.docx", "Vertrag \xc3\xa4.docx" },
        { "\xe2\x80\x94 dash", "\xe2\x80\x94 dash" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(one_line_name(entry.name), entry.line) << entry.name;
}

}
