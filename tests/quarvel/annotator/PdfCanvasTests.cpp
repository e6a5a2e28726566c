#include "AnnotatorFixture.h"
#include "HostilePdfs.h"
#include "LoaderFixture.h"

#include "cursor/PageQueries.h"
#include "document/PdfText.h"
#include "document/Zoom.h"
#include "pdf/MuPdfBackend.h"
#include "platform/HeadlessToolkit.h"
#include "platform/MemoryCredentialStore.h"
#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/DocumentPanel.h"
#include "quarvel/annotator/LockedOverlay.h"
#include "quarvel/annotator/PdfCanvas.h"
#include "quarvel/annotator/TracePainter.h"
#include "platform/ToolkitColor.h"
#include "quarvel/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace quarvel::annotator {

namespace {

using document::DocumentHandle;
using document::OpenDocument;
using document::test::LoaderFixture;
namespace request = document::request;
namespace response = document::response;

constexpr char const* four_pages = "pdf/py-pdf/pdflatex-4-pages.pdf";
constexpr char const* sealed = "pdf/py-pdf/libreoffice-writer-password.pdf";

// Page 0 has its texture (id 7 + page); the others have none yet.
class FakePageImages final : public PageImages {
public:
    TextureHandle page_texture(std::string const& path, uint64_t page) override
    {
        lookups.push_back(path + "-" + std::to_string(page));
        return page == 0 ? 7 : 0;
    }
    void keep(std::string const& path, uint64_t page, float, float) override { kept.push_back(path + "-" + std::to_string(page)); }
    std::vector<std::string> lookups;
    std::vector<std::string> kept;
};

// A corpus PDF as the loader opens it, with the path the textures are named by.
struct LoadedPdf {
    std::shared_ptr<pdf::MuPdfBackend> backend = std::make_shared<pdf::MuPdfBackend>();
    std::shared_ptr<platform::MemoryCredentialStore> credentials = std::make_shared<platform::MemoryCredentialStore>();
    LoaderFixture loader { document::ServerOptions { credentials, backend } };
    DocumentHandle handle;

    explicit LoadedPdf(char const* corpus_file)
        : LoadedPdf(quarvel::test::read_file(quarvel::test::corpus_dir() / corpus_file))
    {
    }

    explicit LoadedPdf(std::string file)
    {
        auto bytes = std::make_shared<std::string const>(std::move(file));
        loader.send(request::Open { "/cases/file.pdf", bytes, true });
        auto answers = loader.run();
        EXPECT_FALSE(answers.empty());
        if (answers.empty() || !std::holds_alternative<response::Loaded>(answers[0])) {
            ADD_FAILURE() << "the file did not load";
            return;
        }
        auto& loaded = std::get<response::Loaded>(answers[0]);
        // The text of pages the open left for later, as the interface takes it in.
        for (size_t i = 1; i < answers.size(); ++i)
            EXPECT_TRUE(document::add_pdf_page_text(*loaded.document, std::get<response::PdfPageText>(answers[i]), rendering::monotonic_now()));
        EXPECT_EQ(loaded.document->pdf_data.pages_with_text, loaded.document->pdf_data.textured_pages.size());
        handle = DocumentHandle::make(std::move(*loaded.document));
    }
};

CanvasRegion unscrolled_region_at(Vec2 cursor, Rect clip)
{
    CanvasRegion region;
    region.cursor = cursor;
    region.clip = clip;
    return region;
}

CanvasPlacement place(OpenDocument& document, TracePainter& painter, Vec2 origin, Rect clip, PageImages* images = nullptr)
{
    Tessellator tessellator;
    tessellator.page_images = images;
    return place_and_paint_pages(document, tessellator, painter, unscrolled_region_at(origin, clip));
}

// The first glyph of the canvas's first line that has a place.
Rect first_glyph_rect(cursor::Canvas const& canvas)
{
    for (auto const& item : canvas.items()) {
        for (auto const& glyph : item.glyphs) {
            if (glyph.has_rect() && !glyph.rect.is_empty())
                return canvas.to_view(glyph.rect);
        }
    }
    return Rect::empty();
}

void expect_near(Rect const& actual, Rect const& expected, char const* what)
{
    EXPECT_NEAR(actual.min_x, expected.min_x, 0.01) << what;
    EXPECT_NEAR(actual.min_y, expected.min_y, 0.01) << what;
    EXPECT_NEAR(actual.max_x, expected.max_x, 0.01) << what;
    EXPECT_NEAR(actual.max_y, expected.max_y, 0.01) << what;
}

}

