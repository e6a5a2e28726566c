#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/AttributeRecord.h"

#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// A typed container that keeps every attribute and every child it is read with, children in
// source order, and finds the ones it models by kind. Its writer puts the children in the
// schema's order (`schema_order_of` its kind); a child whose name the order does not list (an extension, an unknown
// element) stays behind the child it followed. A file already in order is written as read.
struct OrderedContainer : AttributeRecord {
    ElementList children;

    // The last child of `Record`'s kind (the one in effect when a file repeats it), or null.
    template<typename Record>
    Record const* last() const
    {
        for (size_t i = children.size(); i-- > 0;) {
            if (auto const* record = children[i].as<Record>())
                return record;
        }
        return nullptr;
    }

protected:
    // Every child into `children`; text and other markup between them are dropped.
    void read_children_of(StartTag const&, ElementReader&, Kind self);
    // "<name", the attributes, then the children in the schema's order of `self` and the end
    // tag; an element holding nothing ends with " />" unless its kind always writes its end tag.
    stdx::ErrorOr<void> write_ordered(TextSink&, Kind self) const;
};

// The record interface of a container kind whose record is `Base` (an OrderedContainer).
template<typename Record, typename Base = OrderedContainer>
struct OrderedKind : Base {
    static Record read_attributes(StartTag const& tag, ElementReader& reader) { return Base::template read_start_as<Record>(tag, reader); }
    void read(StartTag const& tag, ElementReader& reader) { Base::read_children_of(tag, reader, RecordKind<Record>::value); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return Base::write_ordered(sink, RecordKind<Record>::value); }
};

}
