// A zoom lays the document out whole again at its new scale.
#include "document/Zoom.h"

#include "CursorFixture.h"
#include "document/OpenDocument.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/RenderedPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quarvel::document {

namespace {

// The document's canvas, telling whether what it watches was let go by the time the new
// pages came.
class WatchingCanvas final : public rendering::CanvasSink {
public:
    WatchingCanvas(rendering::CanvasSink& canvas, std::weak_ptr<void const> watched)
        : m_canvas(canvas)
        , m_watched(std::move(watched))
    {
    }

    bool has_pages() const override { return m_canvas.has_pages(); }
    void clear_pages() override { m_canvas.clear_pages(); }
    void let_pages_go() override { m_canvas.let_pages_go(); }
    void set_pages(std::vector<rendering::SharedPage> pages, rendering::MonotonicTime at) override
    {
        let_go_before_new_pages = m_watched.expired();
        m_canvas.set_pages(std::move(pages), at);
    }
    void rebuild_items() override { m_canvas.rebuild_items(); }

    std::optional<bool> let_go_before_new_pages;

private:
    rendering::CanvasSink& m_canvas;
    std::weak_ptr<void const> m_watched;
};

struct ZoomedDocument {
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    DocumentHandle handle = DocumentHandle::make(
        OpenDocument::from_docx("/cases/zoom.docx", cursor::test::make_document("<w:p><w:r><w:t>First</w:t></w:r></w:p><w:p><w:r><w:t>Second</w:t></w:r></w:p>")));

    // One frame's update: stopped once framed when a font was loaded meanwhile.
    void lay_out(bool font_loaded = false, std::weak_ptr<void const> watched = {}, std::optional<bool>* let_go = nullptr)
    {
        rendering::FontSet::prepare_frame(context, 1.0f, 2048);
        context.fonts_changed = font_loaded;
        auto document = handle.write();
        WatchingCanvas canvas(document->canvas, std::move(watched));
        rendering::LayoutPackage::update(context, document->prepared_layout(), document->docx, canvas, document->zoom, 1.0f);
        if (let_go)
            *let_go = canvas.let_go_before_new_pages;
    }

    // The first page shown and the shaped paragraph it shares first.
    std::pair<std::weak_ptr<rendering::RenderedPage const>, std::weak_ptr<rendering::ShapedParagraph const>> shown() const
    {
        auto document = handle.read();
        if (document->canvas.pages().empty() || !document->layout->package.paginated())
            return {};
        auto const& body = document->layout->package.paginated()->pages[0].body;
        auto const* placed = body.empty() ? nullptr : body.front().as_placed();
        return { document->canvas.pages()[0], placed ? placed->shaped : nullptr };
    }

    bool zoom_in()
    {
        auto const rect = handle.read()->canvas.pages()[0]->page_rect;
        return document::zoom_in(handle, (rect.min_x + rect.max_x) / 2, (rect.min_y + rect.max_y) / 2).has_value();
    }
};

}

// The pages of before, and the shaped paragraphs they share, go before the document is framed
// again, not once its new pages are made: a long document held both at once, its old pages
// beside its new stages (a zoom of a million paragraphs peaked about 400 MB above its layout). The layout
// and the canvas's items both held them.
TEST(Zoom, ThePagesOfBeforeGoBeforeTheDocumentIsLaidOutAgain)
{
    ZoomedDocument zoomed;
    zoomed.lay_out();
    auto [page, paragraph] = zoomed.shown();
    ASSERT_FALSE(page.expired());
    ASSERT_FALSE(paragraph.expired());
    float const height = page.lock()->page_rect.height();

    // Stopped where the document is framed again, as a font loaded meanwhile stops it.
    ASSERT_TRUE(zoomed.zoom_in());
    zoomed.lay_out(true);
    EXPECT_EQ(zoomed.handle.read()->layout->package.stage(), rendering::LayoutStage::Framed);
    EXPECT_TRUE(page.expired()) << "the page of before is still held";
    EXPECT_TRUE(paragraph.expired()) << "the shaped paragraph the page of before shared is still held";
    zoomed.lay_out();
    EXPECT_EQ(zoomed.handle.read()->layout->package.stage(), rendering::LayoutStage::Paginated);

    // Laid out whole in one update: gone by the time the new pages come.
    std::tie(page, paragraph) = zoomed.shown();
    ASSERT_FALSE(paragraph.expired());
    EXPECT_GT(page.lock()->page_rect.height(), height);
    ASSERT_TRUE(zoomed.zoom_in());
    std::optional<bool> page_let_go;
    zoomed.lay_out(false, page, &page_let_go);
    EXPECT_EQ(page_let_go, true) << "the canvas held the page of before while the document was laid out again";
    EXPECT_TRUE(paragraph.expired());
    auto document = zoomed.handle.read();
    EXPECT_EQ(document->layout->package.stage(), rendering::LayoutStage::Paginated);
    ASSERT_EQ(document->canvas.pages().size(), 1u);
}

}
