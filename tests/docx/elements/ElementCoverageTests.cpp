#include "docx/core/Kind.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quarvel::docx;

namespace {

// The kind an element of `name` is read as, alone or as the child of `parent` (shared names
// such as w:top and w:start are read by their parent).
std::optional<Kind> read_kind(std::string_view name, std::string_view parent)
{
    std::string xml;
    if (!parent.empty())
        xml.append("<").append(parent).append(">");
    xml.append("<").append(name).append("/>");
    if (!parent.empty())
        xml.append("</").append(parent).append(">");
    ReadContext context;
    auto element = read_part_element(xml, context);
    if (!element || !context.diagnostics.empty())
        return std::nullopt;
    if (parent.empty())
        return element->kind();
    auto children = element->children();
    if (!children || children->size() != 1)
        return std::nullopt;
    return (*children)[0].kind();
}

}

// Every kind has a record of its own: an element of its name, in a parent that reads it, is
// read as that kind and not as an unrecognised element, and what is written reads back alike.
TEST(ElementCoverage, EveryKindIsReadAsItself)
{
    std::string_view const parents[] = { "", "w:lvl", "w:pBdr", "w:tblCellMar" };
    for (size_t i = 0; i < kind_count; ++i) {
        auto kind = static_cast<Kind>(i);
        if (kind == Kind::GenericElement)
            continue;
        auto name = kind_xml_name(kind);
        bool found = false;
        for (auto parent : parents)
            found = found || read_kind(name, parent) == kind;
        EXPECT_TRUE(found) << name << " is not read as its own kind";
    }
}

TEST(ElementCoverage, EveryKindWritesWhatReadsBackAsItself)
{
    for (size_t i = 0; i < kind_count; ++i) {
        auto kind = static_cast<Kind>(i);
        Kind by_name;
        if (kind == Kind::GenericElement || !kind_from_xml_name(kind_xml_name(kind), by_name) || by_name != kind)
            continue;
        std::string xml("<");
        xml.append(kind_xml_name(kind)).append("/>");
        ReadContext context;
        auto element = read_part_element(xml, context);
        ASSERT_TRUE(element) << xml;
        if (element->kind() != kind)
            continue; // a shared name, read by its parent
        ReadContext again;
        auto reread = read_part_element(write_element_to_string(*element), again);
        ASSERT_TRUE(reread) << xml;
        EXPECT_EQ(reread->kind(), kind) << xml;
        EXPECT_EQ(write_element_to_string(*reread), write_element_to_string(*element)) << xml;
    }
}
