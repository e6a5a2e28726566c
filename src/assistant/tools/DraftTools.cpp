#include "assistant/tools/DraftTools.h"

#include "assistant/tools/PieceEdit.h"
#include "assistant/tools/ReadTools.h"
#include "assistant/tools/ToolArguments.h"
#include "docx/core/Element.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/parts/NewDocument.h"
#include "stdx/Concat.h"

namespace quarvel::assistant {

namespace {

ToolParameter strings_parameter(char const* name, char const* description)
{
    return { name, description, "array", std::nullopt, nlohmann::json { { "type", "string" } }, true };
}

// The paragraph texts of a non-empty array: strings as they are, anything else empty.
stdx::ErrorOr<std::vector<std::string>> paragraph_texts(nlohmann::json const& arguments)
{
    auto const* paragraphs = array_argument(arguments, "paragraphs");
    if (!paragraphs)
        return stdx::Report("paragraphs array is required");
    if (paragraphs->empty())
        return stdx::Report("At least one paragraph is required");
    std::vector<std::string> texts;
    for (auto const& paragraph : *paragraphs)
        texts.push_back(paragraph.is_string() ? paragraph.get<std::string>() : std::string());
    return texts;
}

bool is_plain_file_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The target's paragraphs with the texts inserted before `before`, as an Edit action.
stdx::ErrorOr<DocumentAction> insert_texts(DocumentPieces const& pieces, uint64_t before, std::vector<std::string> const& texts, char const* holder)
{
    if (before > pieces.size())
        return stdx::Report(stdx::concat({ "before_id ", std::to_string(before), " out of range (", holder, " has ", std::to_string(pieces.size()), " paragraphs)" }));
    return insert_pieces(pieces, before, texts);
}

std::string not_found(char const* which, uint64_t index)
{
    return stdx::concat({ which, std::to_string(index), " not found" });
}

}

ToolDefinition CreateDocumentTool::definition() const
{
    return { "create_document", "Create a new DOCX document with the given filename and paragraphs. Each string in the paragraphs array becomes a paragraph in the document.",
        { { "filename", "Filename for the new document (e.g. \"draft.docx\").", "string", std::nullopt, std::nullopt, true },
            strings_parameter("paragraphs", "Array of strings, each becoming a paragraph in the document.") },
        false };
}

stdx::ErrorOr<ToolOutput> CreateDocumentTool::execute(nlohmann::json const& arguments, ToolContext const&) const
{
    auto filename = TRY(required_string(arguments, "filename"));
    auto texts = TRY(paragraph_texts(arguments));
    // The name becomes the document's file name: no path, no way out of a folder.
    if (!is_plain_file_name(filename))
        return stdx::Report("filename must be a plain file name");
    auto package = std::make_unique<docx::Docx>(docx::new_blank_package());
    // The blank package's empty paragraph gives way to the given ones.
    package->document.body.children.clear();
    for (auto const& text : texts) {
        docx::R run;
        run.add_text(text);
        docx::P paragraph;
        paragraph.add_run(std::move(run));
        package->document.body.children.push_back(docx::Element::make<docx::P>(std::move(paragraph)));
    }
    ToolOutput output { stdx::concat({ "Created new document \"", filename, "\" with ", std::to_string(texts.size()), " paragraph(s)." }), {} };
    output.actions.push_back(DocumentAction { DocumentAction::CreateDocument { std::move(package), filename } });
    return output;
}

ToolDefinition DraftSectionTool::definition() const
{
    return { "draft_section", "Draft a new section with multiple paragraphs and insert it into an existing document. The section is inserted before the paragraph with the given ID. Use a before_id equal to the paragraph count to append at the end.",
        { integer_parameter("document_index", "Index of the document to insert into."), integer_parameter("before_id", "Insert the section before this paragraph ID."),
            strings_parameter("paragraphs", "Array of strings, each becoming a paragraph in the new section.") },
        false };
}

stdx::ErrorOr<ToolOutput> DraftSectionTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto index = TRY(required_integer(arguments, "document_index"));
    auto before = TRY(required_integer(arguments, "before_id"));
    auto texts = TRY(paragraph_texts(arguments));
    auto const* document = find_document(context, index);
    if (!document)
        return stdx::Report(not_found("Document index ", index));
    auto pieces = TRY(read_pieces(*document));
    auto action = TRY(insert_texts(pieces, before, texts, "document"));
    ToolOutput output { stdx::concat({ "Drafted ", std::to_string(texts.size()), " paragraph(s) inserted at position ", std::to_string(before), " in document ", std::to_string(index), "." }), {} };
    output.actions.push_back(std::move(action));
    return output;
}

