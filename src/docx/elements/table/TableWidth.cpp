/*
 * Keeps a table measure twice: as the attribute list, which is the source, and as a number and
 * unit derived from it. Reading and setting both change the list first and then call understand,
 * so new code that alters the list must do the same.
 */
#include "docx/elements/table/TableWidth.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"
#include "docx/elements/table/MeasureText.h"

#include <cmath>
#include <limits>

namespace quarvel::docx {

// Width values beyond the float range are held at its edge.
static float to_float(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // The clamp comes before the cast, which is undefined for a double outside the float range.
    return static_cast<float>(std::fmax(-largest, std::fmin(largest, value)));
}

TableWidth TableWidth::make(float w, ST_TblWidth type)
{
    TableWidth width;
    width.set(w, type);
    return width;
}

TableWidth TableWidth::read_attributes(StartTag const& tag, ElementReader& reader)
{
    TableWidth width;
    width.m_attributes = reader.read_all_attributes(tag);
    width.understand();
    return width;
}

void TableWidth::understand()
{
    auto w = find_attribute(m_attributes, "w:w");
    auto type = find_attribute(m_attributes, "w:type");
    std::optional<double> percent = w ? parse_percentage(*w) : std::nullopt;

    if (!type)
        m_type = percent ? ST_TblWidth::Pct : ST_TblWidth::Dxa;
    else
        m_type = parse_word<ST_TblWidth>(*type).value_or(ST_TblWidth::Auto);

    m_w = 0;
    if (!w)
        return;
    // The number does not depend on the unit: "50%" gives 50 * 50 = 2500 even when w:type says
    // dxa, and "1in" gives 1440 under pct.
    if (auto number = parse_decimal_text(*w))
        m_w = to_float(*number);
    else if (percent)
        m_w = to_float(*percent * 50);
    else if (auto twips = parse_universal_measure(*w))
        m_w = to_float(*twips);
}

bool TableWidth::has_w() const
{
    return find_attribute(m_attributes, "w:w").has_value();
}

bool TableWidth::has_type() const
{
    return find_attribute(m_attributes, "w:type").has_value();
}

void TableWidth::set(float w, ST_TblWidth type)
{
    set_attribute(m_attributes, "w:w", number_text(w));
    set_attribute(m_attributes, "w:type", word_text(type));
    understand();
}

}
