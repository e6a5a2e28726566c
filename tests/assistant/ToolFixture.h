#pragma once

#include "DocumentFixture.h"
#include "assistant/tools/EditTools.h"
#include "assistant/tools/Tool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::assistant::test {

// A context of documents made from body XML, indexed in order.
struct ContextBuilder {
    ToolContext context;

    document::DocumentHandle add(std::string name, std::string_view body_xml, bool active = false)
    {
        auto record = document::test::record_with(body_xml);
        record.file_name = name;
        auto handle = document::DocumentHandle::make(std::move(record));
        context.documents.push_back({ std::move(name), std::nullopt, handle, context.documents.size(), active });
        return handle;
    }
};

inline std::string paragraphs_xml(std::vector<std::string> const& texts)
{
    std::string xml;
    for (auto const& text : texts)
        xml += document::test::paragraph_xml(text);
    return xml;
}

// The plain text of each block of the document.
inline std::vector<std::string> blocks_of(document::DocumentHandle const& handle)
{
    std::vector<std::string> out;
    for (auto& block : handle.read()->plain_text_blocks())
        out.push_back(std::move(block.text));
    return out;
}

// The editing tools, as the tests run them.
inline ReplaceParagraphTool const replace;
inline InsertParagraphTool const insert;
inline DeleteParagraphTool const remove;
inline BatchEditTool const batch;

// The text of a tool's answer, or its error message prefixed with "error: ".
inline std::string answer_of(Tool const& tool, std::string_view arguments, ToolContext const& context)
{
    auto output = tool.execute(nlohmann::json::parse(arguments), context);
    if (output.is_error())
        return "error: " + output.error().message();
    return output->text;
}

}
