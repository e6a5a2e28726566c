#include "docx/elements/numbering/Lvl.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/LvlText.h"
#include "docx/elements/numbering/NumFmt.h"

namespace quarvel::docx {

Lvl Lvl::make(uint64_t index)
{
    Lvl level;
    level.ilvl.set(index);
    return level;
}

std::optional<int64_t> Lvl::start() const
{
    auto const* leaf = last<Start>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

std::optional<ST_NumberFormat> Lvl::number_format() const
{
    auto const* format = num_fmt();
    if (!format)
        return std::nullopt;
    return format->number_format();
}

std::optional<std::string_view> Lvl::level_text() const
{
    auto const* text = lvl_text();
    return text ? text->val.value() : std::nullopt;
}

std::optional<int64_t> Lvl::restart() const
{
    auto const* leaf = last<LvlRestart>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

std::optional<std::string_view> Lvl::p_style() const
{
    auto const* leaf = last<PStyle>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.text();
}

bool Lvl::is_legal() const
{
    auto const* leaf = last<IsLgl>();
    return leaf && toggle_is_on(leaf->val);
}

ST_LevelSuffix Lvl::suffix() const
{
    auto const* leaf = last<Suff>();
    return leaf ? leaf->val.value_or(ST_LevelSuffix::Tab) : ST_LevelSuffix::Tab;
}

ST_Jc Lvl::justification() const
{
    auto const* leaf = last<LvlJc>();
    return leaf ? leaf->val.value_or(ST_Jc::Left) : ST_Jc::Left;
}

}
