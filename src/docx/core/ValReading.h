#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/ElementReader.h"

#include <string>

namespace quarvel::docx {

// The one-value step for any value: w:val read by `parse` (the text as written kept beside
// it), every other attribute kept in order.
template<typename Value, typename Parse>
ValAttribute<Value> read_val(StartTag const& tag, ElementReader& reader, Parse&& parse)
{
    ValAttribute<Value> result;
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (attribute.name == "w:val" && !result.raw_val) {
            result.raw_val.emplace(attribute.value);
            result.val = parse(attribute.value);
        } else {
            result.other.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
        }
    });
    return result;
}

}
