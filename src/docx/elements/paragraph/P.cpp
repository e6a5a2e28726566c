#include "docx/elements/paragraph/P.h"

#include "docx/core/ElementWriter.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/PropertiesAndContent.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/TypedAttributes.h"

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

P P::clone_with_new_id() const
{
    return P(*this);
}

P P::read_attributes(StartTag const& tag, ElementReader& reader)
{
    P record;
    if (!tag.raw_attributes.empty())
        record.attributes.reserve(tag.raw_attributes.size() + 8);
    read_typed_attributes(tag, reader, record.attributes, [&](std::string_view name, std::string_view value) {
        if (name == "w14:paraId") {
            record.para_id = read_long_hex(value);
            return true;
        }
        if (name == "w14:textId") {
            record.text_id = read_long_hex(value);
            return true;
        }
        return false;
    });
    return record;
}

void P::read(StartTag const& tag, ElementReader& reader)
{
    PropertiesAndContent::read(tag, reader, Kind::P, Kind::PPr, m_ppr, children);
}

stdx::ErrorOr<void> P::write(TextSink& sink) const
{
    write_start(sink, "w:p");
    write_attribute_value(sink, "w14:paraId", para_id);
    write_attribute_value(sink, "w14:textId", text_id);
    attributes.write(sink);
    return PropertiesAndContent::write(sink, "w:p", m_ppr, children);
}

}
