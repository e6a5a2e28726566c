#pragma once

#include "rendering/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel::document {

// A rendered PDF page: RGBA pixels, four bytes each, rows top to bottom.
struct PdfRaster {
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::vector<uint8_t> pixels;

    bool operator==(PdfRaster const&) const = default;
};

// The rendering requests of one PDF page.
enum class PageState : uint8_t {
    Idle = 0,
    FetchRequested = 1,
    PrefetchRequested = 2,
    Wanted = 3,
};

// One page of an open PDF: whether its picture is on a texture, its displayed size and its
// requests. The pixels live on the texture only.
struct PageSlot {
    bool has_picture { false };
    float width { 0 };
    float height { 0 };
    PageState state { PageState::Wanted };
};

// The page data of an open PDF.
struct PdfData {
    std::vector<PageSlot> textured_pages;
    // Pages whose text waits for recognition.
    std::vector<uint64_t> pending_ocr;
    // Indexes of the pages shown.
    std::vector<uint64_t> visible_pages;
    // The pages before this one have their text; the loader sends the others' a batch at a
    // time after the open, tagged with `text_serial`, the number of the open they belong to.
    uint64_t pages_with_text { 0 };
    uint64_t text_serial { 0 };
    // The column of pages as the canvas places it at `column_zoom` with `column_layouts` page
    // layouts: the top of each page and, after the last one, the column's height; and its
    // width. Built again when the zoom or the counts change.
    std::vector<float> page_tops;
    float column_width { 0 };
    float column_zoom { 0 };
    size_t column_layouts { 0 };

    // Whether the column is placed at `zoom`.
    bool column_at(float zoom) const { return column_zoom == zoom && page_tops.size() == textured_pages.size() + 1; }
    // The pages the column shows: those with their text layouts.
    size_t column_pages() const { return std::min(textured_pages.size(), column_layouts); }
    // A page's rectangle in the column (canvas coordinates); `page` below `column_pages()`.
    rendering::Rect column_rect(size_t page) const
    {
        float const top = page_tops[page];
        return { 0, top, textured_pages[page].width * column_zoom, top + textured_pages[page].height * column_zoom };
    }
    // Of the column's first `count` pages, the first whose foot is not above `y` (canvas
    // coordinates); `count` when all end above it. A page ends before the next starts.
    size_t first_page_reaching(float y, size_t count) const
    {
        size_t first = 0;
        size_t past = count;
        while (first < past) {
            size_t const middle = first + (past - first) / 2;
            if (column_rect(middle).max_y < y)
                first = middle + 1;
            else
                past = middle;
        }
        return first;
    }

    static PdfData empty()
    {
        PdfData data;
        data.visible_pages.reserve(10);
        return data;
    }
};

}
