#pragma once

#include <cstddef>
#include <memory>

namespace quarvel::rendering {

struct DocumentLayout;
struct FontSetSlot;
struct LayoutContext;

// The pages of a long document far from the view let go of the shaped records of the
// paragraphs they show whole (a bare line each), in the shaped stage too: a record of a few
// bytes stands in for each (`DormantParagraph`). Pagination shapes a dormant paragraph again
// where it reads it; a reader of a page renders it shaped again (`PaginatedPage::woken`); a
// page about to be painted is woken where it stands. All of it on the window's thread, between
// the layout's updates.
class DormantPages {
public:
    // Puts the paragraphs of page `index` of the layout's pages to sleep, as many as can go,
    // to be woken with the fonts of a frame of `pixels_per_point`; how many went. A page
    // whose rendered blocks are kept holds their texts: it is not one to put to sleep.
    static size_t sleep(DocumentLayout&, size_t index, LayoutContext const&, float pixels_per_point);
    // Points the layout's waker at the fonts its stage was shaped with (`slot`, at
    // `pixels_per_point`): a stage whose paragraphs went to sleep as they were shaped.
    static void wake_with(DocumentLayout&, std::shared_ptr<FontSetSlot> const& slot, float pixels_per_point, bool show_formatting_marks);
    // Wakes the page's dormant paragraphs where it stands; how many woke.
    static size_t wake(DocumentLayout&, size_t index);
    // After a pagination: the pages it laid out that place dormant paragraphs as they are, and
    // a layout that moved, wake them through the layout's waker.
    static void adopt(DocumentLayout&);
};

}
