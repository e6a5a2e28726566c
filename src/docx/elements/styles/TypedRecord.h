#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"
#include "docx/elements/styles/ContainerRecord.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The record interfaces of kinds whose attributes are typed, listed once by
// `Record::fields(record, visit)` (visit(name, field) for each, in the order they are
// written); every attribute not listed is kept as written.

// A leaf: what it holds is passed over; written as an empty element.
template<typename Record>
struct TypedLeaf {
    Attributes attributes;

    static Record read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

// A container: every child kept in source order.
template<typename Record>
struct TypedContainer : ContainerRecord {
    static Record read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
