#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarvel::docx {

enum class Kind : uint16_t {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) Record = number,
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
};

// The number of kinds, counted from the table.
constexpr size_t kind_count = 0
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) +1
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
    ;
static_assert(static_cast<size_t>(Kind::GenericElement) + 1 == kind_count, "kinds are numbered in order, GenericElement last");

enum class KindShape : uint8_t {
    Leaf,
    Container,
};

// The XML name of a kind as written ("w:p"); empty for GenericElement.
std::string_view kind_xml_name(Kind);
// The record type's name ("P", "TblBordersTop").
std::string_view kind_record_name(Kind);
// Whether the kind has a child list reachable by the tree access.
bool kind_has_children(Kind);

// The kind that an element name stands for, without regard to its parent, or nothing.
// Names shared by several kinds (w:top, w:start, ...) are left to the reader; see
// `ElementReader`.
bool kind_from_xml_name(std::string_view name, Kind& out);

}
