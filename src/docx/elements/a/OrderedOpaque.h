#pragma once

#include "docx/core/OpaqueElement.h"
#include "docx/core/RecordKinds.h"

namespace quarvel::docx {

// The record interface of an opaque element whose children are put in `Record::order` (a
// SchemaOrder) once read: a list already in order is left as read.
template<typename Record>
struct OrderedOpaque : OpaqueElement {
    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_start_tag(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader)
    {
        read_content(tag, reader, RecordKind<Record>::value);
        Record::order.sort(children);
    }
    stdx::ErrorOr<void> write(TextSink& sink) const { return OpaqueElement::write(sink, kind_xml_name(RecordKind<Record>::value)); }
};

}
