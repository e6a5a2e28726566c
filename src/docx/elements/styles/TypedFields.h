#pragma once

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/styles/KeptValue.h"

#include <string_view>

namespace quarvel::docx {

// Walks the attributes of a start tag: `take(name, value)` keeps the ones it models and says
// so; every other attribute goes to `others` as written, in order.
template<typename Take>
void read_kept_attributes(StartTag const& tag, ElementReader& reader, Attributes& others, Take&& take)
{
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (!take(attribute.name, attribute.value))
            others.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    });
}

// The typed attributes of a record, listed once by `Record::fields(record, visit)`, which calls
// `visit(name, field)` for each in the order they are written.

// The first attribute of each listed name goes to its field; every other one, a repeated name
// included, to `record.attributes` as written.
template<typename Record>
void read_typed_fields(StartTag const& tag, ElementReader& reader, Record& record)
{
    read_kept_attributes(tag, reader, record.attributes, [&](std::string_view name, std::string_view value) {
        bool taken = false;
        Record::fields(record, [&](std::string_view field_name, auto& field) {
            if (!taken && field_name == name && !field.present()) {
                keep_value(field, value);
                taken = true;
            }
        });
        return taken;
    });
}

// "<name", the typed attributes present, the kept ones; the caller closes the tag.
template<typename Record>
void write_start_with_fields(TextSink& sink, std::string_view name, Record const& record)
{
    write_start(sink, name);
    Record::fields(record, [&](std::string_view field_name, auto const& field) { write_kept(sink, field_name, field); });
}

// A leaf: the start tag with every attribute, closed with " />".
template<typename Record>
stdx::ErrorOr<void> write_typed_leaf(TextSink& sink, std::string_view name, Record const& record)
{
    write_start_with_fields(sink, name, record);
    write_attributes(sink, record.attributes);
    write_empty_close(sink);
    return sink.status();
}

}
