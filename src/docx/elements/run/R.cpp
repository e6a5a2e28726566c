#include "docx/elements/run/R.h"

#include "docx/core/ElementReader.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"

namespace quarvel::docx {

R::R(R const& other)
    : attributes(other.attributes)
    , children(other.children)
    , m_rpr_as_read(other.m_rpr_as_read)
{
    copy_properties(m_rpr, m_shared_rpr, other.m_rpr, other.m_shared_rpr);
}

RPr const* R::rpr() const
{
    if (m_shared_rpr)
        return m_shared_rpr->as<RPr>();
    return m_rpr ? m_rpr->as<RPr>() : nullptr;
}

RPr* R::rpr()
{
    unshare_rpr();
    return m_rpr ? m_rpr->as<RPr>() : nullptr;
}

RPr& R::ensure_rpr()
{
    unshare_rpr();
    if (!m_rpr)
        m_rpr = Element::make<RPr>();
    return *m_rpr->as<RPr>();
}

void R::set_rpr(RPr properties)
{
    m_shared_rpr.reset();
    m_rpr = Element::make<RPr>(std::move(properties));
}

void R::share_rpr(SharedElement properties)
{
    m_rpr.reset();
    m_shared_rpr = std::move(properties);
}

void R::unshare_rpr()
{
    if (!m_shared_rpr)
        return;
    m_rpr = m_shared_rpr->clone();
    m_shared_rpr.reset();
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
    read_properties_and_children(tag, reader, Kind::R, Kind::RPr, m_rpr, m_shared_rpr, m_rpr_as_read, children, [](Element& held, Element& later) {
        held.as<RPr>()->absorb(std::move(*later.as<RPr>()));
    });
}

stdx::ErrorOr<void> R::write(TextSink& sink) const
{
    write_start(sink, "w:r");
    attributes.write(sink);
    Element const* properties = m_shared_rpr ? m_shared_rpr.get() : m_rpr ? &*m_rpr : nullptr;
    return write_properties_and_children(sink, Kind::R, properties, m_rpr_as_read, children);
}

void read_properties_and_children(StartTag const& tag, ElementReader& reader, Kind self, Kind properties_kind, ElementSlot& properties,
    SharedElement& shared, PropertiesAsRead& as_read, ElementList& children, PropertiesAsRead::Absorb absorb)
{
    ElementList repeats;
    reader.read_children_and_properties(tag, self, children, properties_kind, properties, shared, repeats);
    if (!repeats.empty()) [[unlikely]] {
        // The repeats join properties of the element's own.
        if (shared) {
            properties = shared->clone();
            shared.reset();
        }
        as_read.absorb(*properties, std::move(repeats), absorb);
    }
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
