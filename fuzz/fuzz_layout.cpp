// Opens any bytes as a package and, when that works, lays it out the whole way, as an update
// of the application does: styled, numbered, framed, shaped and paginated stages, page-number
// fields written into the model, and the pages for the canvas. Built-in stand-in fonts only.
#include "docx/parts/Docx.h"
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/fonts/SystemFontScan.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class PageCanvas final : public quarvel::rendering::CanvasSink {
public:
    bool has_pages() const override { return !pages.empty(); }
    void clear_pages() override { pages.clear(); }
    void set_pages(std::vector<quarvel::rendering::SharedPage> new_pages, quarvel::rendering::MonotonicTime) override { pages = std::move(new_pages); }
    void rebuild_items() override { }

    std::vector<quarvel::rendering::SharedPage> pages;
};

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel;
    auto opened = docx::Docx::open(std::string(reinterpret_cast<char const*>(data), size));
    if (opened.is_error())
        return 0;
    static rendering::LayoutContext context = [] {
        rendering::LayoutContext fresh;
        rendering::SystemFontScan::add_builtin_fonts(fresh.font_registry.system_fonts);
        return fresh;
    }();
    docx::Docx document = opened.release_value();
    rendering::DocumentLayout layout;
    PageCanvas canvas;
    // Embedded fonts are shaped with from the frame after the one that registers them.
    for (int frame = 0; frame < 3 && layout.package.stage() != rendering::LayoutStage::Paginated; ++frame) {
        rendering::FontSet::prepare_frame(context, 1.0f, 1024);
        rendering::LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
    }
    return 0;
}
