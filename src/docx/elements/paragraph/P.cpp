#include "docx/elements/paragraph/P.h"

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"

namespace quarvel::docx {

P::P(P const& other)
    : block_id(other.block_id)
    , m_content_let_go(other.m_content_let_go)
    , para_id(other.para_id)
    , text_id(other.text_id)
    , attributes(other.attributes)
    , children(other.children)
    , m_ppr(other.m_ppr)
{
}

P::P(P const& other, WithoutContent)
    : block_id(other.block_id)
    , para_id(other.para_id)
    , text_id(other.text_id)
    , attributes(other.attributes)
    , m_ppr(other.m_ppr)
{
}

PPr const* P::ppr() const
{
    Element const* properties = m_ppr.get();
    return properties ? properties->as<PPr>() : nullptr;
}

PPr* P::ppr()
{
    Element* properties = m_ppr.own_for_change();
    return properties ? properties->as<PPr>() : nullptr;
}

PPr& P::ensure_ppr()
{
    Element* properties = m_ppr.own_for_change();
    if (!properties) {
        m_ppr.set_own(Element::make<PPr>());
        properties = m_ppr.own_for_change();
    }
    return *properties->as<PPr>();
}

void P::set_ppr(PPr properties)
{
    m_ppr.set_own(Element::make<PPr>(std::move(properties)));
}

void P::share_ppr(SharedElement properties)
{
    m_ppr.share(std::move(properties));
}

void P::add_run(R run)
{
    children.push_back(Element::make<R>(std::move(run)));
}

void P::read(StartTag const& tag, ElementReader& reader)
{
    read_properties_and_children(tag, reader, Kind::P, Kind::PPr, m_ppr, children, [](Element& held, Element& later) {
        held.as<PPr>()->absorb(std::move(*later.as<PPr>()));
    });
}

stdx::ErrorOr<void> P::write(TextSink& sink) const
{
    write_start_with_fields(sink, "w:p", *this);
    return write_properties_and_children(sink, Kind::P, m_ppr.get(), m_ppr.as_read(), children);
}

}