ToolDefinition CompareDocumentsTool::definition() const
{
    return { "compare_documents", "Request a redline comparison between two open documents. The comparison shows additions, deletions, and changes between the original and modified document.",
        { integer_parameter("original_index", "Index of the original (base) document."), integer_parameter("modified_index", "Index of the modified document to compare against the original.") },
        false };
}

stdx::ErrorOr<ToolOutput> CompareDocumentsTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto original_index = TRY(required_integer(arguments, "original_index"));
    auto modified_index = TRY(required_integer(arguments, "modified_index"));
    if (original_index == modified_index)
        return stdx::Report("Cannot compare a document with itself");
    auto const* original = find_document(context, original_index);
    if (!original)
        return stdx::Report(not_found("Original document index ", original_index));
    auto const* modified = find_document(context, modified_index);
    if (!modified)
        return stdx::Report(not_found("Modified document index ", modified_index));
    ToolOutput output { stdx::concat({ "Requested redline comparison: \"", original->name, "\" (original) vs \"", modified->name, "\" (modified)." }), {} };
    output.actions.push_back(DocumentAction { DocumentAction::Compare { original_index, modified_index } });
    return output;
}

ToolDefinition CopyClauseTool::definition() const
{
    return { "copy_clause", "Copy paragraphs from one document and insert them into another. Specify the source document and paragraph range, and the target document and insertion point.",
        { integer_parameter("source_index", "Index of the source document to copy from."), integer_parameter("start_paragraph", "ID of the first paragraph to copy (inclusive)."),
            integer_parameter("end_paragraph", "ID of the last paragraph to copy (inclusive)."), integer_parameter("target_index", "Index of the target document to insert into."),
            integer_parameter("before_id", "Insert copied paragraphs before this paragraph ID in the target. Use paragraph count to append at end.") },
        false };
}

stdx::ErrorOr<ToolOutput> CopyClauseTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    auto source_index = TRY(required_integer(arguments, "source_index"));
    auto start = TRY(required_integer(arguments, "start_paragraph"));
    auto end = TRY(required_integer(arguments, "end_paragraph"));
    auto target_index = TRY(required_integer(arguments, "target_index"));
    auto before = TRY(required_integer(arguments, "before_id"));
    auto const* source = find_document(context, source_index);
    if (!source)
        return stdx::Report(not_found("Source document index ", source_index));
    auto blocks = document_blocks(*source);
    std::vector<std::string> copied;
    for (uint64_t id = start; id <= end && id < blocks.size(); ++id)
        copied.push_back(std::move(blocks[id]));
    if (copied.empty())
        return stdx::Report(stdx::concat({ "No paragraphs found in range [", std::to_string(start), ", ", std::to_string(end), "] in source document" }));
    auto const* target = find_document(context, target_index);
    if (!target)
        return stdx::Report(not_found("Target document index ", target_index));
    auto pieces = TRY(read_pieces(*target));
    auto action = TRY(insert_texts(pieces, before, copied, "target"));
    ToolOutput output { stdx::concat({ "Copied ", std::to_string(copied.size()), " paragraph(s) from \"", source->name, "\" (paragraphs ", std::to_string(start), "-", std::to_string(end), ") into \"", target->name, "\" at position ", std::to_string(before), "." }), {} };
    output.actions.push_back(std::move(action));
    return output;
}

}
