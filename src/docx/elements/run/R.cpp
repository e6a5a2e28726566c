#include "docx/elements/run/R.h"

#include "docx/core/ElementReader.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"

namespace quarvel::docx {

RPr const* R::rpr() const
{
    return m_rpr ? m_rpr->as<RPr>() : nullptr;
}

RPr* R::rpr()
{
    return m_rpr ? m_rpr->as<RPr>() : nullptr;
}

RPr& R::ensure_rpr()
{
    if (!m_rpr)
        m_rpr = Element::make<RPr>();
    return *m_rpr->as<RPr>();
}

void R::set_rpr(RPr properties)
{
    m_rpr = Element::make<RPr>(std::move(properties));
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
    read_properties_and_children(tag, reader, Kind::R, Kind::RPr, m_rpr, m_rpr_as_read, children, [](Element& held, Element& later) {
        held.as<RPr>()->absorb(std::move(*later.as<RPr>()));
    });
}

stdx::ErrorOr<void> R::write(TextSink& sink) const
{
    write_start(sink, "w:r");
    attributes.write(sink);
    return write_properties_and_children(sink, Kind::R, m_rpr, m_rpr_as_read, children);
}

void read_properties_and_children(StartTag const& tag, ElementReader& reader, Kind self, Kind properties_kind, ElementSlot& properties,
    PropertiesAsRead& as_read, ElementList& children, PropertiesAsRead::Absorb absorb)
{
    ElementList repeats;
    reader.read_children_and_properties(tag, self, children, properties_kind, properties, repeats);
    if (!repeats.empty()) [[unlikely]]
        as_read.absorb(*properties, std::move(repeats), absorb);
}

stdx::ErrorOr<void> write_properties_and_children(TextSink& sink, Kind self, ElementSlot const& properties, PropertiesAsRead const& as_read,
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
