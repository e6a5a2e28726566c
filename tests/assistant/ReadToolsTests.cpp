#include "ToolFixture.h"
#include "assistant/tools/ReadTools.h"
#include "assistant/tools/ToolArguments.h"

namespace quarvel::assistant {

using test::answer_of;
using quarvel::assistant::test::ContextBuilder;
using quarvel::assistant::test::paragraphs_xml;

TEST(ToolArguments, OnlyPlainNonNegativeIntegersCount)
{
    struct Case {
        char const* arguments;
        std::optional<uint64_t> value;
    };
    Case const cases[] = {
        { R"({"document_index":2})", 2 },
        { R"({"document_index":0})", 0 },
        { R"({"document_index":18446744073709551615})", UINT64_MAX },
        { R"({"document_index":18446744073709551616})", std::nullopt },
        { R"({"document_index":"2"})", std::nullopt },
        { R"({"document_index":2.0})", std::nullopt },
        { R"({"document_index":2e0})", std::nullopt },
        { R"({"document_index":-1})", std::nullopt },
        { R"({"document_index":null})", std::nullopt },
        { R"({})", std::nullopt },
        { R"([2])", std::nullopt },
        { R"("document_index")", std::nullopt },
        { "null", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(integer_argument(nlohmann::json::parse(c.arguments), "document_index"), c.value) << c.arguments;
    EXPECT_EQ(string_argument(nlohmann::json::parse(R"({"q":1})"), "q"), nullptr);
    EXPECT_EQ(array_argument(nlohmann::json::parse(R"({"a":{}})"), "a"), nullptr);
    EXPECT_NE(array_argument(nlohmann::json::parse(R"({"a":[]})"), "a"), nullptr);
}

TEST(ReadTools, MissingArgumentsAreReportedInOrderBeforeAnyLookup)
{
    ContextBuilder documents;
    documents.add("a.docx", paragraphs_xml({ "one" }));
    ReadDocumentTool read_document;
    ReadParagraphsTool read_paragraphs;
    SearchTextTool search;
    struct Case {
        Tool const* tool;
        char const* arguments;
        char const* answer;
    };
    Case const cases[] = {
        { &read_document, "[]", "error: document_index is required" },
        { &read_document, R"("x")", "error: document_index is required" },
        { &read_document, "null", "error: document_index is required" },
        { &read_document, R"({"document_index":"0"})", "error: document_index is required" },
        { &read_document, R"({"document_index":0.0})", "error: document_index is required" },
        { &read_document, R"({"document_index":-1})", "error: document_index is required" },
        { &read_document, R"({"document_index":7})", "error: Document index 7 not found" },
        { &read_paragraphs, R"({"document_index":9,"start_id":0})", "error: end_id is required" },
        { &read_paragraphs, R"({"document_index":0,"end_id":0})", "error: start_id is required" },
        { &read_paragraphs, R"({"document_index":9,"start_id":0,"end_id":1})", "error: Document index 9 not found" },
        { &search, R"({"document_index":0})", "error: query is required" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(answer_of(*c.tool, c.arguments, documents.context), c.answer) << c.arguments;
    EXPECT_EQ(answer_of(read_document, R"({"document_index":0})", {}), "error: Document index 0 not found");
}

TEST(ReadTools, ListAndReadShowTheBlocksWithTheirIds)
{
    ListDocumentsTool list;
    EXPECT_EQ(answer_of(list, "{}", {}), "No documents are currently open.");
    ContextBuilder documents;
    documents.add("First.docx", paragraphs_xml({ "Alpha", "Beta\twith tab" }) + "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
    documents.add("Second.docx", "", true);
    EXPECT_EQ(answer_of(list, "[]", documents.context), "- [0] \"First.docx\"\n- [1] \"Second.docx\" [ACTIVE]\n");

    ReadDocumentTool read;
    std::string text = answer_of(read, R"({"document_index":0})", documents.context);
    EXPECT_TRUE(text.starts_with("Document: \"First.docx\" (4 paragraphs)\n\n[0] Alpha\n[1] Beta\twith tab\n[2] ")) << text;
    EXPECT_TRUE(text.ends_with("\n[3] \n")) << text;
    EXPECT_EQ(answer_of(read, R"({"document_index":1})", documents.context), "Document \"Second.docx\" is empty.");
}

// The paragraphs of a table's cells are read one by one, row by row and cell by cell, a
// table inside a cell in its place, and found by search with their own IDs.
TEST(ReadTools, EachParagraphOfATableCellHasItsOwnId)
{
    auto cell = [](std::string content) { return "<w:tc><w:tcPr/>" + content + "</w:tc>"; };
    auto p = [](std::string text) { return quarvel::document::test::paragraph_xml(text); };
    std::string const nested = "<w:tbl><w:tr>" + cell(p("inner")) + "</w:tr></w:tbl>";
    std::string const table = "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:trPr/>" + cell(p("Term") + p("(in years)")) + cell(p("{term}")) + "</w:tr><w:tr>"
        + cell(p("Governing Law")) + cell(nested + p("{governing_law}")) + "</w:tr></w:tbl>";
    ContextBuilder documents;
    documents.add("terms.docx", paragraphs_xml({ "Key Terms" }) + table + paragraphs_xml({ "Signatures" }));
    ReadDocumentTool read;
    EXPECT_EQ(answer_of(read, R"({"document_index":0})", documents.context),
        "Document: \"terms.docx\" (8 paragraphs)\n\n[0] Key Terms\n[1] Term\n[2] (in years)\n[3] {term}\n[4] Governing Law\n[5] inner\n[6] {governing_law}\n[7] Signatures\n");
    ReadParagraphsTool range;
    EXPECT_EQ(answer_of(range, R"({"document_index":0,"start_id":3,"end_id":4})", documents.context), "[3] {term}\n[4] Governing Law\n");
    SearchTextTool search;
    EXPECT_EQ(answer_of(search, R"({"query":"{"})", documents.context), "Found 2 matching paragraph(s):\n\nDocument [0] \"terms.docx\":\n  [3] {term}\n  [6] {governing_law}\n\n");
    ListDocumentsTool list;
    EXPECT_EQ(answer_of(list, "{}", documents.context), "- [0] \"terms.docx\"\n");
}

TEST(ReadTools, ParagraphRangesAreInclusiveAndClipped)
{
    ContextBuilder documents;
    documents.add("six.docx", paragraphs_xml({ "p0", "p1", "p2", "p3", "p4", "p5" }));
    ReadParagraphsTool read;
    EXPECT_EQ(answer_of(read, R"({"document_index":0,"start_id":3,"end_id":1000})", documents.context), "[3] p3\n[4] p4\n[5] p5\n");
    EXPECT_EQ(answer_of(read, R"({"document_index":0,"start_id":2,"end_id":2})", documents.context), "[2] p2\n");
    EXPECT_EQ(answer_of(read, R"({"document_index":0,"start_id":5,"end_id":2})", documents.context), "No paragraphs found in range [5, 2].");
    EXPECT_EQ(answer_of(read, R"({"document_index":0,"start_id":6,"end_id":18446744073709551615})", documents.context), "No paragraphs found in range [6, 18446744073709551615].");
}

TEST(ReadTools, SearchIsCaseInsensitiveAndShowsTextAsWritten)
{
    ContextBuilder documents;
    documents.add("a.docx", paragraphs_xml({ "Intro", "Clause 4", "none", "the sub-clause" }));
    documents.add("b.docx", paragraphs_xml({ "ÉCLAUSE", "İstanbul" }));
    SearchTextTool search;
    EXPECT_EQ(answer_of(search, R"({"query":"CLAUSE"})", documents.context),
        "Found 3 matching paragraph(s):\n\nDocument [0] \"a.docx\":\n  [1] Clause 4\n  [3] the sub-clause\n\nDocument [1] \"b.docx\":\n  [0] ÉCLAUSE\n\n");
    EXPECT_EQ(answer_of(search, R"({"query":"clause","document_index":1})", documents.context), "Found 1 matching paragraph(s):\n\nDocument [1] \"b.docx\":\n  [0] ÉCLAUSE\n\n");
    EXPECT_EQ(answer_of(search, R"({"query":"éclause","document_index":"1"})", documents.context), "Found 1 matching paragraph(s):\n\nDocument [1] \"b.docx\":\n  [0] ÉCLAUSE\n\n");
    // Full lower-casing: "İ" becomes "i̇".
    EXPECT_EQ(answer_of(search, R"({"query":"i̇stanbul"})", documents.context), "Found 1 matching paragraph(s):\n\nDocument [1] \"b.docx\":\n  [1] İstanbul\n\n");
    EXPECT_EQ(answer_of(search, R"({"query":"Missing","document_index":5})", documents.context), "No matches found for \"Missing\".");
    std::string all = answer_of(search, R"({"query":""})", documents.context);
    EXPECT_TRUE(all.starts_with("Found 6 matching paragraph(s):")) << all;
}

}
