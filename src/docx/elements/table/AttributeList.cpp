/*
 * Keeps attributes as an ordered list of owned strings and searches it from the front by exact
 * name. Finding and setting both act on the first match, so a value just set is the one found
 * next. Removing takes every match, since a leftover duplicate would otherwise become the value
 * found.
 */
#include "docx/elements/table/AttributeList.h"

#include "docx/core/ElementReader.h"

#include <algorithm>

namespace quarvel::docx {

Attributes read_kept_attributes(StartTag const& tag, ElementReader& reader)
{
    Attributes attributes;
    if (tag.raw_attributes.empty())
        return attributes;
    // Each attribute has one '=' (a value may hold more: the reserve is only a guess).
    attributes.reserve(static_cast<size_t>(std::count(tag.raw_attributes.begin(), tag.raw_attributes.end(), '=')));
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        // The name and value are copied into strings, so the list does not depend on the reader's
        // text.
        attributes.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    });
    return attributes;
}

std::optional<std::string_view> find_attribute(Attributes const& attributes, std::string_view name)
{
    for (auto const& attribute : attributes) {
        // The view points into the list; changing or removing that attribute, or appending
        // another, can invalidate it.
        if (attribute.name == name)
            return std::string_view(attribute.value);
    }
    return std::nullopt;
}

void set_attribute(Attributes& attributes, std::string_view name, std::string_view stored_value)
{
    for (auto& attribute : attributes) {
        if (attribute.name == name) {
            // Replacing in place keeps the attribute's position, and later duplicates keep their
            // old value.
            attribute.value.assign(stored_value);
            return;
        }
    }
    attributes.push_back(Attribute { std::string(name), std::string(stored_value) });
}

void remove_attribute(Attributes& attributes, std::string_view name)
{
    std::erase_if(attributes, [&](Attribute const& attribute) { return attribute.name == name; });
}

}
