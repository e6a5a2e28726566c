#pragma once

// The records of a kind found by the kind's shape (the shape column of ElementKinds.def).

#include "docx/core/ShapeRecords.h"

#include <cstdint>
#include <optional>
#include <type_traits>

namespace quarvel::docx {

// Where a kind's record comes from (the shape column of ElementKinds.def).
enum class RecordShape : uint8_t {
    Own,
    Kept,
    Attributes,
    Value,
    PlainText,
    Id,
    BorderSide,
    Borders,
    TableWidth,
    Margins,
};

// Calls `visit(std::type_identity<Record> {})` with the record type of `kind` when the kind's
// record has shape `Shape`; false when it has another.
template<RecordShape Shape, typename Visit>
bool visit_record_type(Kind kind, Visit&& visit)
{
    switch (kind) {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) \
    case Kind::Record:                                                     \
        if constexpr (RecordShape::shape == Shape) {                       \
            visit(std::type_identity<Record> {});                          \
            return true;                                                   \
        }                                                                  \
        return false;
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
    }
    return false;
}

// The part `Base` of an element whose kind's record has shape `Shape` and derives from
// `Base` alone (a border side, a table measure); else null.
template<RecordShape Shape, typename Base>
Base const* shared_part(Element const& element)
{
    Base const* part = nullptr;
    visit_record_type<Shape>(element.kind(), [&]<typename Record>(std::type_identity<Record>) { part = element.as<Record>(); });
    return part;
}

// An element of kind `kind`, whose record has shape `Shape`, holding `part`; nothing for a
// kind of another shape.
template<RecordShape Shape, typename Base>
std::optional<Element> make_with_shared_part(Kind kind, Base part)
{
    std::optional<Element> made;
    visit_record_type<Shape>(kind, [&]<typename Record>(std::type_identity<Record>) {
        Record record;
        static_cast<Base&>(record) = std::move(part);
        made.emplace(Element::make<Record>(std::move(record)));
    });
    return made;
}

}
