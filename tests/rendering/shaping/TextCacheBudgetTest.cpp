#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The rows of every shed line on pages [first, end), laid out again as a frame showing them
// asks for them.
std::vector<std::shared_ptr<CutRowTexts const>> shown_rows(PageList const& pages, size_t first, size_t end)
{
    std::vector<std::shared_ptr<CutRowTexts const>> rows;
    for (size_t p = first; p < end && p < pages.size(); ++p) {
        for (auto const& node : pages[p].body) {
            node.for_each_line([&](ShapedLine const& line) {
                if (line.row_text && line.row_text->glyphs_shed)
                    rows.push_back(TextCache::source_rows(line.row_text->shared_source()));
            });
        }
    }
    return rows;
}

}

// The cache's own budget holds what frames ask of it on a long document whose lines shed
// their glyphs: a dozen pages shown frame after frame are laid out once, not in every frame,
// while what it keeps stays within the budget.
TEST(TextCacheBudget, PagesShownFrameAfterFrameAreLaidOutOnce)
{
    docx::Docx document = repeated_corpus_document("legal/common-paper-design-partner-agreement.docx", 30);
    auto context = builtin_font_context();
    DocumentLayout layout;
    PageCollector canvas;
    for (int frame = 0; frame < 4 && (layout.package.stage() != LayoutStage::Paginated || !canvas.has_pages()); ++frame) {
        FontSet::prepare_frame(context, 1.0f, 2048);
        context.font_set(font_set_key(1.0f))->shed_glyphs = true;
        LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
    }
    auto const* paginated = layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GE(paginated->pages.size(), 100u);
    auto slot = context.font_set(font_set_key(1.0f));
    ASSERT_EQ(slot->text_cache_budget, FontSetSlot::default_text_cache_budget);

    // A view zoomed out far into the document.
    size_t const first = paginated->pages.size() / 2;
    FontSet::prepare_frame(context, 1.0f, 2048);
    auto const shown = shown_rows(paginated->pages, first, first + 12);
    ASSERT_GT(shown.size(), 200u) << "the pages' lines kept their glyphs";
    for (int frame = 0; frame < 3; ++frame) {
        FontSet::prepare_frame(context, 1.0f, 2048);
        auto const again = shown_rows(paginated->pages, first, first + 12);
        ASSERT_EQ(again.size(), shown.size());
        size_t laid_out_again = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            laid_out_again += again[i] != shown[i] ? 1 : 0;
        EXPECT_EQ(laid_out_again, 0u) << "frame " << frame;
        std::shared_lock lock(slot->mutex);
        EXPECT_LE(slot->text_cache_bytes, slot->text_cache_budget) << "frame " << frame;
    }
}
