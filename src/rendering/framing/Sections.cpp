/*
 * Turns a section's page, column and grid properties, stored in twips, into layout units by
 * dividing by `twips_per_unit`. The functions share no state: each reads the properties it is
 * given, and results pass between them only as arguments. A geometry made here is what
 * `starts_new_page` compares, while the column and grid functions measure against a text rectangle
 * already in layout units. Settings that are absent or unusable give an empty list or 0 instead of
 * an error.
 */
#include "rendering/framing/Sections.h"

#include "docx/core/GenericElement.h"
#include "rendering/RecordValues.h"
#include "docx/elements/section/SectPr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quarvel::rendering {

// `twips_per_unit` must not be 0. With 20 twips to a unit, a page 12240 wide with side margins of
// 1440 and no gutter is 612 units wide, and its content runs from 72 to 540.
SectionGeometry section_geometry(docx::SectPr const& properties, bool gutter_at_top, float twips_per_unit)
{
    docx::PageSize const size = properties.page_size();
    docx::PageMargins const margins = properties.page_margins();
    float const width = static_cast<float>(size.width);
    float const height = static_cast<float>(size.height);
    // A negative top or bottom margin is as wide as its size, and the text does not move
    // away from a header or footer that runs into it.
    float top = std::abs(static_cast<float>(margins.top));
    float const bottom = std::abs(static_cast<float>(margins.bottom));
    float left = static_cast<float>(margins.left);
    (gutter_at_top ? top : left) += static_cast<float>(margins.gutter);

    SectionGeometry geometry;
    geometry.page_width = width / twips_per_unit;
    geometry.page_height = height / twips_per_unit;
    geometry.content = FramedRect {
        left / twips_per_unit,
        top / twips_per_unit,
        (width - static_cast<float>(margins.right)) / twips_per_unit,
        (height - bottom) / twips_per_unit,
    };
    // The sign is lost to `std::abs` above, so it is kept here: margins of -1440 and 1440 give the
    // same content edge and differ only in this flag.
    geometry.top_fixed = margins.top < 0;
    geometry.bottom_fixed = margins.bottom < 0;
    geometry.header_distance = static_cast<float>(margins.header) / twips_per_unit;
    geometry.footer_distance = static_cast<float>(margins.footer) / twips_per_unit;
    return geometry;
}

PageParity start_parity(docx::SectPr const& properties)
{
    // A section without a type equals neither mark and so falls through to `Any`.
    auto type = properties.section_type();
    if (type == docx::ST_SectionMark::EvenPage)
        return PageParity::Even;
    if (type == docx::ST_SectionMark::OddPage)
        return PageParity::Odd;
    return PageParity::Any;
}

bool starts_new_page(docx::SectPr const& properties, SectionGeometry const& geometry, SectionGeometry const* previous)
{
    auto type = properties.section_type();
    if (!type || *type != docx::ST_SectionMark::Continuous)
        return true;
    // Exact float comparison works only if both geometries were made with the same
    // `twips_per_unit`. A continuous section with no previous one gives false.
    return previous && (previous->page_width != geometry.page_width || previous->page_height != geometry.page_height);
}

namespace {

// Word allows up to 45 columns.
constexpr int64_t max_columns = 45;
// In twips, for equal columns without `w:space`; a `w:col` without it gets 0 instead.
constexpr int64_t default_column_space = 720;

bool is_on(std::optional<std::string_view> stored)
{
    return stored && (*stored == "1" || *stored == "true" || *stored == "on");
}

}

