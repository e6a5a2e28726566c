#pragma once

#include "rendering/framing/FramedBlock.h"
#include "stdx/Color.h"
#include "stdx/Concat.h"

#include <optional>
#include <string>

// What the text dumps of the framed and shaped stages write alike.
namespace quarvel::rendering {

// A length: at most two decimals, trailing zeros dropped, "nan", "inf" and "-inf" spelled out,
// never "-0".
std::string dump_number(float value);

// A border's width and colour; "-" for none.
std::string dump_border(std::optional<FramedBorder> const&);

// The flags a paragraph of either stage carries: its shading, contextual spacing, page break
// before, widow control when off, keep lines, keep with next.
template<typename Flags>
void append_paragraph_flags(std::string& text, std::optional<stdx::Color> shading, Flags const& flags)
{
    if (shading)
        text.append(" shading ").append(stdx::color_to_hex(*shading));
    if (flags.contextual_spacing)
        text += " contextual";
    if (flags.page_break_before)
        text += " page-break-before";
    if (!flags.widow_control)
        text += " no-widow-control";
    if (flags.keep_lines)
        text += " keep-lines";
    if (flags.keep_next)
        text += " keep-next";
}

template<typename Paragraph>
void append_paragraph_flags(std::string& text, Paragraph const& paragraph)
{
    // The framed paragraph keeps its flags in its format, the shaped one in its look.
    if constexpr (requires { paragraph.format(); })
        append_paragraph_flags(text, paragraph.shading(), paragraph.format());
    else
        append_paragraph_flags(text, paragraph.shading(), paragraph.look());
}

// What a box of either stage carries beside its edges: fill, offset, height limits, borders
// and margins.
template<typename Box>
void append_box_properties(std::string& text, Box const& box)
{
    if (box.fill)
        text.append(" fill ").append(stdx::color_to_hex(*box.fill));
    if (box.offset_y)
        text.append(" offset ").append(dump_number(*box.offset_y));
    if (box.min_height || box.max_height)
        text.append(" height ").append(box.min_height ? dump_number(*box.min_height) : "-").append("..").append(box.max_height ? dump_number(*box.max_height) : "-");
    if (box.border_top || box.border_right || box.border_bottom || box.border_left)
        text.append(stdx::concat({ " borders ", dump_border(box.border_top), " / ", dump_border(box.border_right), " / ", dump_border(box.border_bottom), " / ", dump_border(box.border_left) }));
    if (box.margin_top != 0 || box.margin_right != 0 || box.margin_bottom != 0 || box.margin_left != 0)
        text.append(stdx::concat({ " margins ", dump_number(box.margin_top), " ", dump_number(box.margin_right), " ", dump_number(box.margin_bottom), " ", dump_number(box.margin_left) }));
}

}
