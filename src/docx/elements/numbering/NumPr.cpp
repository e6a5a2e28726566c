/*
 * Reads and sets a paragraph's list level and instance id, each held as a child element.
 */
#include "docx/elements/numbering/NumPr.h"

#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

std::optional<int64_t> NumPr::ilvl() const
{
    auto const* leaf = last<Ilvl>();
    // Returning nothing here lets a caller tell a missing w:ilvl from one that says level 0.
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

std::optional<uint64_t> NumPr::num_id() const
{
    auto const* leaf = last<NumId>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

void NumPr::set_ilvl(int64_t level)
{
    set_child(Element::make<Ilvl>(Ilvl::with_val(level)));
}

void NumPr::set_num_id(uint64_t id)
{
    set_child(Element::make<NumId>(NumId::with_val(id)));
}

}
