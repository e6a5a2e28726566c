#include "docx/elements/paragraph/P.h"

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"

namespace quarvel::docx {

P::P(P const& other)
    : block_id(other.block_id)
    , para_id(other.para_id)
    , text_id(other.text_id)
    , attributes(other.attributes)
    , children(other.children)
    , m_ppr_as_read(other.m_ppr_as_read)
{
    copy_properties(m_ppr, m_shared_ppr, other.m_ppr, other.m_shared_ppr);
}

PPr const* P::ppr() const
{
    if (m_shared_ppr)
        return m_shared_ppr->as<PPr>();
    return m_ppr ? m_ppr->as<PPr>() : nullptr;
}

PPr* P::ppr()
{
    unshare_ppr();
    return m_ppr ? m_ppr->as<PPr>() : nullptr;
}

PPr& P::ensure_ppr()
{
    unshare_ppr();
    if (!m_ppr)
        m_ppr = Element::make<PPr>();
    return *m_ppr->as<PPr>();
}

void P::set_ppr(PPr properties)
{
    m_shared_ppr.reset();
    m_ppr = Element::make<PPr>(std::move(properties));
}

void P::share_ppr(SharedElement properties)
{
    m_ppr.reset();
    m_shared_ppr = std::move(properties);
}

void P::unshare_ppr()
{
    if (!m_shared_ppr)
        return;
    m_ppr = m_shared_ppr->clone();
    m_shared_ppr.reset();
}

void P::add_run(R run)
{
    children.push_back(Element::make<R>(std::move(run)));
}

void P::read(StartTag const& tag, ElementReader& reader)
{
    read_properties_and_children(tag, reader, Kind::P, Kind::PPr, m_ppr, m_shared_ppr, m_ppr_as_read, children, [](Element& held, Element& later) {
        held.as<PPr>()->absorb(std::move(*later.as<PPr>()));
    });
}

stdx::ErrorOr<void> P::write(TextSink& sink) const
{
    write_start_with_fields(sink, "w:p", *this);
    Element const* properties = m_shared_ppr ? m_shared_ppr.get() : m_ppr ? &*m_ppr : nullptr;
    return write_properties_and_children(sink, Kind::P, properties, m_ppr_as_read, children);
}

}
