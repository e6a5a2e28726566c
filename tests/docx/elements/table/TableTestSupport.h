#pragma once

#include "stdx/Concat.h"

#include "docx/core/ReadHelpers.h"

#include "docx/core/GenericElement.h"
#include "docx/core/TextSink.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx::test {

// The child list of any element read: a container's, or the one a generic record holds.
inline ElementList& child_list(Element& element)
{
    if (auto* children = element.children_mut())
        return *children;
    return element.generic()->children;
}

// The children of `Record`'s kind, in order.
template<typename Record>
std::vector<Record const*> children_of(std::span<Element const> children)
{
    std::vector<Record const*> result;
    for (auto const& child : children) {
        if (auto const* record = child.as<Record>())
            result.push_back(record);
    }
    return result;
}

template<typename Record>
std::vector<Record const*> children_of(Element& parent)
{
    return children_of<Record>(child_list(parent));
}

// What a record's writer writes.
template<typename Record>
std::string written(Record const& record)
{
    TextSink sink;
    EXPECT_FALSE(record.write(sink).is_error());
    return sink.take_buffer();
}

using stdx::concat;

// `xml` with every "/>" spelt " />", as the writers close empty elements.
inline std::string spaced_empty_tags(std::string_view xml)
{
    std::string result;
    result.reserve(xml.size() + 64);
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '/' && i + 1 < xml.size() && xml[i + 1] == '>' && (i == 0 || xml[i - 1] != ' '))
            result.push_back(' ');
        result.push_back(xml[i]);
    }
    return result;
}

}
