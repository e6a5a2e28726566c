#pragma once

#include "rendering/MonotonicTime.h"
#include "rendering/typesetting/PageLayout.h"
#include "rendering/typesetting/RenderedPage.h"

#include <memory>
#include <vector>

namespace quarvel::rendering {

// A laid-out page, shared: a relayout hands unchanged pages over as they were, so that the
// canvas rebuilds only what changed and a page's sheet is not painted again.
using SharedPage = std::shared_ptr<RenderedPage const>;

// The part of a document's editing canvas that the layout update writes: its pages and the
// flattened items built from them.
class CanvasSink {
public:
    virtual ~CanvasSink() = default;

    virtual bool has_pages() const = 0;
    // Releases the pages.
    virtual void clear_pages() = 0;
    // Releases the pages, the items' hold on them too: a page nothing else holds goes now
    // (not once the next pages are counted), while the next `rebuild_items` still takes over
    // the items of a page that comes back. Until then there are no items.
    virtual void let_pages_go() { clear_pages(); }
    virtual void set_pages(std::vector<SharedPage> pages, MonotonicTime laid_out_at) = 0;
    // Rebuilds the flattened items from the current pages, replacing the previous ones.
    virtual void rebuild_items() = 0;
};

}
