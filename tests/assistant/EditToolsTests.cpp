#include "CursorFixture.h"
#include "ToolFixture.h"
#include "cursor/ElementText.h"
#include "assistant/tools/EditTools.h"
#include "document/Editor.h"
#include "document/History.h"

namespace quarvel::assistant {

namespace {

using test::answer_of;
using test::batch;
using test::blocks_of;
using test::insert;
using test::remove;
using test::replace;
using quarvel::assistant::test::ContextBuilder;
using quarvel::assistant::test::paragraphs_xml;

// Runs the tool and applies its actions to the documents of the context, as the interface does.
std::string run_and_apply(Tool const& tool, std::string_view arguments, ToolContext const& context)
{
    auto output = tool.execute(nlohmann::json::parse(arguments), context);
    if (output.is_error())
        return "error: " + output.error().message();
    document::Editor editor;
    for (auto& action : output->actions) {
        auto* edit = std::get_if<DocumentAction::Edit>(&action.value);
        EXPECT_NE(edit, nullptr);
        if (!edit)
            continue;
        for (auto& request : edit->edits) {
            editor.queue_request(context.documents.at(edit->document_index).handle, std::move(request));
            EXPECT_EQ(editor.drain(), 1u);
        }
    }
    return output->text;
}

using Blocks = std::vector<std::string>;

}

TEST(EditTools, ArgumentsAndRangesAreCheckedInOrder)
{
    ContextBuilder documents;
    documents.add("three.docx", paragraphs_xml({ "one", "two", "three" }));
    struct Case {
        Tool const* tool;
        char const* arguments;
        char const* answer;
    };
    Case const cases[] = {
        { &replace, "[]", "error: document_index is required" },
        { &replace, R"({"document_index":0,"new_text":"x"})", "error: paragraph_id is required" },
        { &replace, R"({"document_index":9,"paragraph_id":0})", "error: new_text is required" },
        { &replace, R"({"document_index":9,"paragraph_id":0,"new_text":"x"})", "error: Document index 9 not found" },
        { &replace, R"({"document_index":0,"paragraph_id":3,"new_text":"x"})", "error: Paragraph ID 3 out of range (document has 3 paragraphs)" },
        { &insert, R"({"document_index":0,"text":"x"})", "error: before_id is required" },
        { &insert, R"({"document_index":0,"before_id":1})", "error: text is required" },
        { &insert, R"({"document_index":0,"before_id":4,"text":"x"})", "error: before_id 4 out of range (document has 3 paragraphs)" },
        { &remove, R"({"document_index":0,"paragraph_id":"1"})", "error: paragraph_id is required" },
        { &remove, R"({"document_index":0,"paragraph_id":3})", "error: Paragraph ID 3 out of range (document has 3 paragraphs)" },
        { &batch, R"({"document_index":0,"edits":{}})", "error: edits array is required" },
        { &batch, R"({"document_index":9,"edits":[]})", "No edits provided." },
        { &batch, R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":"a"},{"paragraph_id":1}]})", "error: Each edit must have new_text" },
        { &batch, R"({"document_index":0,"edits":[5]})", "error: Each edit must have a paragraph_id" },
        { &batch, R"({"document_index":0,"edits":[{"paragraph_id":3,"new_text":"a"}]})", "error: Paragraph ID 3 out of range (document has 3 paragraphs)" },
    };
    for (auto const& c : cases) {
        auto output = c.tool->execute(nlohmann::json::parse(c.arguments), documents.context);
        std::string answer = output.is_error() ? "error: " + output.error().message() : output->text;
        EXPECT_EQ(answer, c.answer) << c.arguments;
        if (!output.is_error()) {
            EXPECT_TRUE(output->actions.empty()) << c.arguments;
        }
    }
}

TEST(EditTools, EditsLandOnTheNamedParagraphsOnly)
{
    struct Case {
        Tool const* tool;
        char const* arguments;
        char const* answer;
        Blocks after;
    };
    std::vector<Case> cases = {
        { &replace, R"({"document_index":0,"paragraph_id":1,"new_text":"The Agent shall pay."})", "Replaced paragraph 1: \"The Lender shall pay.\" \xe2\x86\x92 \"The Agent shall pay.\"",
            { "Recitals", "The Agent shall pay.", "Signed" } },
        { &insert, R"({"document_index":0,"before_id":0,"text":"Title"})", "Inserted paragraph at position 0: \"Title\"", { "Title", "Recitals", "The Lender shall pay.", "Signed" } },
        { &insert, R"({"document_index":0,"before_id":3,"text":"Annex"})", "Inserted paragraph at position 3: \"Annex\"", { "Recitals", "The Lender shall pay.", "Signed", "Annex" } },
        { &remove, R"({"document_index":0,"paragraph_id":2})", "Deleted paragraph 2: \"Signed\"", { "Recitals", "The Lender shall pay." } },
        { &batch, R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":"A | B"},{"paragraph_id":2,"new_text":"first"},{"paragraph_id":2,"new_text":"Sealed"}]})",
            "Applied 3 edit(s) to document 0.", { "A | B", "The Lender shall pay.", "Sealed" } },
    };
    for (auto const& c : cases) {
        ContextBuilder documents;
        auto handle = documents.add("loan.docx", paragraphs_xml({ "Recitals", "The Lender shall pay.", "Signed" }));
        EXPECT_EQ(run_and_apply(*c.tool, c.arguments, documents.context), c.answer);
        EXPECT_EQ(blocks_of(handle), c.after) << c.arguments;
    }
}

TEST(EditTools, ParagraphsAreEditedBesideTablesAndIntoAnEmptyBody)
{
    // "T" stands for the table's block in the bodies and the expected blocks.
    std::string const table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    struct Case {
        Blocks body;
        Tool const* tool;
        char const* arguments;
        Blocks after;
    };
    std::vector<Case> const cases = {
        { { "T", "After" }, &insert, R"({"document_index":0,"before_id":0,"text":"Title"})", { "Title", "T", "After" } },
        { { "T", "T", "End" }, &insert, R"({"document_index":0,"before_id":1,"text":"Between"})", { "T", "Between", "T", "End" } },
        { { "A", "T" }, &insert, R"({"document_index":0,"before_id":2,"text":"Annex"})", { "A", "T", "Annex" } },
        { { "T", "End" }, &insert, R"({"document_index":0,"before_id":1,"text":"Next"})", { "T", "Next", "End" } },
        { {}, &insert, R"({"document_index":0,"before_id":0,"text":"First words"})", { "First words" } },
        { { "Before", "T", "After" }, &remove, R"({"document_index":0,"paragraph_id":0})", { "T", "After" } },
        { { "T", "Middle", "T", "End" }, &remove, R"({"document_index":0,"paragraph_id":1})", { "T", "T", "End" } },
        { { "Intro", "Scope", "T" , "End"}, &remove, R"({"document_index":0,"paragraph_id":1})", { "Intro", "T", "End" } },
        // The body keeps its last paragraph, emptied, as a word processor does.
        { { "T", "End" }, &remove, R"({"document_index":0,"paragraph_id":1})", { "T", "" } },
        { { "T", "Middle", "T" }, &replace, R"({"document_index":0,"paragraph_id":1,"new_text":"New middle"})", { "T", "New middle", "T" } },
        { { "T", "a", "b" }, &batch, R"({"document_index":0,"edits":[{"paragraph_id":2,"new_text":"B"},{"paragraph_id":1,"new_text":"A"}]})", { "T", "A", "B" } },
    };
    for (auto const& c : cases) {
        std::string xml;
        for (auto const& block : c.body)
            xml += block == "T" ? table : paragraphs_xml({ block });
        ContextBuilder documents;
        auto handle = documents.add("tables.docx", xml);
        auto const original = blocks_of(handle);
        std::string const table_text = xml.empty() ? "" : blocks_of(documents.add("table.docx", table))[0];
        Blocks expected;
        for (auto const& block : c.after)
            expected.push_back(block == "T" ? table_text : block);

        auto answer = run_and_apply(*c.tool, c.arguments, documents.context);
        EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << answer;
        EXPECT_EQ(blocks_of(handle), expected) << c.arguments;
        // The tables themselves are untouched, and the call is one step of the history.
        document::undo(*handle.write());
        EXPECT_EQ(blocks_of(handle), original) << c.arguments;
    }
}

namespace {

// A table of two rows and two cells; the first cell holds two paragraphs.
std::string const key_terms = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
                              "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Term</w:t></w:r></w:p><w:p><w:r><w:t>(years)</w:t></w:r></w:p></w:tc>"
                              "<w:tc><w:p><w:r><w:t>{term}</w:t></w:r></w:p></w:tc></w:tr>"
                              "<w:tr><w:tc><w:p><w:r><w:t>Governing Law</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>{governing_law}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";

// The texts of a table's cells, row by row, the paragraphs of a cell joined by "/".
std::vector<std::string> cells_of(document::DocumentHandle const& handle, size_t block)
{
    std::vector<std::string> out;
    auto document = handle.read();
    auto const& table = document->docx.document.body.children.at(block);
    for (auto const& row : table.children().value_or(std::span<docx::Element const> {})) {
        if (!row.is(docx::Kind::Tr))
            continue;
        for (auto const& cell : row.children().value_or(std::span<docx::Element const> {})) {
            if (!cell.is(docx::Kind::Tc))
                continue;
            std::string text;
            for (auto const& child : cell.children().value_or(std::span<docx::Element const> {})) {
                if (child.is(docx::Kind::P))
                    text += (text.empty() ? "" : "/") + cursor::element_text(child);
            }
            out.push_back(text);
        }
    }
    return out;
}

}

// Each paragraph of a cell has an ID of its own: the tools fill the cells of a key-terms table
// and keep its rows and cells as they are.
TEST(EditTools, CellParagraphsAreEditedInTheirCells)
{
    using Cells = std::vector<std::string>;
    struct Case {
        Tool const* tool;
        char const* arguments;
        char const* answer;
        Cells cells;
        Blocks after;
    };
    std::vector<Case> const cases = {
        { &replace, R"({"document_index":0,"paragraph_id":3,"new_text":"two years"})", "Replaced paragraph 3: \"{term}\" \xe2\x86\x92 \"two years\"",
            { "Term/(years)", "two years", "Governing Law", "{governing_law}" }, { "Key Terms", "", "After" } },
        { &batch, R"({"document_index":0,"edits":[{"paragraph_id":3,"new_text":"two years"},{"paragraph_id":5,"new_text":"the State of Delaware"},{"paragraph_id":6,"new_text":"After all"}]})",
            "Applied 3 edit(s) to document 0.", { "Term/(years)", "two years", "Governing Law", "the State of Delaware" }, { "Key Terms", "", "After all" } },
        { &remove, R"({"document_index":0,"paragraph_id":2})", "Deleted paragraph 2: \"(years)\"", { "Term", "{term}", "Governing Law", "{governing_law}" }, { "Key Terms", "", "After" } },
        { &remove, R"({"document_index":0,"paragraph_id":1})", "Deleted paragraph 1: \"Term\"", { "(years)", "{term}", "Governing Law", "{governing_law}" }, { "Key Terms", "", "After" } },
        { &insert, R"({"document_index":0,"before_id":2,"text":"or months"})", "Inserted paragraph at position 2: \"or months\"",
            { "Term/or months/(years)", "{term}", "Governing Law", "{governing_law}" }, { "Key Terms", "", "After" } },
        // Text put before a table's first paragraph goes before the table.
        { &insert, R"({"document_index":0,"before_id":1,"text":"Cover Page"})", "Inserted paragraph at position 1: \"Cover Page\"",
            { "Term/(years)", "{term}", "Governing Law", "{governing_law}" }, { "Key Terms", "Cover Page", "", "After" } },
        // A line break in a cell's new text gives the cell another paragraph.
        { &replace, R"({"document_index":0,"paragraph_id":3,"new_text":"two years\nrenewable"})", "Replaced paragraph 3: \"{term}\" \xe2\x86\x92 \"two years\nrenewable\"",
            { "Term/(years)", "two years/renewable", "Governing Law", "{governing_law}" }, { "Key Terms", "", "After" } },
    };
    for (auto const& c : cases) {
        ContextBuilder documents;
        auto handle = documents.add("terms.docx", paragraphs_xml({ "Key Terms" }) + key_terms + paragraphs_xml({ "After" }));
        auto const before = handle.read()->docx.save_to_bytes().release_value();
        EXPECT_EQ(run_and_apply(*c.tool, c.arguments, documents.context), c.answer) << c.arguments;
        size_t const table = c.after[1].empty() ? 1 : 2;
        EXPECT_EQ(cells_of(handle, table), c.cells) << c.arguments;
        auto blocks = blocks_of(handle);
        blocks[table] = "";
        EXPECT_EQ(blocks, c.after) << c.arguments;
        // One step of the history takes it back whole.
        document::undo(*handle.write());
        EXPECT_EQ(handle.read()->docx.save_to_bytes().release_value(), before) << c.arguments;
    }
}

TEST(EditTools, ACellKeepsItsLastParagraph)
{
    ContextBuilder documents;
    auto handle = documents.add("terms.docx", key_terms + paragraphs_xml({ "After" }));
    auto const before = blocks_of(handle);
    EXPECT_EQ(answer_of(remove, R"({"document_index":0,"paragraph_id":2})", documents.context),
        "error: Paragraph ID 2 is the last paragraph of its table cell and cannot be deleted; replace its text instead");
    EXPECT_EQ(answer_of(remove, R"({"document_index":0,"paragraph_id":4})", documents.context),
        "error: Paragraph ID 4 is the last paragraph of its table cell and cannot be deleted; replace its text instead");
    // Emptied, it stays.
    EXPECT_EQ(run_and_apply(replace, R"({"document_index":0,"paragraph_id":2,"new_text":""})", documents.context), "Replaced paragraph 2: \"{term}\" \xe2\x86\x92 \"\"");
    EXPECT_EQ(cells_of(handle, 0), (std::vector<std::string> { "Term/(years)", "", "Governing Law", "{governing_law}" }));
    EXPECT_EQ(blocks_of(handle).size(), before.size());
}

TEST(EditTools, BlocksThatAreNoParagraphsAreNeverChanged)
{
    // A content control holding a paragraph: one block, shown, never changed.
    std::string control = "<w:sdt><w:sdtPr><w:alias w:val=\"Party\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Acme Ltd</w:t></w:r></w:p></w:sdtContent></w:sdt>";
    ContextBuilder documents;
    auto handle = documents.add("control.docx", paragraphs_xml({ "Before" }) + control + paragraphs_xml({ "After" }));
    EXPECT_EQ(answer_of(replace, R"({"document_index":0,"paragraph_id":1,"new_text":"x"})", documents.context), "error: Paragraph ID 1 is not a paragraph");
    EXPECT_EQ(answer_of(remove, R"({"document_index":0,"paragraph_id":1})", documents.context), "error: Paragraph ID 1 is not a paragraph");
    EXPECT_EQ(answer_of(batch, R"({"document_index":0,"edits":[{"paragraph_id":2,"new_text":"x"},{"paragraph_id":1,"new_text":"y"}]})", documents.context), "error: Paragraph ID 1 is not a paragraph");
    auto before = blocks_of(handle);
    auto const control_xml = cursor::test::xml_of(handle.read()->docx.document.body.children[1]);
    EXPECT_EQ(run_and_apply(replace, R"({"document_index":0,"paragraph_id":2,"new_text":"Later"})", documents.context), "Replaced paragraph 2: \"After\" \xe2\x86\x92 \"Later\"");
    EXPECT_EQ(run_and_apply(insert, R"({"document_index":0,"before_id":1,"text":"Between"})", documents.context), "Inserted paragraph at position 1: \"Between\"");
    auto after = blocks_of(handle);
    EXPECT_EQ(after, (Blocks { "Before", "Between", before[1], "Later" }));
    EXPECT_EQ(cursor::test::xml_of(handle.read()->docx.document.body.children[2]), control_xml);
}

TEST(EditTools, OneToolCallIsOneUndoStep)
{
    ContextBuilder documents;
    Blocks original { "Alpha beta", "Gamma delta", "Epsilon" };
    auto handle = documents.add("undo.docx", paragraphs_xml(original));
    auto output = batch.execute(nlohmann::json::parse(R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":"Alpha BETA"},{"paragraph_id":2,"new_text":"Zeta"}]})"), documents.context);
    ASSERT_FALSE(output.is_error());
    ASSERT_EQ(output->actions.size(), 1u);
    auto& edit = std::get<DocumentAction::Edit>(output->actions[0].value);
    ASSERT_EQ(edit.edits.size(), 1u);
    document::Editor editor;
    editor.queue_request(handle, std::move(edit.edits[0]));
    EXPECT_EQ(editor.drain(), 1u);
    EXPECT_EQ(blocks_of(handle), (Blocks { "Alpha BETA", "Gamma delta", "Zeta" }));
    document::undo(*handle.write());
    EXPECT_EQ(blocks_of(handle), original);
}

// Undone, a tool's edit puts the caret where it began, in the first edited paragraph; redone,
// where it ended: the view stays with the edit, never at the document's start.
TEST(EditTools, UndoAndRedoOfAToolsEditLeaveTheCaretAtTheEditedParagraphs)
{
    ContextBuilder documents;
    Blocks original { "Alpha beta", "Gamma delta", "Epsilon" };
    auto handle = documents.add("undo.docx", paragraphs_xml(original));
    auto output = batch.execute(nlohmann::json::parse(R"({"document_index":0,"edits":[{"paragraph_id":1,"new_text":"Gamma delta more"},{"paragraph_id":2,"new_text":"Epsilon zeta"}]})"), documents.context);
    ASSERT_FALSE(output.is_error());
    auto& edit = std::get<DocumentAction::Edit>(output->actions.at(0).value);
    document::Editor editor;
    editor.queue_request(handle, std::move(edit.edits.at(0)));
    EXPECT_EQ(editor.drain(), 1u);
    EXPECT_GE(handle.read()->cursor.path.offsets[0], 1u) << "applied: the caret went to the document's start";
    document::undo(*handle.write());
    EXPECT_EQ(blocks_of(handle), original);
    {
        auto document = handle.read();
        EXPECT_EQ(document->cursor.path.offsets[0], 1u) << "undone: not at the first edited paragraph";
        EXPECT_GT(document->cursor.char_i, 0u);
    }
    document::redo(*handle.write());
    EXPECT_EQ(blocks_of(handle), (Blocks { "Alpha beta", "Gamma delta more", "Epsilon zeta" }));
    EXPECT_GE(handle.read()->cursor.path.offsets[0], 1u) << "redone: back at the document's start";
}

TEST(EditTools, ReadOnlyDocumentsAreRefused)
{
    ContextBuilder documents;
    auto handle = documents.add("locked.docx", paragraphs_xml({ "Fixed" }));
    handle.write()->read_only = true;
    EXPECT_EQ(answer_of(replace, R"({"document_index":0,"paragraph_id":0,"new_text":"x"})", documents.context), "error: Document 0 is read-only");
    EXPECT_EQ(answer_of(batch, R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":"x"}]})", documents.context), "error: Document 0 is read-only");
}

}