TEST(PdfCanvas, PagesAtZoomOneAndAHalfWithTheirGapsImagesAndOutlines)
{
    LoadedPdf pdf(four_pages);
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    ASSERT_EQ(document.pdf_data.textured_pages.size(), 4u);
    document.zoom = 1.5f;
    FakePageImages images;
    TracePainter painter;
    // The view shows the first page and the top of the second.
    auto placement = place(document, painter, { 100, 40 }, Rect { 0, 0, 1280, 1400 }, &images);
    test::expect_golden("pdf_pages_zoom_1_5", painter.text());

    auto const& slot = document.pdf_data.textured_pages[0];
    float const width = slot.width * 1.5f;
    float const height = slot.height * 1.5f;
    auto pages = document.canvas.pages();
    ASSERT_EQ(pages.size(), 4u);
    expect_near(document.canvas.to_view(pages[0]->page_rect), Rect { 100, 40, 100 + width, 40 + height }, "first page");
    // The next page's top is 20 points below the first one's bottom.
    EXPECT_NEAR(document.canvas.to_view(pages[1]->page_rect).min_y, 40 + height + 20, 1.0 / 32);
    EXPECT_NEAR(placement.min_size.x, width, 0.01);
    EXPECT_NEAR(placement.min_size.y, 4 * (height + 20), 0.2);
    EXPECT_EQ(document.pdf_data.visible_pages, (std::vector<uint64_t> { 0, 1 }));
    // Only visible pages are looked up and outlined; those near the view (here all four) are
    // placed.
    EXPECT_EQ(images.lookups, (std::vector<std::string> { "/cases/file.pdf-0", "/cases/file.pdf-1" }));
    // The pages near the view keep their textures: two past the last one shown, here all four.
    EXPECT_EQ(images.kept, (std::vector<std::string> { "/cases/file.pdf-0", "/cases/file.pdf-1", "/cases/file.pdf-2", "/cases/file.pdf-3" }));
    for (auto const& page : pages)
        EXPECT_TRUE(std::isfinite(page->page_rect.min_y));
    EXPECT_FALSE(document.needs_redraw);
    EXPECT_EQ(document.drawn_zoom, 1.5f);
}

TEST(PdfCanvas, ZoomRescalesTheTextGeometryOntoTheNewPage)
{
    LoadedPdf pdf(four_pages);
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    TracePainter painter;
    Vec2 const origin { 50, 30 };
    place(document, painter, origin, Rect { 0, 0, 1280, 720 });
    Rect const page = document.canvas.to_view(document.canvas.pages()[0]->page_rect);
    Rect const glyph = first_glyph_rect(document.canvas);
    ASSERT_FALSE(glyph.is_empty());
    // The glyph lies on the page image.
    EXPECT_TRUE(page.min_x <= glyph.min_x && glyph.max_x <= page.max_x && page.min_y <= glyph.min_y && glyph.max_y <= page.max_y);

    document.zoom = 1.1f;
    document.needs_redraw = true;
    place(document, painter, origin, Rect { 0, 0, 1280, 720 });
    Rect const zoomed_page = document.canvas.to_view(document.canvas.pages()[0]->page_rect);
    expect_near(zoomed_page, Rect { 50, 30, 50 + page.width() * 1.1f, 30 + page.height() * 1.1f }, "page");
    Rect const expected {
        origin.x + (glyph.min_x - origin.x) * 1.1f,
        origin.y + (glyph.min_y - origin.y) * 1.1f,
        origin.x + (glyph.max_x - origin.x) * 1.1f,
        origin.y + (glyph.max_y - origin.y) * 1.1f,
    };
    expect_near(first_glyph_rect(document.canvas), expected, "glyph");
    // The second page moved down by the first page's growth.
    Rect const second = document.canvas.to_view(document.canvas.pages()[1]->page_rect);
    EXPECT_NEAR(second.min_y, zoomed_page.max_y + 20, 1.0 / 32);

    // Scrolling moves the view, not the pages' geometry: the same pages stay shared.
    auto before = document.canvas.pages()[0];
    place(document, painter, { origin.x, origin.y - 500 }, Rect { 0, 0, 1280, 720 });
    EXPECT_EQ(document.canvas.pages()[0], before);
    expect_near(first_glyph_rect(document.canvas), translated(expected, { 0, -500 }), "scrolled glyph");
}

