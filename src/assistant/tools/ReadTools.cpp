#include "assistant/tools/ReadTools.h"

#include "assistant/tools/ToolArguments.h"
#include "assistant/tools/ToolParagraphs.h"
#include "document/LoweredText.h"
#include "stdx/Concat.h"

namespace quarvel::assistant {

namespace {

std::string not_found(uint64_t index)
{
    return stdx::concat({ "Document index ", std::to_string(index), " not found" });
}

}

std::vector<std::string> document_blocks(ContextDocument const& document)
{
    std::vector<ToolParagraph> paragraphs;
    {
        auto access = document.handle.read();
        paragraphs = tool_paragraphs(*access);
    }
    std::vector<std::string> texts;
    texts.reserve(paragraphs.size());
    for (auto& paragraph : paragraphs)
        texts.push_back(std::move(paragraph.text));
    return texts;
}

ToolDefinition ListDocumentsTool::definition() const
{
    return { "list_documents", "List all documents in the Library with their index, filename, paragraph count, and active status.", {}, true };
}

stdx::ErrorOr<ToolOutput> ListDocumentsTool::execute(nlohmann::json const&, ToolContext const& context) const
{
    if (context.documents.empty())
        return text_output("No documents are currently open.");
    std::string text;
    for (auto const& document : context.documents)
        text += stdx::concat({ "- [", std::to_string(document.index), "] \"", document.name, "\"", document.active ? " [ACTIVE]" : "", "\n" });
    return text_output(std::move(text));
}

ToolDefinition ReadDocumentTool::definition() const
{
    return { "read_document", "Read the full content of a document. Returns all paragraphs with their sequential IDs and text. Use `list_documents` first to find the document index.",
        { integer_parameter("document_index", "Index of the document to read (from list_documents).") }, true };
}

stdx::ErrorOr<ToolOutput> ReadDocumentTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = required_integer(arguments, "document_index");
    if (index.is_error())
        return index.release_error();
    auto const* document = find_document(context, *index);
    if (!document)
        return stdx::Report(not_found(*index));
    auto blocks = document_blocks(*document);
    if (blocks.empty())
        return text_output(stdx::concat({ "Document \"", document->name, "\" is empty." }));
    std::string text = stdx::concat({ "Document: \"", document->name, "\" (", std::to_string(blocks.size()), " paragraphs)\n\n" });
    for (size_t id = 0; id < blocks.size(); ++id)
        text += stdx::concat({ "[", std::to_string(id), "] ", blocks[id], "\n" });
    return text_output(std::move(text));
}

ToolDefinition ReadParagraphsTool::definition() const
{
    return { "read_paragraphs", "Read a range of paragraphs from a document. Returns paragraphs from start_id to end_id (inclusive). Useful for reading specific sections without reading the entire document.",
        { integer_parameter("document_index", "Index of the document to read from."), integer_parameter("start_id", "ID of the first paragraph to read (inclusive)."),
            integer_parameter("end_id", "ID of the last paragraph to read (inclusive).") },
        true };
}

stdx::ErrorOr<ToolOutput> ReadParagraphsTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = required_integer(arguments, "document_index");
    if (index.is_error())
        return index.release_error();
    auto start = required_integer(arguments, "start_id");
    if (start.is_error())
        return start.release_error();
    auto end = required_integer(arguments, "end_id");
    if (end.is_error())
        return end.release_error();
    auto const* document = find_document(context, *index);
    if (!document)
        return stdx::Report(not_found(*index));
    auto blocks = document_blocks(*document);
    std::string text;
    for (uint64_t id = *start; id <= *end && id < blocks.size(); ++id)
        text += stdx::concat({ "[", std::to_string(id), "] ", blocks[id], "\n" });
    if (text.empty())
        return text_output(stdx::concat({ "No paragraphs found in range [", std::to_string(*start), ", ", std::to_string(*end), "]." }));
    return text_output(std::move(text));
}

ToolDefinition SearchTextTool::definition() const
{
    return { "search_text", "Search for text across documents. Returns paragraphs containing the search query. Optionally limit the search to a specific document.",
        { { "query", "The text to search for (case-insensitive substring match).", "string", std::nullopt, std::nullopt, true },
            integer_parameter("document_index", "Optional: limit search to this document index.", Presence::Optional) },
        true };
}

stdx::ErrorOr<ToolOutput> SearchTextTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto query = required_string(arguments, "query");
    if (query.is_error())
        return query.release_error();
    auto only = integer_argument(arguments, "document_index");
    std::string lowered_query = document::LoweredText::of(*query).text();
    std::string found;
    size_t total = 0;
    for (auto const& document : context.documents) {
        if (only && document.index != *only)
            continue;
        auto blocks = document_blocks(document);
        std::string lines;
        size_t matches = 0;
        for (size_t id = 0; id < blocks.size(); ++id) {
            if (document::LoweredText::of(blocks[id]).text().find(lowered_query) == std::string::npos)
                continue;
            lines += stdx::concat({ "  [", std::to_string(id), "] ", blocks[id], "\n" });
            ++matches;
        }
        if (matches == 0)
            continue;
        found += stdx::concat({ "Document [", std::to_string(document.index), "] \"", document.name, "\":\n", lines, "\n" });
        total += matches;
    }
    if (total == 0)
        return text_output(stdx::concat({ "No matches found for \"", *query, "\"." }));
    return text_output(stdx::concat({ "Found ", std::to_string(total), " matching paragraph(s):\n\n", found }));
}

}
