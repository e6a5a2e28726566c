#pragma once

#include "DocumentFixture.h"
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

// The text of a tool's answer, or its error message prefixed with "error: ".
inline std::string answer_of(Tool const& tool, std::string_view arguments, ToolContext const& context)
{
    auto output = tool.execute(nlohmann::json::parse(arguments), context);
    if (output.is_error())
        return "error: " + output.error().message();
    return output->text;
}

}
