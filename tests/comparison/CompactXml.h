#pragma once

#include "docx/core/PartReader.h"

#include <string>

namespace quarvel::test {

// The element written out, empty elements without the blank before "/>".
inline std::string compact_xml_of(docx::Element const& element)
{
    std::string xml = docx::write_element_to_string(element);
    for (size_t at = xml.find(" />"); at != std::string::npos; at = xml.find(" />", at))
        xml.erase(at, 1);
    return xml;
}

}
