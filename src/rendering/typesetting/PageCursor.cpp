#include "rendering/typesetting/PageCursor.h"

#include <algorithm>

namespace quarvel::rendering {

namespace {

void set_section_index(LayoutNode& node, uint64_t section_index)
{
    if (auto* paragraph = node.as_paragraph()) {
        paragraph->set_section_index(static_cast<uint32_t>(section_index));
        return;
    }
    if (auto* container = node.as_container()) {
        for (auto& child : container->children)
            set_section_index(child, section_index);
    }
}

}

void PageCursor::new_page(ShapedSection const& section, FramedSection const& framed, PageOpening opening)
{
    opened_by_flow = opening == PageOpening::Flow;
    if (page_opener)
        page_opener(*this, section, framed);
    else
        open_page(section);
}

void PageCursor::open_page(ShapedSection const& section)
{
    ++page_number;
    cursor_y = body_top = section.content_rect.min_y;
    body_bottom = page_bottom = section.content_rect.max_y;
    column_lengthened = 0;
    separator_placed = false;
    break_pending = false;
    PaginatedPage& page = pages.emplace_back();
    page.content_rect = section.content_rect;
    page.page_rect = section.page_rect;
    page.section_index = section.section_index;
    page.header_distance = section.header_distance;
    page.footer_distance = section.footer_distance;
    start_columns(section, cursor_y);
}

void PageCursor::start_columns(ShapedSection const& section, float top)
{
    columns = section.columns;
    if (columns.empty())
        columns.emplace_back(section.content_rect.min_x, section.content_rect.max_x);
    columns_top = top;
    column = 0;
    column_bottoms.clear();
    column_separator = section.column_separator && columns.size() > 1;
}

void PageCursor::rule_columns()
{
    if (!column_separator || pages.empty())
        return;
    float const bottom = columns_bottom();
    size_t const used = std::min(columns.size() - 1, column);
    for (size_t i = 0; i < used; ++i) {
        float const x = (columns[i].second + columns[i + 1].first) * 0.5f;
        pages.back().column_rules.push_back(ColumnRule { x, columns_top, bottom });
    }
    column_separator = false;
}

void PageCursor::next_column()
{
    column_bottoms.push_back(cursor_y);
    ++column;
    // The next column has the room of its own: the boxes of this one lengthened the page.
    body_bottom -= column_lengthened;
    column_lengthened = 0;
    // A new column counts as an empty page: what does not fit moves on, the first line stays.
    cursor_y = body_top = columns_top;
}

float PageCursor::column_shift() const
{
    if (column == 0 || column >= columns.size())
        return 0;
    return columns[column].first - columns.front().first;
}

float PageCursor::column_width_change() const
{
    if (column >= columns.size())
        return 0;
    return (columns[column].second - columns[column].first) - (columns.front().second - columns.front().first);
}

float PageCursor::columns_bottom() const
{
    float bottom = cursor_y;
    for (float y : column_bottoms)
        bottom = std::max(bottom, y);
    return bottom;
}

void PageCursor::place_node(ShapedSection& section, FramedSection const& framed, LayoutNode node)
{
    for (auto& note : node.take_endnotes()) {
        section.endnotes.push_back(std::move(note));
        ++endnotes_taken;
    }
    auto comments = node.take_comments();
    if (pages.empty())
        new_page(section, framed);
    ++placed;
    float const shift = column_shift();
    if (shift != 0)
        node.translate_x(shift);
    pages.back().body.push_back(std::move(node));
    for (auto& comment : comments) {
        comment.arrange();
        comment.translate_y(cursor_y);
        if (shift != 0)
            comment.translate_x(shift);
        // The box lengthens the page instead of taking the body's room: the rest flows as it
        // would without it. Below a node whose spacing ran past the body's foot, the page
        // grows by that much more, so that the box ends above the notes and the footer. The
        // page is as long as its most lengthened column.
        float const height = finite_or_zero(comment.height()) + std::max(0.0f, cursor_y - body_bottom);
        cursor_y += height;
        body_bottom += height;
        column_lengthened += height;
        PaginatedPage& page = pages.back();
        if (float const longer = column_lengthened - page.lengthened; longer > 0) {
            page_bottom += longer;
            page.content_rect.max_y += longer;
            page.page_rect.max_y += longer;
            page.lengthened = column_lengthened;
        }
        page.body.push_back(std::move(comment));
    }
}

void PageCursor::place_paragraph(ShapedSection& section, FramedSection const& framed, ShapedParagraph paragraph)
{
    place_arranged(section, framed, LayoutNode(std::move(paragraph)));
}

void PageCursor::place_container(ShapedSection& section, FramedSection const& framed, ShapedContainer container)
{
    place_arranged(section, framed, LayoutNode(std::move(container)));
}

void PageCursor::place_arranged(ShapedSection& section, FramedSection const& framed, LayoutNode node)
{
    // A node placed before any page stands at the top of the first one.
    if (pages.empty())
        new_page(section, framed);
    node.arrange();
    float const y = cursor_y;
    node.translate_y(y);
    node.anchor_floats(pages.back(), y);
    cursor_y = y + node.height();
    body_bottom -= node.footnotes_height();
    set_section_index(node, section.section_index);
    place_node(section, framed, std::move(node));
}

}
