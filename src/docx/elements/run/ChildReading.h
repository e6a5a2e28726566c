#pragma once

#include "docx/core/ElementReader.h"

namespace quarvel::docx {

// The child loop of the container `self` with a store rule of its own: `store(Element)` for
// every child the dispatch reads; text and other markup are dropped.
template<typename Store>
void read_each_child(StartTag const& tag, ElementReader& reader, Kind self, Store&& store)
{
    reader.read_content(
        tag, kind_xml_name(self),
        [&](StartTag const& child_tag) {
            if (auto child = reader.read_child(child_tag, self))
                store(std::move(*child));
        },
        [](xml::Event const&) {});
}

}
