#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Kind.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The leaf loop of an element whose content is not kept.
void read_leaf_content(StartTag const&, ElementReader&);

// An element holding only attributes: "<name", the attributes in order, " />".
stdx::ErrorOr<void> write_empty_element(TextSink&, std::string_view name, Attributes const&);

}

// The record of a kind that holds one value of `Value` (a border side, a table measure):
// read by the value's attribute step, written under the kind's name.
#define QUARVEL_VALUE_RECORD(Record, Value)                                        \
    struct Record final : Value {                                                  \
        static Record read_attributes(StartTag const& tag, ElementReader& reader)  \
        {                                                                          \
            return Record { Value::read_attributes(tag, reader) };                 \
        }                                                                          \
        void read(StartTag const& tag, ElementReader& reader)                      \
        {                                                                          \
            read_leaf_content(tag, reader);                                        \
        }                                                                          \
        stdx::ErrorOr<void> write(TextSink& sink) const                            \
        {                                                                          \
            return write_empty_element(sink, kind_xml_name(Kind::Record), attributes()); \
        }                                                                          \
    };
