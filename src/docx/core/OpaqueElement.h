#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/RecordKinds.h"
#include "docx/core/StartTag.h"
#include "docx/core/KeptAttributes.h"

#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// An element the model carries without interpreting it (frame properties, paragraph
// borders, the run effects): every attribute and every child kept, written back in order.
struct OpaqueElement {
    ElementList children;
    KeptAttributes attributes;

    void read_start_tag(StartTag const&, ElementReader&);
    // The children through the child dispatch, as children of `self`, put in the schema's
    // order when they were read out of it.
    void read_content(StartTag const&, ElementReader&, Kind self);
    // " />" when there are no children, else the children and the end tag.
    stdx::ErrorOr<void> write(TextSink&, std::string_view name) const;
};

// The record interface of an opaque kind that adds accessors of its own.
template<typename Record>
struct OpaqueKind : OpaqueElement {
    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_start_tag(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { read_content(tag, reader, RecordKind<Record>::value); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return OpaqueElement::write(sink, kind_xml_name(RecordKind<Record>::value)); }
};

// Declares the record of an opaque element of a kind.
#define QUARVEL_DECLARE_OPAQUE_ELEMENT(Record, xml_name)                 \
    struct Record final : OpaqueElement {                               \
        static Record read_attributes(StartTag const&, ElementReader&); \
        void read(StartTag const&, ElementReader&);                     \
        stdx::ErrorOr<void> write(TextSink&) const;                     \
    };

#define QUARVEL_DEFINE_OPAQUE_ELEMENT(Record, xml_name)                          \
    Record Record::read_attributes(StartTag const& tag, ElementReader& reader)   \
    {                                                                            \
        Record record;                                                           \
        record.read_start_tag(tag, reader);                                      \
        return record;                                                           \
    }                                                                            \
    void Record::read(StartTag const& tag, ElementReader& reader)                \
    {                                                                            \
        read_content(tag, reader, Kind::Record);                                 \
    }                                                                            \
    stdx::ErrorOr<void> Record::write(TextSink& sink) const                      \
    {                                                                            \
        return OpaqueElement::write(sink, xml_name);                             \
    }

}