std::vector<FramedRect> section_columns(docx::SectPr const& properties, FramedRect content, float twips_per_unit, bool& separator)
{
    // Cleared before the early returns, so a caller's old value never outlives a call that yields
    // no columns.
    separator = false;
    auto const* cols = properties.last<docx::Cols>();
    if (!cols)
        return {};
    float const width = content.x1 - content.x0;
    // Each column's width and the space after it, in layout units.
    std::vector<std::pair<float, float>> widths;
    auto const equal_width = cols->attribute("w:equalWidth");
    // A missing `w:equalWidth` counts as listed, so usable `w:col` children win over `w:num`.
    bool const listed = !equal_width || !is_on(equal_width);
    if (listed) {
        for (auto const& child : cols->children) {
            auto const* column = child.generic();
            if (!column || column->name != "w:col")
                continue;
            auto const w = values::stored_number(column->attribute("w:w"));
            if (!w || *w <= 0)
                continue;
            float const space = static_cast<float>(std::clamp<int64_t>(values::stored_number(column->attribute("w:space")).value_or(0), 0, 31680)) / twips_per_unit;
            widths.emplace_back(static_cast<float>(std::min<int64_t>(*w, 31680)) / twips_per_unit, space);
            if (widths.size() == max_columns)
                break;
        }
    }
    // Fewer than two usable `w:col` widths make no columns, so `w:num` decides instead.
    if (widths.size() < 2) {
        widths.clear();
        int64_t const count = std::clamp<int64_t>(values::stored_number(cols->attribute("w:num")).value_or(1), 1, max_columns);
        if (count < 2)
            return {};
        float const space = static_cast<float>(std::clamp<int64_t>(values::stored_number(cols->attribute("w:space")).value_or(default_column_space), 0, 31680)) / twips_per_unit;
        // A width of 468 with two columns 36 apart gives (468 - 36) / 2 = 216 each.
        float const column = (width - space * static_cast<float>(count - 1)) / static_cast<float>(count);
        if (!(column > 0))
            return {};
        widths.assign(static_cast<size_t>(count), { column, space });
    }
    // Columns wider together than the text area share it in proportion.
    float total = 0;
    for (auto const& [column, space] : widths)
        total += column;
    // The space after the last column is left out, as nothing follows it.
    for (size_t i = 0; i + 1 < widths.size(); ++i)
        total += widths[i].second;
    // Columns are only ever narrowed, never stretched. Two of 300 with 50 between them total 650;
    // in a width of 325 the scale is 0.5, giving 0 to 150 and 175 to 325.
    float const scale = total > width && total > 0 ? width / total : 1.0f;
    std::vector<FramedRect> columns;
    columns.reserve(widths.size());
    float x = content.x0;
    for (auto const& [column, space] : widths) {
        columns.push_back(FramedRect { x, content.y0, x + column * scale, content.y1 });
        x += (column + space) * scale;
    }
    separator = is_on(cols->attribute("w:sep"));
    return columns;
}

float section_line_pitch(docx::SectPr const& properties, FramedRect content, float twips_per_unit)
{
    auto const* grid = properties.last<docx::DocGrid>();
    if (!grid)
        return 0;
    auto const type = grid->attribute("w:type");
    if (!type || (*type != "lines" && *type != "linesAndChars" && *type != "snapToChars"))
        return 0;
    auto const twips = values::stored_number(grid->attribute("w:linePitch"));
    if (!twips || *twips <= 0)
        return 0;
    float const pitch = static_cast<float>(*twips) / twips_per_unit;
    // The negated comparisons also turn away NaN. A pitch exactly as tall as the text area is
    // kept.
    if (!(pitch > 0) || !(pitch <= content.y1 - content.y0))
        return 0;
    return pitch;
}

float section_character_spacing(docx::SectPr const& properties, FramedRect content, float twips_per_unit)
{
    auto const* grid = properties.last<docx::DocGrid>();
    if (!grid)
        return 0;
    auto const type = grid->attribute("w:type");
    if (!type || (*type != "linesAndChars" && *type != "snapToChars"))
        return 0;
    auto space = values::stored_number(grid->attribute("w:charSpace"));
    if (!space || *space == 0 || *space < INT32_MIN || *space > int64_t(UINT32_MAX))
        return 0;
    // Values above `INT32_MAX` wrap to negative: 4294963200 becomes -4096, which is one point less
    // per character.
    if (*space > INT32_MAX)
        *space -= int64_t(1) << 32;
    // 4096ths of a point, in twips, in layout units.
    float const spacing = static_cast<float>(*space) / 4096.0f * 20.0f / twips_per_unit;
    if (!std::isfinite(spacing) || !(std::abs(spacing) < content.x1 - content.x0))
        return 0;
    return spacing;
}

}
