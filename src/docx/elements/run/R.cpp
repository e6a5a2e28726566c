/*
 * Implements a run as attributes, a child list and a separately held properties element that may
 * be its own or shared. Reading hands what the reader found to the holder in m_rpr, and writing
 * emits the properties before the children. The two free functions at the end carry this out for
 * any element kind built the same way.
 */
#include "docx/elements/run/R.h"

#include "docx/core/ElementReader.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"

namespace quarvel::docx {

R::R(R const& other)
    : attributes(other.attributes)
    , children(other.children)
    , m_rpr(other.m_rpr)
{
}

RPr const* R::rpr() const
{
    Element const* properties = m_rpr.get();
    return properties ? properties->as<RPr>() : nullptr;
}

RPr* R::rpr()
{
    // The mutable accessor asks for a changeable element through own_for_change, where the const
    // one uses get. Use the const form when only looking.
    Element* properties = m_rpr.own_for_change();
    return properties ? properties->as<RPr>() : nullptr;
}

RPr& R::ensure_rpr()
{
    Element* properties = m_rpr.own_for_change();
    if (!properties) {
        m_rpr.set_own(Element::make<RPr>());
        // The holder was empty before set_own, so the pointer has to be fetched again.
        properties = m_rpr.own_for_change();
    }
    return *properties->as<RPr>();
}

void R::set_rpr(RPr properties)
{
    m_rpr.set_own(Element::make<RPr>(std::move(properties)));
}

void R::share_rpr(SharedElement properties)
{
    m_rpr.share(std::move(properties));
}

void R::add_text(std::string_view text)
{
    add_t(T::from_text(text));
}

void R::add_t(T text)
{
    children.push_back(Element::make<T>(std::move(text)));
}

void R::read(StartTag const& tag, ElementReader& reader)
{
    // When properties occur more than once, the callback merges the later record into the held one
    // instead of replacing it.
    read_properties_and_children(tag, reader, Kind::R, Kind::RPr, m_rpr, children, [](Element& held, Element& later) {
        held.as<RPr>()->absorb(std::move(*later.as<RPr>()));
    });
}

stdx::ErrorOr<void> R::write(TextSink& sink) const
{
    write_start(sink, "w:r");
    attributes.write(sink);
    return write_properties_and_children(sink, Kind::R, m_rpr.get(), m_rpr.as_read(), children);
}

void read_properties_and_children(StartTag const& tag, ElementReader& reader, Kind self, Kind properties_kind, HeldProperties& properties,
    ElementList& children, PropertiesAsRead::Absorb absorb)
{
    ElementSlot own;
    SharedElement shared;
    ElementList repeats;
    // The reader sorts the properties into an own slot, a shared element and repeats, and
    // take_read then receives all three together.
    reader.read_children_and_properties(tag, self, children, properties_kind, own, shared, repeats);
    properties.take_read(std::move(own), std::move(shared), std::move(repeats), absorb);
}

stdx::ErrorOr<void> write_properties_and_children(TextSink& sink, Kind self, Element const* properties, PropertiesAsRead const& as_read,
    std::span<Element const> children)
{
    sink.append('>');
    if (properties)
        TRY(as_read.write(sink, *properties));
    TRY(write_children_in_order(sink, self, children));
    write_end(sink, kind_xml_name(self));
    return sink.status();
}

}
