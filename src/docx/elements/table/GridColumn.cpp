/*
 * Reads, edits and writes one grid column in one of two forms: a bare number when the sole
 * attribute is a plainly written w:w, or the full attribute list otherwise. The form is settled
 * while reading, and it decides what an edit updates and what is written.
 */
#include "docx/elements/table/GridColumn.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/table/MeasureText.h"

namespace quarvel::docx {

GridColumn GridColumn::make(uint32_t w)
{
    GridColumn column;
    column.m_w = w;
    return column;
}

GridColumn GridColumn::read_attributes(StartTag const& tag, ElementReader& reader)
{
    GridColumn column;
    Attributes attributes = reader.read_all_attributes(tag);
    auto w = find_attribute(attributes, "w:w");
    column.m_w = w ? parse_twips_measure(*w).value_or(0) : 0;
    // The text must equal the number printed back, so "1in" (1440) goes to the as-written form and
    // keeps its spelling.
    bool plain = attributes.size() == 1 && w && *w == std::to_string(column.m_w);
    if (!plain) {
        column.m_as_written = true;
        column.m_attributes = std::move(attributes);
    }
    return column;
}

void GridColumn::set_w(uint32_t w)
{
    m_w = w;
    // In this form the list alone is written, so it has to follow the number.
    if (m_as_written)
        set_attribute(m_attributes, "w:w", std::to_string(w));
}

Attributes GridColumn::attributes() const
{
    if (m_as_written)
        return m_attributes;
    return Attributes { Attribute { "w:w", std::to_string(m_w) } };
}

void GridColumn::write_attributes(TextSink& sink) const
{
    if (m_as_written) {
        docx::write_attributes(sink, m_attributes);
        return;
    }
    sink.append(std::string_view(" w:w=\""));
    sink.append_number(m_w);
    sink.append('"');
}

}
