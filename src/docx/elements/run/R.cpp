#include "docx/elements/run/R.h"

#include "docx/core/ElementWriter.h"
#include "docx/elements/run/PropertiesAndContent.h"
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

void R::add_text(std::string text)
{
    add_t(T::from_text(std::move(text)));
}

void R::add_t(T text)
{
    children.push_back(Element::make<T>(std::move(text)));
}

R R::read_attributes(StartTag const& tag, ElementReader& reader)
{
    R record;
    record.attributes = KeptAttributes::read_all(tag, reader);
    return record;
}

void R::read(StartTag const& tag, ElementReader& reader)
{
    PropertiesAndContent::read(tag, reader, Kind::R, Kind::RPr, m_rpr, children);
}

stdx::ErrorOr<void> R::write(TextSink& sink) const
{
    write_start(sink, "w:r");
    attributes.write(sink);
    return PropertiesAndContent::write(sink, "w:r", m_rpr, children);
}

}
