#include "docx/elements/paragraph/P.h"

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"

namespace quarvel::docx {

PPr const* P::ppr() const
{
    return m_ppr ? m_ppr->as<PPr>() : nullptr;
}

PPr* P::ppr()
{
    return m_ppr ? m_ppr->as<PPr>() : nullptr;
}

PPr& P::ensure_ppr()
{
    if (!m_ppr)
        m_ppr = Element::make<PPr>();
    return *m_ppr->as<PPr>();
}

void P::set_ppr(PPr properties)
{
    m_ppr = Element::make<PPr>(std::move(properties));
}

void P::add_run(R run)
{
    children.push_back(Element::make<R>(std::move(run)));
}

void P::read(StartTag const& tag, ElementReader& reader)
{
    read_properties_and_children(tag, reader, Kind::P, Kind::PPr, m_ppr, m_ppr_as_read, children, [](Element& held, Element& later) {
        held.as<PPr>()->absorb(std::move(*later.as<PPr>()));
    });
}

stdx::ErrorOr<void> P::write(TextSink& sink) const
{
    write_start_with_fields(sink, "w:p", *this);
    return write_properties_and_children(sink, Kind::P, m_ppr, m_ppr_as_read, children);
}

}
