#include "CursorFixture.h"
#include "ToolFixture.h"
#include "stdx/Concat.h"
#include "assistant/tools/DraftTools.h"
#include "assistant/tools/EditTools.h"
#include "cursor/ElementText.h"
#include "document/Editor.h"
#include "document/History.h"

namespace quarvel::assistant {

namespace {

using test::answer_of;
using test::blocks_of;
using quarvel::assistant::test::ContextBuilder;
using quarvel::assistant::test::paragraphs_xml;
using Blocks = std::vector<std::string>;

void apply_all(ToolOutput& output, ToolContext const& context)
{
    document::Editor editor;
    for (auto& action : output.actions) {
        auto& edit = std::get<DocumentAction::Edit>(action.value);
        for (auto& request : edit.edits) {
            editor.queue_request(context.documents.at(edit.document_index).handle, std::move(request));
            EXPECT_EQ(editor.drain(), 1u);
        }
    }
}

}

TEST(DraftTools, CreateDocumentBuildsOneRunPerParagraphUnderAPlainName)
{
    CreateDocumentTool create;
    auto output = create.execute(nlohmann::json::parse(R"({"filename":"notes","paragraphs":[3,"  Second  "]})"), {});
    ASSERT_FALSE(output.is_error());
    EXPECT_EQ(output->text, "Created new document \"notes\" with 2 paragraph(s).");
    ASSERT_EQ(output->actions.size(), 1u);
    auto& created = std::get<DocumentAction::CreateDocument>(output->actions[0].value);
    EXPECT_EQ(created.filename, "notes");
    auto const& body = created.document->document.body.children;
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(cursor::element_text(body[0]), "");
    EXPECT_EQ(cursor::element_text(body[1]), "  Second  ");

    struct Case {
        char const* arguments;
        char const* answer;
    };
    Case const cases[] = {
        { R"({"paragraphs":["a"]})", "error: filename is required" },
        { R"({"filename":"a.docx","paragraphs":"a"})", "error: paragraphs array is required" },
        { R"({"filename":"a.docx","paragraphs":[]})", "error: At least one paragraph is required" },
        { R"({"filename":"../escape.docx","paragraphs":["a"]})", "error: filename must be a plain file name" },
        { R"({"filename":"dir/a.docx","paragraphs":["a"]})", "error: filename must be a plain file name" },
        { R"({"filename":"dir\\a.docx","paragraphs":["a"]})", "error: filename must be a plain file name" },
        { R"({"filename":"a\u0000b","paragraphs":["a"]})", "error: filename must be a plain file name" },
        { R"({"filename":".","paragraphs":["a"]})", "error: filename must be a plain file name" },
        { R"({"filename":"..","paragraphs":["a"]})", "error: filename must be a plain file name" },
        { R"({"filename":"..draft.docx","paragraphs":["a"]})", "Created new document \"..draft.docx\" with 1 paragraph(s)." },
    };
    for (auto const& c : cases)
        EXPECT_EQ(answer_of(create, c.arguments, {}), c.answer) << c.arguments;
}

TEST(DraftTools, DraftSectionInsertsItsParagraphsInOrder)
{
    DraftSectionTool draft;
    struct Case {
        char const* arguments;
        char const* answer;
        Blocks after;
    };
    std::vector<Case> cases = {
        { R"({"document_index":0,"before_id":1,"paragraphs":["New A","New B"]})", "Drafted 2 paragraph(s) inserted at position 1 in document 0.", { "One", "New A", "New B", "Two", "Three" } },
        { R"({"document_index":0,"before_id":3,"paragraphs":["End"]})", "Drafted 1 paragraph(s) inserted at position 3 in document 0.", { "One", "Two", "Three", "End" } },
        { R"({"document_index":0,"before_id":4,"paragraphs":["x"]})", "error: before_id 4 out of range (document has 3 paragraphs)", { "One", "Two", "Three" } },
        { R"({"document_index":9,"before_id":0,"paragraphs":[]})", "error: At least one paragraph is required", { "One", "Two", "Three" } },
        { R"({"document_index":9,"before_id":0,"paragraphs":["x"]})", "error: Document index 9 not found", { "One", "Two", "Three" } },
    };
    for (auto const& c : cases) {
        ContextBuilder documents;
        auto handle = documents.add("three.docx", paragraphs_xml({ "One", "Two", "Three" }));
        auto output = draft.execute(nlohmann::json::parse(c.arguments), documents.context);
        std::string answer = output.is_error() ? "error: " + output.error().message() : output->text;
        EXPECT_EQ(answer, c.answer) << c.arguments;
        if (!output.is_error())
            apply_all(*output, documents.context);
        EXPECT_EQ(blocks_of(handle), c.after) << c.arguments;
    }
}

TEST(DraftTools, DraftsAndCopiesGoBeforeATableAndIntoAnEmptyBody)
{
    std::string const table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    DraftSectionTool draft;
    CopyClauseTool copy;
    ContextBuilder documents;
    auto tabled = documents.add("tabled.docx", table + paragraphs_xml({ "End" }));
    auto empty = documents.add("empty.docx", "");
    auto const table_text = blocks_of(tabled)[0];

    auto drafted = draft.execute(nlohmann::json::parse(R"({"document_index":0,"before_id":0,"paragraphs":["Heading","Body"]})"), documents.context);
    ASSERT_FALSE(drafted.is_error()) << drafted.error().message();
    apply_all(*drafted, documents.context);
    EXPECT_EQ(blocks_of(tabled), (Blocks { "Heading", "Body", table_text, "End" }));

    auto copied = copy.execute(nlohmann::json::parse(R"({"source_index":0,"start_paragraph":0,"end_paragraph":1,"target_index":1,"before_id":0})"), documents.context);
    ASSERT_FALSE(copied.is_error()) << copied.error().message();
    apply_all(*copied, documents.context);
    EXPECT_EQ(blocks_of(empty), (Blocks { "Heading", "Body" }));
    document::undo(*empty.write());
    EXPECT_TRUE(blocks_of(empty).empty());
}

namespace {

// A body style and a heading style (numbered, bold, kept with the next paragraph).
std::string const styles_xml = "<w:styles " + cursor::test::namespaces + ">"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style></w:styles>";

std::string heading_xml(std::string_view text)
{
    return stdx::concat({ "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:jc w:val=\"center\"/></w:pPr>"
                          "<w:r><w:rPr><w:b/><w:caps/></w:rPr><w:t>",
        text, "</w:t></w:r></w:p>" });
}

// A body paragraph with formatting of its own.
std::string body_xml(std::string_view text)
{
    return stdx::concat({ "<w:p><w:pPr><w:ind w:left=\"720\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>", text, "</w:t></w:r></w:p>" });
}

}

// New text beside headings never takes a heading's formatting: it continues the body text
// next to it, or takes the body style when only headings are beside.
TEST(DraftTools, DraftedTextBeforeAHeadingIsBodyText)
{
    DraftSectionTool draft;
    enum class Looks : uint8_t {
        BodyStyle,
        LikeTheBody,
    };
    struct Case {
        char const* what;
        std::string body;
        uint64_t before;
        Looks looks;
    };
    std::vector<Case> const cases = {
        { "before the first heading", heading_xml("Definitions") + body_xml("Terms mean."), 0, Looks::BodyStyle },
        { "between two headings", heading_xml("Definitions") + heading_xml("Term"), 1, Looks::BodyStyle },
        { "after the last heading", body_xml("Terms mean.") + heading_xml("Term"), 2, Looks::BodyStyle },
        { "after body text, before a heading", heading_xml("Definitions") + body_xml("Terms mean.") + heading_xml("Term"), 2, Looks::LikeTheBody },
        { "after a heading, before body text", heading_xml("Definitions") + body_xml("Terms mean."), 1, Looks::LikeTheBody },
    };
    for (auto const& c : cases) {
        ContextBuilder documents;
        auto handle = documents.add("styled.docx", c.body);
        handle.write()->docx.styles = std::move(*cursor::test::read_root(styles_xml).as<docx::Styles>());
        auto const count = blocks_of(handle).size();
        auto output = draft.execute(nlohmann::json::parse(stdx::concat({ R"({"document_index":0,"before_id":)", std::to_string(c.before), R"(,"paragraphs":["New clause one.","New clause two."]})" })), documents.context);
        ASSERT_FALSE(output.is_error()) << c.what << ": " << output.error().message();
        apply_all(*output, documents.context);
        auto const blocks = blocks_of(handle);
        ASSERT_EQ(blocks.size(), count + 2) << c.what;
        ASSERT_EQ(blocks[c.before], "New clause one.") << c.what;
        ASSERT_EQ(blocks[c.before + 1], "New clause two.") << c.what;
        for (size_t id = c.before; id < c.before + 2; ++id) {
            auto const xml = cursor::test::xml_of(handle.read()->docx.document.body.children[id]);
            EXPECT_EQ(xml.find("Heading1"), std::string::npos) << c.what << ": " << xml;
            EXPECT_EQ(xml.find("w:numPr"), std::string::npos) << c.what << ": " << xml;
            EXPECT_EQ(xml.find("<w:b"), std::string::npos) << c.what << ": " << xml;
            EXPECT_EQ(xml.find("w:caps"), std::string::npos) << c.what << ": " << xml;
            EXPECT_EQ(xml.find("w:jc"), std::string::npos) << c.what << ": " << xml;
            if (c.looks == Looks::LikeTheBody) {
                EXPECT_NE(xml.find("<w:ind w:left=\"720\""), std::string::npos) << c.what << ": " << xml;
                EXPECT_NE(xml.find("<w:i"), std::string::npos) << c.what << ": " << xml;
            } else {
                EXPECT_EQ(xml.find("w:pStyle"), std::string::npos) << c.what << ": " << xml;
                EXPECT_EQ(xml.find("w:ind"), std::string::npos) << c.what << ": " << xml;
            }
        }
        // The headings keep their style and numbering.
        for (size_t id = 0; id < blocks.size(); ++id) {
            if (blocks[id] == "Definitions" || blocks[id] == "Term") {
                auto const xml = cursor::test::xml_of(handle.read()->docx.document.body.children[id]);
                EXPECT_NE(xml.find("Heading1"), std::string::npos) << c.what << ": " << xml;
                EXPECT_NE(xml.find("w:numPr"), std::string::npos) << c.what << ": " << xml;
            }
        }
    }
}

// Paragraphs put before a clause that opens with a bold heading take the clause's style and
// what all its runs share (its font), not the heading's bold; so do those of insert_paragraph.
TEST(DraftTools, TextBeforeAClauseOpeningWithABoldHeadingIsNotBold)
{
    std::string const clause = "<w:p><w:pPr><w:ind w:left=\"360\"/></w:pPr>"
                               "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/></w:rPr><w:t xml:space=\"preserve\">1.1 Definitions. </w:t></w:r>"
                               "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>Terms mean what they say.</w:t></w:r></w:p>";
    DraftSectionTool draft;
    InsertParagraphTool insert_tool;
    struct Case {
        char const* what;
        Tool const* tool;
        char const* arguments;
        size_t made;
    };
    Case const cases[] = {
        { "draft_section", &draft, R"({"document_index":0,"before_id":1,"paragraphs":["New clause one.","New clause two."]})", 2 },
        { "insert_paragraph", &insert_tool, R"({"document_index":0,"before_id":1,"text":"New clause one."})", 1 },
    };
    for (auto const& c : cases) {
        ContextBuilder documents;
        auto handle = documents.add("clauses.docx", paragraphs_xml({ "Recitals." }) + clause);
        auto output = c.tool->execute(nlohmann::json::parse(c.arguments), documents.context);
        ASSERT_FALSE(output.is_error()) << c.what << ": " << output.error().message();
        apply_all(*output, documents.context);
        auto const blocks = blocks_of(handle);
        ASSERT_EQ(blocks.size(), 2 + c.made) << c.what;
        EXPECT_EQ(blocks[1], "New clause one.") << c.what;
        EXPECT_EQ(blocks[1 + c.made], "1.1 Definitions. Terms mean what they say.") << c.what;
        for (size_t id = 1; id < 1 + c.made; ++id) {
            auto const xml = cursor::test::xml_of(handle.read()->docx.document.body.children[id]);
            EXPECT_EQ(xml.find("<w:b"), std::string::npos) << c.what << ": " << xml;
            EXPECT_NE(xml.find("w:ascii=\"Arial\""), std::string::npos) << c.what << ": " << xml;
            EXPECT_NE(xml.find("<w:ind w:left=\"360\""), std::string::npos) << c.what << ": " << xml;
        }
        // The clause keeps its bold heading.
        auto const kept = cursor::test::xml_of(handle.read()->docx.document.body.children[1 + c.made]);
        EXPECT_NE(kept.find("<w:b"), std::string::npos) << c.what << ": " << kept;
    }
}

TEST(DraftTools, CompareDocumentsOnlyAsksForTheRedline)
{
    ContextBuilder documents;
    documents.add("old.docx", paragraphs_xml({ "a" }));
    documents.add("new.docx", paragraphs_xml({ "b" }));
    CompareDocumentsTool compare;
    EXPECT_EQ(answer_of(compare, R"({"original_index":1,"modified_index":1})", {}), "error: Cannot compare a document with itself");
    EXPECT_EQ(answer_of(compare, R"({"original_index":7,"modified_index":8})", documents.context), "error: Original document index 7 not found");
    EXPECT_EQ(answer_of(compare, R"({"original_index":0,"modified_index":8})", documents.context), "error: Modified document index 8 not found");
    EXPECT_EQ(answer_of(compare, R"({"modified_index":1})", documents.context), "error: original_index is required");
    auto output = compare.execute(nlohmann::json::parse(R"({"original_index":0,"modified_index":1})"), documents.context);
    ASSERT_FALSE(output.is_error());
    EXPECT_EQ(output->text, "Requested redline comparison: \"old.docx\" (original) vs \"new.docx\" (modified).");
    ASSERT_EQ(output->actions.size(), 1u);
    auto const& request = std::get<DocumentAction::Compare>(output->actions[0].value);
    EXPECT_EQ(request.original_index, 0u);
    EXPECT_EQ(request.modified_index, 1u);
}

TEST(DraftTools, CopyClauseCopiesTextIntoTheTarget)
{
    CopyClauseTool copy;
    {
        ContextBuilder documents;
        documents.add("source.docx", paragraphs_xml({ "S0", "S1", "S2" }));
        auto target = documents.add("target.docx", paragraphs_xml({ "T0", "T1" }));
        auto output = copy.execute(nlohmann::json::parse(R"({"source_index":0,"start_paragraph":1,"end_paragraph":99,"target_index":1,"before_id":2})"), documents.context);
        ASSERT_FALSE(output.is_error()) << output.error().message();
        EXPECT_EQ(output->text, "Copied 2 paragraph(s) from \"source.docx\" (paragraphs 1-99) into \"target.docx\" at position 2.");
        apply_all(*output, documents.context);
        EXPECT_EQ(blocks_of(target), (Blocks { "T0", "T1", "S1", "S2" }));
    }
    {
        ContextBuilder documents;
        auto same = documents.add("same.docx", paragraphs_xml({ "P0", "P1", "P2" }));
        auto output = copy.execute(nlohmann::json::parse(R"({"source_index":0,"start_paragraph":0,"end_paragraph":1,"target_index":0,"before_id":0})"), documents.context);
        ASSERT_FALSE(output.is_error());
        apply_all(*output, documents.context);
        EXPECT_EQ(blocks_of(same), (Blocks { "P0", "P1", "P0", "P1", "P2" }));
    }
    ContextBuilder documents;
    documents.add("source.docx", paragraphs_xml({ "S0" }));
    documents.add("target.docx", paragraphs_xml({ "T0" }));
    struct Case {
        char const* arguments;
        char const* answer;
    };
    Case const cases[] = {
        { R"({"source_index":0,"start_paragraph":0,"end_paragraph":0,"target_index":1})", "error: before_id is required" },
        { R"({"source_index":5,"start_paragraph":0,"end_paragraph":0,"target_index":1,"before_id":0})", "error: Source document index 5 not found" },
        { R"({"source_index":0,"start_paragraph":4,"end_paragraph":2,"target_index":1,"before_id":0})", "error: No paragraphs found in range [4, 2] in source document" },
        { R"({"source_index":0,"start_paragraph":0,"end_paragraph":0,"target_index":5,"before_id":0})", "error: Target document index 5 not found" },
        { R"({"source_index":0,"start_paragraph":0,"end_paragraph":0,"target_index":1,"before_id":2})", "error: before_id 2 out of range (target has 1 paragraphs)" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(answer_of(copy, c.arguments, documents.context), c.answer) << c.arguments;
}

}