TEST(PdfCanvas, SelectionOverPageTextFollowsTheView)
{
    LoadedPdf pdf(four_pages);
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    TracePainter painter;
    for (float scroll : { 0.0f, -400.0f }) {
        place(document, painter, { 20, 10 + scroll }, Rect { 0, 0, 1280, 720 });
        auto const& canvas = document.canvas;
        ASSERT_FALSE(canvas.items().empty());
        auto const& item = canvas.items().front();
        ASSERT_GE(item.glyphs.size(), 5u);
        std::string expected = cursor::line_glyphs_text(std::span(item.glyphs).first(4));
        auto centre = [&](size_t g) {
            Rect r = canvas.to_view(item.glyphs[g].rect);
            return Vec2 { (r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2 };
        };
        // From the first glyph's left edge to just left of the fifth glyph's centre, wherever
        // the view has moved them.
        Rect const everywhere { -1e6f, -1e6f, 1e6f, 1e6f };
        Vec2 a = centre(0);
        Vec2 b = centre(4);
        auto from = canvas.position_at_point(everywhere, a.x - 0.5f * canvas.to_view(item.glyphs[0].rect).width(), a.y);
        auto to = canvas.position_at_point(everywhere, b.x - 0.25f * canvas.to_view(item.glyphs[4].rect).width(), b.y);
        ASSERT_TRUE(from && to);
        cursor::Selection selection { *from, *to, false, false, true };
        EXPECT_EQ(canvas.selected_text(selection), expected) << "scroll " << scroll;
        EXPECT_FALSE(expected.empty());
    }
}

TEST(PdfCanvas, SlotsWithoutTextLayoutKeepSpaceOnlyAndNoPathLooksUpNothing)
{
    LoadedPdf pdf(four_pages);
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    auto pages = document.canvas.pages();
    std::vector<rendering::SharedPage> two(pages.begin(), pages.begin() + 2);
    document.canvas.set_pages(std::move(two), document.canvas.laid_out_at());
    document.pdf_data.textured_pages.resize(3);
    document.path.reset();
    FakePageImages images;
    TracePainter painter;
    auto placement = place(document, painter, { 0, 0 }, Rect { 0, 0, 1280, 5000 }, &images);
    size_t outlines = 0;
    for (auto const& line : painter.lines())
        outlines += line.starts_with("outline") ? 1 : 0;
    EXPECT_EQ(outlines, 2u);
    EXPECT_TRUE(images.lookups.empty());
    auto const& slots = document.pdf_data.textured_pages;
    EXPECT_NEAR(placement.min_size.y, slots[0].height + 20 + slots[1].height + 20 + slots[2].height, 0.1);
    EXPECT_EQ(document.pdf_data.visible_pages, (std::vector<uint64_t> { 0, 1 }));
}

TEST(PdfCanvas, TextFoundLaterLandsOnThePlacedPage)
{
    LoadedPdf pdf(four_pages);
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    document.zoom = 1.5f;
    // Width of the pane's content: the widest page at the zoom.
    EXPECT_NEAR(content_width(document).value_or(0), document.pdf_data.textured_pages[0].width * 1.5f, 0.01);
    auto recognised = [] {
        rendering::LayoutGlyph glyph;
        glyph.code_point = 'Z';
        glyph.rect = Rect { 10, 20, 20, 30 };
        rendering::LayoutBlock line;
        line.kind = rendering::LayoutBlockKind::Line;
        line.rect = glyph.rect;
        line.glyphs = { glyph };
        rendering::LayoutBlock paragraph;
        paragraph.kind = rendering::LayoutBlockKind::Paragraph;
        paragraph.rect = glyph.rect;
        paragraph.children = { line };
        return std::vector<rendering::LayoutBlock> { paragraph };
    };
    auto last_glyph = [&](size_t page) {
        auto const& line = document.canvas.pages()[page]->layout()->body.back().children.back();
        return document.canvas.to_view(line.glyphs.back().rect);
    };
    // Page 1 before the canvas placed it, page 0 after.
    EXPECT_TRUE(add_page_text(document, 1, recognised(), rendering::monotonic_now()));
    TracePainter painter;
    place(document, painter, { 100, 40 }, Rect { 0, 0, 1280, 720 });
    EXPECT_TRUE(add_page_text(document, 0, recognised(), rendering::monotonic_now()));
    EXPECT_TRUE(document.needs_redraw);
    place(document, painter, { 100, 40 }, Rect { 0, 0, 1280, 720 });
    EXPECT_FALSE(add_page_text(document, 4, recognised(), rendering::monotonic_now()));
    for (size_t page : { 0, 1 }) {
        Rect const sheet = document.canvas.to_view(document.canvas.pages()[page]->page_rect);
        expect_near(last_glyph(page), Rect { sheet.min_x + 15, sheet.min_y + 30, sheet.min_x + 30, sheet.min_y + 45 }, "recognised glyph");
    }
    // The items know the new text.
    size_t found = 0;
    for (auto const& item : document.canvas.items())
        found += cursor::line_glyphs_text(item.glyphs) == "Z" ? 1 : 0;
    EXPECT_EQ(found, 2u);
}

// A zoom over page 1500 of 2000 takes that page and the point's place on it as its anchor,
// from the column of pages (most pages are not placed on the canvas): once the column is
// placed at the new zoom, that place of the page is where the view puts back under the point.
TEST(PdfCanvas, AZoomTakesThePageUnderThePointFromTheColumn)
{
    LoadedPdf pdf(quarvel::test::many_pages_pdf(2000));
    ASSERT_FALSE(pdf.handle.is_null());
    Rect const clip { 0, 0, 1280, 720 };
    Vec2 origin;
    Rect page;
    {
        auto document = pdf.handle.write();
        TracePainter painter;
        place(*document, painter, { 0, 0 }, clip);
        origin = { 0, 10 - pdf_page_rect(*document, 1500).min_y };
        place(*document, painter, origin, clip);
        page = translated(pdf_page_rect(*document, 1500), origin);
    }
    float const x = page.min_x + page.width() / 2;
    float const y = page.min_y + page.height() / 4;
    ASSERT_TRUE(document::zoom_in(pdf.handle, x, y));
    auto document = pdf.handle.write();
    ASSERT_TRUE(document->zoom_anchor);
    auto const anchor = *document->zoom_anchor;
    EXPECT_EQ(anchor.page, 1500u);
    EXPECT_NEAR(anchor.page_x, 0.5, 1e-3);
    EXPECT_NEAR(anchor.page_y, 0.25, 1e-3);
    EXPECT_EQ(anchor.y, y);

    // At the new zoom the page lies 3,000 pixels higher than the zoom's ratio would put it (the
    // gaps above it do not grow), which the view makes up for; the gaps keep to a 1/32-point
    // grid, and the tops are floats of about a million.
    TracePainter painter;
    place(*document, painter, origin, clip);
    Rect const zoomed = translated(pdf_page_rect(*document, 1500), origin);
    EXPECT_NEAR(zoomed.width(), page.width() * 1.1f, 0.5);
    EXPECT_NEAR(zoomed.min_y - origin.y, (page.min_y - origin.y) * 1.1f - 1500 * 20 * 0.1f, 30);
}

// Two thousand pages: a frame scrolled to the middle looks at the pages in view only, and a
// page far from the view gets its text placed when a question needs it there (a scroll to it).
TEST(PdfCanvas, AFrameTouchesThePagesInViewAndAFarPageIsPlacedWhenAskedFor)
{
    LoadedPdf pdf(quarvel::test::many_pages_pdf(2000));
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    ASSERT_EQ(document.canvas.pages().size(), 2000u);
    TracePainter painter;
    Rect const clip { 0, 0, 1280, 720 };
    place(document, painter, { 0, 0 }, clip);
    float const page_top = pdf_page_rect(document, 1500).min_y;
    EXPECT_NEAR(page_top, 1500 * (document.pdf_data.textured_pages[0].height + 20), 1);
    TracePainter scrolled;
    Vec2 const origin { 0, 10 - page_top };
    auto placement = place(document, scrolled, origin, clip);
    EXPECT_EQ(document.pdf_data.visible_pages, (std::vector<uint64_t> { 1500 }));
    EXPECT_NEAR(placement.min_size.y, document.pdf_data.page_tops.back(), 0.01);
    // One page outlined; the pages placed are those near the view, and the first ones shown
    // before; none between.
    size_t outlines = 0;
    for (auto const& line : scrolled.lines())
        outlines += line.starts_with("outline") ? 1 : 0;
    EXPECT_EQ(outlines, 1u);
    auto const pages = document.canvas.pages();
    size_t placed = 0;
    for (auto const& page : pages)
        placed += std::isfinite(page->page_rect.min_y) ? 1 : 0;
    EXPECT_EQ(placed, 3u + 5u);
    EXPECT_TRUE(std::isfinite(pages[1502]->page_rect.min_y));
    EXPECT_FALSE(std::isfinite(pages[1000]->page_rect.min_y));
    // The pages' area is the whole column however few are placed.
    Rect const area = pages_area(document);
    EXPECT_NEAR(area.min_y, origin.y, 0.01);
    EXPECT_NEAR(area.max_y, origin.y + pdf_page_rect(document, 1999).max_y, 0.01);

    // A cursor on a page far below: placed where the column shows it.
    std::optional<cursor::Cursor> far;
    document.canvas.for_each_item_of_page(1900, [&](cursor::CanvasItem const& item) {
        if (!far && !item.glyphs.empty())
            far = item.cursor;
    });
    ASSERT_TRUE(far);
    EXPECT_FALSE(std::isfinite(document.canvas.pages()[1900]->page_rect.min_y));
    place_pdf_page_of(document, *far);
    Rect const sheet = translated(pdf_page_rect(document, 1900), origin);
    auto caret = document.canvas.caret_rect(*far);
    ASSERT_TRUE(caret);
    EXPECT_TRUE(sheet.min_x <= caret->min_x && caret->max_x <= sheet.max_x && sheet.min_y <= caret->min_y && caret->max_y <= sheet.max_y)
        << caret->min_y << " not on the page from " << sheet.min_y << " to " << sheet.max_y;
}

TEST(PdfCanvas, DebugOutlinesShowLinesGlyphsAndBlocks)
{
    LoadedPdf pdf(four_pages);
    ASSERT_FALSE(pdf.handle.is_null());
    auto guard = pdf.handle.write();
    auto& document = *guard;
    Tessellator tessellator;
    tessellator.debug_outlines = true;
    TracePainter painter;
    // Only the first page shows.
    place_and_paint_pages(document, tessellator, painter, unscrolled_region_at({ 0, 0 }, Rect { 0, 0, 800, 300 }));
    std::map<std::string, size_t> counts;
    for (auto const& line : painter.lines()) {
        auto colour = line.substr(line.rfind(' ') + 1);
        ++counts[colour];
    }
    auto const& page = *document.canvas.pages()[0]->layout();
    size_t lines = 0;
    size_t glyphs = 0;
    size_t blocks = 0;
    for (auto const& block : page.body) {
        if (block.kind != rendering::LayoutBlockKind::Paragraph)
            continue;
        ++blocks;
        for (auto const& line : block.children) {
            ++lines;
            for (auto const& glyph : line.glyphs)
                glyphs += glyph.has_rect() ? 1 : 0;
        }
    }
    ASSERT_GT(lines, 3u);
    EXPECT_EQ(counts["173,216,230,255"], lines);
    EXPECT_EQ(counts["255,255,255,255"], glyphs);
    EXPECT_EQ(counts["0,100,0,255"], blocks);
    // The outline of the one page in view; the pages out of view are not looked at.
    EXPECT_EQ(counts["160,160,160,255"], 1u);
}

TEST(PdfCanvas, ALockedPdfShowsAnEmptyCanvasAndAsksForItsPassword)
{
    LoadedPdf pdf(sealed);
    ASSERT_FALSE(pdf.handle.is_null());
    {
        auto guard = pdf.handle.write();
        ASSERT_TRUE(guard->locked);
        TracePainter painter;
        auto placement = place(*guard, painter, { 0, 0 }, Rect { 0, 0, 800, 600 });
        EXPECT_TRUE(painter.lines().empty());
        EXPECT_EQ(placement.min_size, (Vec2 { 0, 0 }));
        EXPECT_FALSE(guard->canvas.has_pages());
        EXPECT_TRUE(guard->canvas.is_built());
        EXPECT_TRUE(guard->canvas.items().empty());
        auto overlay = locked_overlay(*guard);
        EXPECT_EQ(overlay.message_key, "painter.document_is_locked");
        EXPECT_TRUE(overlay.asks_password);
    }

    auto type_and_submit = [&](std::string_view typed) {
        auto guard = pdf.handle.write();
        auto buffer = password_field_buffer(*guard->locked);
        EXPECT_EQ(buffer.size(), password_field_size);
        std::memcpy(buffer.data(), typed.data(), typed.size());
        EXPECT_TRUE(submit_password(*guard->locked));
        EXPECT_EQ(guard->locked->password, std::string(typed));
        // While the attempt waits the field takes nothing.
        EXPECT_TRUE(password_field_buffer(*guard->locked).empty());
        EXPECT_TRUE(guard->locked->unlocking);
    };

    // A wrong password: nothing answers, the overlay stays with an empty field.
    type_and_submit("wrong");
    pdf.loader.send(request::Unlock { pdf.handle });
    EXPECT_TRUE(pdf.loader.run().empty());
    {
        auto guard = pdf.handle.write();
        ASSERT_TRUE(guard->locked);
        EXPECT_FALSE(guard->locked->password);
        EXPECT_FALSE(guard->locked->unlocking);
        EXPECT_EQ(locked_overlay(*guard).message_key, "painter.document_is_locked");
        auto buffer = password_field_buffer(*guard->locked);
        ASSERT_EQ(buffer.size(), password_field_size);
        EXPECT_EQ(buffer[0], '\0');
    }

    type_and_submit("openpassword");
    pdf.loader.send(request::Unlock { pdf.handle });
    auto answers = pdf.loader.run();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(std::get<response::Unlocked>(answers[0]).document, pdf.handle);
    auto guard = pdf.handle.write();
    EXPECT_FALSE(guard->locked);
    ASSERT_FALSE(guard->pdf_data.textured_pages.empty());
    FakePageImages images;
    TracePainter painter;
    place(*guard, painter, { 0, 0 }, Rect { 0, 0, 800, 600 }, &images);
    EXPECT_EQ(painter.lines().front().substr(0, 6), "image ");
    EXPECT_FALSE(guard->canvas.items().empty());
}

TEST(PdfCanvas, AnEmptyPasswordRequestsNothingAndOtherLockedFilesHaveNoField)
{
    auto record = OpenDocument::locked_package("/cases/sealed.docx", std::make_shared<std::string const>("bytes"));
    auto overlay = locked_overlay(record);
    EXPECT_EQ(overlay.message_key, "painter.document_is_locked_unlocking_unsupported");
    EXPECT_FALSE(overlay.asks_password);

    auto& locked = *record.locked;
    EXPECT_FALSE(submit_password(locked));
    auto buffer = password_field_buffer(locked);
    EXPECT_FALSE(submit_password(locked));
    EXPECT_FALSE(locked.unlocking);
    // Typing never moves the field's characters.
    EXPECT_EQ(password_field_buffer(locked).data(), buffer.data());
}

}

