#include "assistant/tools/EditTools.h"

#include "assistant/tools/PieceEdit.h"
#include "assistant/tools/ToolArguments.h"
#include "stdx/Concat.h"

namespace quarvel::assistant {

namespace {

std::string out_of_range(uint64_t id, size_t count)
{
    return stdx::concat({ "Paragraph ID ", std::to_string(id), " out of range (document has ", std::to_string(count), " paragraphs)" });
}

// The document of the index, or "Document index {} not found".
stdx::ErrorOr<DocumentPieces> pieces_of(ToolContext const& context, uint64_t index)
{
    auto const* document = find_document(context, index);
    if (!document)
        return stdx::Report(stdx::concat({ "Document index ", std::to_string(index), " not found" }));
    return read_pieces(*document);
}

stdx::ErrorOr<ToolOutput> edited(stdx::ErrorOr<DocumentAction> action, std::string text)
{
    if (action.is_error())
        return action.release_error();
    ToolOutput output { std::move(text), {} };
    output.actions.push_back(action.release_value());
    return output;
}

// Every paragraph's text as it is, the start of a change.
std::vector<std::optional<std::string>> unchanged(DocumentPieces const& pieces)
{
    std::vector<std::optional<std::string>> texts;
    texts.reserve(pieces.size());
    for (auto const& paragraph : pieces.paragraphs)
        texts.emplace_back(paragraph.text);
    return texts;
}

}

ToolDefinition ReplaceParagraphTool::definition() const
{
    return { "replace_paragraph", "Replace the text of a specific paragraph in a document. Use read_document or read_paragraphs first to see the current text and paragraph IDs.",
        { integer_parameter("document_index", "Index of the document to edit."), integer_parameter("paragraph_id", "ID of the paragraph to replace."),
            string_parameter("new_text", "The new text for the paragraph.") },
        false };
}

stdx::ErrorOr<ToolOutput> ReplaceParagraphTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = TRY(required_integer(arguments, "document_index"));
    auto id = TRY(required_integer(arguments, "paragraph_id"));
    auto new_text = TRY(required_string(arguments, "new_text"));
    auto pieces = TRY(pieces_of(context, index));
    if (id >= pieces.size())
        return stdx::Report(out_of_range(id, pieces.size()));
    auto changed = unchanged(pieces);
    changed[id] = new_text;
    return edited(change_pieces(pieces, changed), stdx::concat({ "Replaced paragraph ", std::to_string(id), ": \"", pieces.text(id), "\" \xe2\x86\x92 \"", new_text, "\"" }));
}

ToolDefinition InsertParagraphTool::definition() const
{
    return { "insert_paragraph", "Insert a new paragraph into a document. The paragraph will be inserted before the paragraph with the given ID. To append at the end, use an ID equal to the paragraph count.",
        { integer_parameter("document_index", "Index of the document to edit."), integer_parameter("before_id", "Insert before this paragraph ID. Use paragraph count to append at end."),
            string_parameter("text", "The text for the new paragraph.") },
        false };
}

stdx::ErrorOr<ToolOutput> InsertParagraphTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = TRY(required_integer(arguments, "document_index"));
    auto before = TRY(required_integer(arguments, "before_id"));
    auto text = TRY(required_string(arguments, "text"));
    auto pieces = TRY(pieces_of(context, index));
    if (before > pieces.size())
        return stdx::Report(stdx::concat({ "before_id ", std::to_string(before), " out of range (document has ", std::to_string(pieces.size()), " paragraphs)" }));
    return edited(insert_pieces(pieces, before, { text }), stdx::concat({ "Inserted paragraph at position ", std::to_string(before), ": \"", text, "\"" }));
}

ToolDefinition DeleteParagraphTool::definition() const
{
    return { "delete_paragraph", "Delete a paragraph from a document by its ID.",
        { integer_parameter("document_index", "Index of the document to edit."), integer_parameter("paragraph_id", "ID of the paragraph to delete.") }, false };
}

stdx::ErrorOr<ToolOutput> DeleteParagraphTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = TRY(required_integer(arguments, "document_index"));
    auto id = TRY(required_integer(arguments, "paragraph_id"));
    auto pieces = TRY(pieces_of(context, index));
    if (id >= pieces.size())
        return stdx::Report(out_of_range(id, pieces.size()));
    auto changed = unchanged(pieces);
    changed[id].reset();
    return edited(change_pieces(pieces, changed), stdx::concat({ "Deleted paragraph ", std::to_string(id), ": \"", pieces.text(id), "\"" }));
}

ToolDefinition BatchEditTool::definition() const
{
    ToolParameter edits { "edits", "Array of edits. Each edit is an object with 'paragraph_id' (integer) and 'new_text' (string).", "array", std::nullopt, std::nullopt, true };
    edits.items = nlohmann::json {
        { "type", "object" },
        { "properties", { { "paragraph_id", { { "type", "integer" }, { "description", "ID of the paragraph to edit" } } }, { "new_text", { { "type", "string" }, { "description", "New text for the paragraph" } } } } },
        { "required", { "paragraph_id", "new_text" } },
    };
    return { "batch_edit", "Apply multiple paragraph edits to a document at once. Each edit specifies a paragraph ID and its new text. All edits are applied atomically as a single operation.",
        { integer_parameter("document_index", "Index of the document to edit."), std::move(edits) }, false };
}

stdx::ErrorOr<ToolOutput> BatchEditTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = TRY(required_integer(arguments, "document_index"));
    auto const* edits = array_argument(arguments, "edits");
    if (!edits)
        return stdx::Report("edits array is required");
    if (edits->empty())
        return ToolOutput { "No edits provided.", {} };
    auto pieces = TRY(pieces_of(context, index));
    auto changed = unchanged(pieces);
    for (auto const& edit : *edits) {
        auto id = integer_argument(edit, "paragraph_id");
        if (!id)
            return stdx::Report("Each edit must have a paragraph_id");
        auto const* new_text = string_argument(edit, "new_text");
        if (!new_text)
            return stdx::Report("Each edit must have new_text");
        if (*id >= pieces.size())
            return stdx::Report(out_of_range(*id, pieces.size()));
        changed[*id] = *new_text;
    }
    return edited(change_pieces(pieces, changed), stdx::concat({ "Applied ", std::to_string(edits->size()), " edit(s) to document ", std::to_string(index), "." }));
}

}
