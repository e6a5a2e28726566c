#pragma once

#include "rendering/CanvasSink.h"

#include <vector>

namespace quarvel::rendering {

// A canvas that only keeps the pages it is given: layout without a view (tests, benchmarks,
// fuzzing, exports).
class PageCollector final : public CanvasSink {
public:
    bool has_pages() const override { return !pages.empty(); }
    void clear_pages() override { pages.clear(); }
    void set_pages(std::vector<SharedPage> new_pages, MonotonicTime) override { pages = std::move(new_pages); }
    void rebuild_items() override { }

    std::vector<SharedPage> pages;
};

}