namespace quarvel::annotator {

namespace {

// Whether any byte of a toolkit buffer, over its whole capacity, is not zero.
template<typename T>
bool holds_anything(ImVector<T> const& vector)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(vector.Data);
    for (size_t i = 0; bytes && i < size_t(vector.Capacity) * sizeof(T); ++i) {
        if (bytes[i] != 0)
            return true;
    }
    return false;
}

}

TEST(LockedOverlay, TheFieldTypesIntoTheDocumentAndEnterLeavesNoCopyInTheToolkit)
{
    quarvel::test::HeadlessToolkit toolkit;
    ImGuiIO& io = ImGui::GetIO();
    constexpr int enter = 257;
    io.KeyMap[ImGuiKey_Enter] = enter;
    document::OpenedPdf sealed_pdf;
    sealed_pdf.path = "/cases/sealed.pdf";
    sealed_pdf.needs_password = true;
    auto record = OpenDocument::from_pdf(std::move(sealed_pdf));
    size_t submitted = 0;
    auto frame = [&] {
        toolkit.frame(ImVec2(-1, -1), false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("canvas");
            submitted += show_locked_overlay(record, true) ? 1 : 0;
            ImGui::End();
        });
    };
    // The field takes the keyboard by itself.
    frame();
    frame();
    frame();
    EXPECT_TRUE(io.WantTextInput);
    io.AddInputCharactersUTF8("openpassword");
    frame();
    ASSERT_TRUE(record.locked->password);
    EXPECT_STREQ(record.locked->password->c_str(), "openpassword");
    EXPECT_TRUE(holds_anything(GImGui->InputTextState.TextW));

    io.KeysDown[enter] = true;
    frame();
    io.KeysDown[enter] = false;
    frame();
    EXPECT_EQ(record.locked->password, "openpassword");
    EXPECT_EQ(submitted, 1u);
    EXPECT_TRUE(record.locked->unlocking);
    auto const& state = GImGui->InputTextState;
    EXPECT_FALSE(holds_anything(state.TextW));
    EXPECT_FALSE(holds_anything(state.TextA));
    EXPECT_FALSE(holds_anything(state.InitialTextA));
    // While the attempt runs the field takes nothing.
    io.AddInputCharactersUTF8("x");
    frame();
    frame();
    EXPECT_EQ(record.locked->password, "openpassword");

    // The attempt failed: the field is empty and takes new text.
    record.locked->forget_password();
    frame();
    frame();
    io.AddInputCharactersUTF8("again");
    frame();
    ASSERT_TRUE(record.locked->password);
    EXPECT_STREQ(record.locked->password->c_str(), "again");
}

}

