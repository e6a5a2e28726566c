#pragma once

#include "assistant/tools/Tool.h"

namespace quarvel::assistant {

// Lists the open documents with their index, name and active mark.
class ListDocumentsTool final : public Tool {
public:
    ToolDefinition definition() const override;
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override;
};

// Every paragraph of a document with its ID.
class ReadDocumentTool final : public Tool {
public:
    ToolDefinition definition() const override;
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override;
};

// The paragraphs whose ID lies in an inclusive range.
class ReadParagraphsTool final : public Tool {
public:
    ToolDefinition definition() const override;
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override;
};

// Paragraphs holding a text, compared in full Unicode lower case.
class SearchTextTool final : public Tool {
public:
    ToolDefinition definition() const override;
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override;
};

// The texts of a document's paragraphs (tool_paragraphs), copied under its read lock; the ID
// of a paragraph is its position in the list.
std::vector<std::string> document_blocks(ContextDocument const&);

}
