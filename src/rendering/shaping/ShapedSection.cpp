#include "rendering/shaping/ShapedSection.h"

namespace quarvel::rendering {

ShapedSection ShapedSection::clone() const
{
    ShapedSection copy = clone_without_body();
    copy.body = clone_nodes(body);
    return copy;
}

ShapedSection ShapedSection::clone_without_body() const
{
    ShapedSection copy;
    copy.endnotes = clone_notes(endnotes);
    if (footnote_separator)
        copy.footnote_separator = footnote_separator->clone();
    if (endnote_separator)
        copy.endnote_separator = endnote_separator->clone();
    copy.page_rect = page_rect;
    copy.content_rect = content_rect;
    copy.header_distance = header_distance;
    copy.footer_distance = footer_distance;
    copy.top_fixed = top_fixed;
    copy.bottom_fixed = bottom_fixed;
    copy.section_index = section_index;
    copy.title_page = title_page;
    copy.starts_new_page = starts_new_page;
    copy.start_parity = start_parity;
    copy.columns = columns;
    copy.column_separator = column_separator;
    return copy;
}

}
