/*
 * Lays out the document file named by DBG_FILE and prints its pages to standard output: header and
 * footer text, then each body node with its spacing, height and lines. Without that variable the
 * test is skipped, so ordinary runs are not affected. Apart from the file opening without error it
 * asserts nothing; the output is meant to be read.
 */
#include "docx/parts/Docx.h"
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include "stdx/Utf8.h"
using namespace quarvel;
using namespace quarvel::rendering;
namespace {
// Takes the place of a real canvas and drops what it is given. The dump reads the pages from the
// layout package instead.
class NullCanvas2 final : public CanvasSink {
public:
    bool has_pages() const override { return false; }
    void clear_pages() override { }
    void set_pages(std::vector<SharedPage>, MonotonicTime) override { }
    void rebuild_items() override { }
};
// Joins the characters of the line's first row alone. A line without row text, or with no rows,
// gives an empty string.
std::string text_of(ShapedLine const& line) {
    std::string s; if (!line.row_text || line.row_text->rows.empty()) return s;
    for (auto& g : line.row_text->rows.front().glyphs) stdx::append_utf8(s, g.chr);
    return s;
}
}
TEST(ZzDebug, Dump)
{
    char const* file = std::getenv("DBG_FILE");
    if (!file) GTEST_SKIP();
    auto opened = docx::Docx::open(test::read_file(file));
    ASSERT_FALSE(opened.is_error());
    docx::Docx document = opened.release_value();
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 2048);
    DocumentLayout layout; NullCanvas2 canvas;
    LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
    auto const& pages = layout.package.paginated()->pages;
    // Three pages unless DBG_PAGES says otherwise. A value of 0, or one atoi cannot read, prints
    // no page and leaves just the final count.
    int maxp = std::getenv("DBG_PAGES") ? atoi(std::getenv("DBG_PAGES")) : 3;
    for (size_t p = 0; p < pages.size() && (int)p < maxp; ++p) {
        auto& page = pages[p];
        std::string head, foot;
        if (page.header) for (auto& n : *page.header) n.for_each_line([&](ShapedLine const& l){ head += text_of(l) + "|"; });
        if (page.footer) for (auto& n : *page.footer) n.for_each_line([&](ShapedLine const& l){ foot += text_of(l) + "|"; });
        // The limit of 60 counts bytes of UTF-8, not characters.
        printf("HEAD[%s] FOOT[%s]\n", head.substr(0,60).c_str(), foot.substr(0,60).c_str());
        printf("=== page %zu content %.1f..%.1f header %d footer %d notes %zu\n", p+1, page.content_rect.min_y, page.content_rect.max_y, (int)page.header.has_value(), (int)page.footer.has_value(), page.footnotes.size());
        for (auto& node : page.body) {
            if (auto* para = node.as_paragraph()) {
                printf(" P sb %.1f sa %.1f h %.1f split %d style %s\n", para->space_before, para->space_after, node.height(), para->is_split, para->style_id.value_or("-").c_str());
                // Items that are not lines are left out without a trace.
                for (auto& item : para->items) if (auto* l = item.as_line()) printf("   L y %.1f h %.1f '%s'\n", l->y, l->row_height(), text_of(*l).substr(0,50).c_str());
            } else printf(" node kind %d h %.1f\n", (int)node.kind(), node.height());
        }
    }
    // Counts all pages, including those past the print limit.
    printf("pages %zu\n", pages.size());
}
