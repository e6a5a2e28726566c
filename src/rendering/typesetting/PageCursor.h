#pragma once

#include "rendering/shaping/ShapedSection.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quarvel::rendering {

struct FramedSection;

// Why a page is opened: the document asks for it (its start, a section, a page break), or the
// flow runs past the foot of the page before. Space before at the top of a page the flow
// opened is dropped.
enum class PageOpening : uint8_t {
    Asked,
    Flow,
};

// Where pagination stands: the pages opened so far and the place for the next body node on
// the last one. The paginator drives it; the placing steps move its cursor and limits.
struct PageCursor {
    std::vector<PaginatedPage> pages;
    // Pages opened so far (1 for the first page).
    uint64_t page_number { 0 };
    // Where the next body node goes.
    float cursor_y { 0 };
    // The content area's top as the page was opened: a page whose cursor is still there has
    // no body content.
    float body_top { 0 };
    // The lower limit of body content: moves up with the footnotes placed, down with the
    // comment boxes placed in the column being filled.
    float body_bottom { 0 };
    // The content area's bottom as opened; moves down as comment boxes lengthen the page.
    float page_bottom { 0 };
    // How much the comment boxes placed in the column being filled moved `body_bottom` down.
    float column_lengthened { 0 };
    // The footnote separator's height is reserved on this page.
    bool separator_placed { false };
    // A line with a page break was the last thing placed.
    bool break_pending { false };
    // The last page was opened by the flow.
    bool opened_by_flow { false };
    // Nodes placed so far, on every page.
    uint64_t placed { 0 };
    // Endnotes the nodes placed so far took along (a node placed again counts again).
    uint64_t endnotes_taken { 0 };
    // The columns of the part of the page being filled (their left and right edges, one pair
    // for a single column), where they start, and the one being filled. Nodes are shaped for
    // the first column and moved into the others as they are placed.
    std::vector<std::pair<float, float>> columns;
    float columns_top { 0 };
    size_t column { 0 };
    // Where the cursor stood at the foot of each column filled so far on this page part.
    std::vector<float> column_bottoms;
    // A line stands between the columns.
    bool column_separator { false };
    // How a page is opened; the paginator puts its own here (headers and footers). Without
    // one a page of the section's geometry is opened.
    std::function<void(PageCursor&, ShapedSection const&, FramedSection const&)> page_opener;

    // Opens a page with `page_opener`, or with `open_page` when there is none.
    void new_page(ShapedSection const&, FramedSection const&, PageOpening = PageOpening::Asked);
    // Whether a paragraph placed now drops its space before: it would be the first thing on a
    // page the flow opened.
    bool drops_space_before() const { return opened_by_flow && !has_body_content(); }
    // What every page opening does: counts the page, puts the cursor and limits at the
    // section's content area and appends a page of its geometry without header or footer.
    void open_page(ShapedSection const&);
    bool has_body_content() const { return cursor_y != body_top; }
    // The height of an empty page's body, as if no comment box lengthened it.
    float page_body_height() const { return page_bottom - pages_lengthened() - body_top; }
    // How much the comment boxes placed so far lengthened the last page.
    float pages_lengthened() const { return pages.empty() ? 0.0f : pages.back().lengthened; }
    // Whether a column follows the one being filled on this page.
    bool has_next_column() const { return column + 1 < columns.size(); }
    // Ends the column being filled: the cursor goes to the top of the next one.
    void next_column();
    // Starts a part of the page with the columns of a section (one when it has none) at `top`.
    void start_columns(ShapedSection const&, float top);
    // How far a node shaped for the first column moves into the one being filled.
    float column_shift() const;
    // How much wider the column being filled is than the first (narrower when negative).
    float column_width_change() const;
    // The foot of the columns filled so far on this page part.
    float columns_bottom() const;
    // Puts the lines between the columns filled on this page part on the last page.
    void rule_columns();

    // Appends a node to the last page (opening one when there is none), takes its endnotes to
    // the section and places its comments after it, each lengthening the page by its height:
    // what follows has the room it would have without them.
    void place_node(ShapedSection&, FramedSection const&, LayoutNode);
    // Arranges a paragraph, moves it to the cursor, advances the cursor past it and reserves
    // its footnotes' heights.
    void place_paragraph(ShapedSection&, FramedSection const&, ShapedParagraph);
    // The same for a container.
    void place_container(ShapedSection&, FramedSection const&, ShapedContainer);

private:
    void place_arranged(ShapedSection&, FramedSection const&, LayoutNode);
};

}
