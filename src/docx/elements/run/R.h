#pragma once

#include "docx/core/SharedProperties.h"
#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// A run (w:r): its content in document order (texts, tabs, breaks, field characters,
// references, drawings, ...) and its properties held apart.
struct R {
    R() = default;
    // Copies the properties from the active pool (SharingCopies) when there is one.
    R(R const&);
    R(R&&) = default;
    R& operator=(R&&) = default;

    // Every attribute, in order.
    KeptAttributes attributes;
    ElementList children;

    // The run properties (w:rPr), or null.
    RPr const* rpr() const;
    // The same for change: properties shared with other runs are first copied for this one.
    RPr* rpr();
    // The properties, made empty first when there are none.
    RPr& ensure_rpr();
    void set_rpr(RPr);
    void clear_rpr() { m_rpr.reset(); }
    // Takes `properties` (a w:rPr, shared with other runs) in place of its own.
    void share_rpr(SharedElement properties);
    // The shared properties; null when the run holds its own or none.
    SharedElement const& shared_rpr() const { return m_rpr.shared(); }
    // The properties the run holds alone, or null.
    Element const* own_rpr() const { return m_rpr.own(); }
    // The bytes its properties take beside the run (a block of its own, or none when shared).
    size_t properties_block_bytes() const { return m_rpr.block_bytes(); }

    // Appends a w:t holding the plain text, without attributes.
    void add_text(std::string_view text);
    void add_t(T);

    static R read_attributes(StartTag const& tag, ElementReader& reader)
    {
        R record;
        read_fields(tag, reader, record);
        return record;
    }
    // The child loop; a w:rPr becomes the properties (a second one joins them, and both are
    // written back as read while the properties stay unchanged).
    void read(StartTag const&, ElementReader&);
    // The attributes, the properties, the children; never an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

private:
    HeldProperties m_rpr;
};
static_assert(sizeof(R) == 32, "a run is its attributes, its children and one word of properties");

// The content of an element with properties of its own (a paragraph and its w:pPr, a run and
// its w:rPr): a child of `properties` becomes the properties, every other child goes to
// `children`. A second set of properties is absorbed into the first (`absorb(held, later)`):
// nothing of it is lost, the later properties are in effect, and `as_read` keeps them apart.
void read_properties_and_children(StartTag const&, ElementReader&, Kind self, Kind properties, HeldProperties&, ElementList& children,
    PropertiesAsRead::Absorb absorb);
// ">", the properties, the children in schema order and the end tag.
// `properties` may be null.
stdx::ErrorOr<void> write_properties_and_children(TextSink&, Kind self, Element const* properties, PropertiesAsRead const& as_read, std::span<Element const> children);

}
