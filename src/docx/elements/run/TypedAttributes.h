#pragma once

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/KeptAttributes.h"
#include "docx/elements/run/ValueElementDeclaration.h"

namespace quarvel::docx {

// Walks the attributes of a start tag: `assign(name, value)` stores those of the record's
// typed fields and returns false for any other name, which is kept as written.
template<typename Assign>
void read_typed_attributes(StartTag const& tag, ElementReader& reader, KeptAttributes& kept, Assign&& assign)
{
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (!assign(attribute.name, attribute.value))
            kept.append(attribute.name, attribute.value);
    });
}

// A leaf with typed attributes is defined by its field table, X(name, field, reader) for each
// attribute in the order they are written (see Ind.cpp): the attribute step reads the typed
// ones and keeps every other in `attributes`; the element is read with the leaf loop and
// written as an empty element, typed attributes first.
#define QUARVEL_ASSIGN_TYPED_FIELD(xml_name, field, read) \
    if (name == xml_name) {                               \
        record.field = read(value);                       \
        return true;                                      \
    }
#define QUARVEL_WRITE_TYPED_FIELD(xml_name, field, read) write_attribute_value(sink, xml_name, field);

#define QUARVEL_DEFINE_TYPED_LEAF(Record, xml_name, FIELDS)                                                      \
    Record Record::read_attributes(StartTag const& tag, ElementReader& reader)                                  \
    {                                                                                                           \
        Record record;                                                                                          \
        read_typed_attributes(tag, reader, record.attributes, [&](std::string_view name, std::string_view value) { \
            FIELDS(QUARVEL_ASSIGN_TYPED_FIELD)                                                                  \
            (void)name;                                                                                         \
            (void)value;                                                                                        \
            return false;                                                                                       \
        });                                                                                                     \
        return record;                                                                                          \
    }                                                                                                           \
    QUARVEL_DEFINE_LEAF_READ(Record, xml_name)                                                                  \
    stdx::ErrorOr<void> Record::write(TextSink& sink) const                                                     \
    {                                                                                                           \
        write_start(sink, xml_name);                                                                            \
        FIELDS(QUARVEL_WRITE_TYPED_FIELD)                                                                       \
        attributes.write(sink);                                                                                 \
        write_empty_close(sink);                                                                                \
        return sink.status();                                                                                   \
    }

}