namespace quarvel::annotator {

// The lock glyph at 300 points, a sixth of the region down, red for a PDF and blue otherwise.
TEST(LockedOverlay, TheLargeLockStartsASixthDown)
{
    quarvel::test::HeadlessToolkit toolkit;
    document::OpenedPdf sealed_pdf;
    sealed_pdf.path = "/cases/sealed.pdf";
    sealed_pdf.needs_password = true;
    struct Case {
        OpenDocument record;
        stdx::Color color;
    };
    Case cases[] = {
        { OpenDocument::from_pdf(std::move(sealed_pdf)), app::half_opacity(app::Palette::red) },
        { OpenDocument::locked_package("/cases/sealed.docx", std::make_shared<std::string const>("bytes")), app::half_opacity(app::Palette::accent) },
    };
    for (auto& c : cases) {
        EXPECT_EQ(lock_color(c.record), c.record.is_pdf ? app::Palette::red : app::Palette::accent);
        ImGuiWindow* overlay = nullptr;
        for (int i = 0; i < 3; ++i) {
            toolkit.frame(ImVec2(-1, -1), false, [&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(800, 660));
                ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
                (void)show_locked_overlay(c.record, false);
                for (ImGuiWindow* window : GImGui->Windows) {
                    if (window->ParentWindow && std::string_view(window->Name).find("locked_overlay") != std::string_view::npos)
                        overlay = window;
                }
                ImGui::End();
            });
        }
        ASSERT_TRUE(overlay);
        // The first shape of the overlay is the lock: its vertices in the glyph's colour.
        auto const& vertices = overlay->DrawList->VtxBuffer;
        ASSERT_FALSE(vertices.empty());
        uint32_t const wanted = platform::toolkit_color(c.color);
        float top = 1e9f;
        float bottom = -1e9f;
        for (auto const& vertex : vertices) {
            if (vertex.col != wanted)
                continue;
            top = std::min(top, vertex.pos.y);
            bottom = std::max(bottom, vertex.pos.y);
        }
        float const region_top = overlay->InnerRect.Min.y;
        float const sixth = overlay->InnerRect.GetHeight() / 6;
        // The glyph's box starts a sixth down; its ink a little below that.
        EXPECT_GE(top, region_top + sixth - 1) << region_top << " " << overlay->InnerRect.GetHeight() << " " << overlay->Name << " " << vertices.Size << " " << bottom;
        EXPECT_LT(top, region_top + sixth + 80);
        EXPECT_GT(bottom - top, 150) << "the lock is not large";
    }
}

}
