#include "docx/parts/Docx.h"
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;

namespace {

// A canvas that counts the page sets it is given and keeps none.
class PageSetCountingCanvas final : public CanvasSink {
public:
    bool has_pages() const override { return false; }
    void clear_pages() override { }
    void set_pages(std::vector<SharedPage>, MonotonicTime) override { ++page_sets; }
    void rebuild_items() override { }

    int page_sets { 0 };
};

}

TEST(CorpusLayout, EveryDocumentThatOpensReachesThePaginatedStage)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 2048);
    size_t laid_out = 0;
    for (auto const& path : files) {
        auto opened = quarvel::docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        quarvel::docx::Docx document = opened.release_value();
        DocumentLayout layout;
        PageSetCountingCanvas canvas;
        LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
        EXPECT_EQ(layout.package.stage(), LayoutStage::Paginated) << path;
        EXPECT_EQ(canvas.page_sets, 1) << path;
        ++laid_out;
    }
    EXPECT_GT(laid_out, files.size() / 2);
}
