/*
 * Takes a PDF from raw bytes to pages ready to show. pdf_open_pages parses, lays out as many pages
 * as the budget allows through pdf_lay_out_pages and pdf_page_pass, fills the rest with
 * placeholders, and then gives the parsed document to the Ocr store. pdf_open_with_password adds
 * the canvas, and pdf_open turns the three outcomes into a document or an error. Layouts and image
 * slots are pushed in step, so one page index serves both. The bytes of a locked file are handed
 * back at each level, so a later unlock can use them.
 */
#include "pdf/PdfOpen.h"

#include "pdf/PageTextLayout.h"

namespace quarvel::pdf {

using rendering::LayoutBlock;
using rendering::PageLayout;
using rendering::Rect;

namespace {

PageLayout empty_page_layout()
{
    PageLayout layout;
    layout.header_rect = Rect::empty();
    layout.footer_rect = Rect::empty();
    layout.page_rect = Rect::empty();
    return layout;
}

}

PagePass pdf_page_pass(ParsedPdf& document, uint64_t index)
{
    PagePass pass;
    pass.layout = empty_page_layout();
    PageText text = document.collect_text(index);
    pass.size = display_size(text.boxes);
    // Built before the glyphs are moved away below, since the note needs their count; index 0 is
    // reported as page 1.
    if (text.capped) {
        pass.note = "page " + std::to_string(index + 1) + " paints more than " + std::to_string(text.glyphs.size())
            + " characters; its text holds the first " + std::to_string(text.glyphs.size());
    }
    if (!text.glyphs.empty()) {
        pass.layout.body = pdf_page_text_layout(std::move(text.glyphs), text.boxes);
        // Follows the glyphs collected, not the blocks made: a page holding only spaces counts as
        // having text although its layout has no block.
        pass.has_text = true;
        return pass;
    }
    // A page that was read but gave no glyphs ends with one block, which tells it apart from a
    // page still waiting for its pass, whose body has none.
    LayoutBlock empty;
    empty.kind = rendering::LayoutBlockKind::Paragraph;
    empty.rect = Rect::empty();
    pass.layout.body.push_back(std::move(empty));
    return pass;
}

std::vector<PagePass> pdf_lay_out_pages(ParsedPdf& document, uint64_t first, TextBudget budget)
{
    auto const start = std::chrono::steady_clock::now();
    std::vector<PagePass> passes;
    for (uint64_t page = first; page < document.page_count() && passes.size() < budget.pages; ++page) {
        // The clock counts only from the second page on, and a page once begun is finished: with a
        // time of zero and five pages allowed, one page comes back.
        if (!passes.empty() && std::chrono::steady_clock::now() - start >= budget.time)
            break;
        passes.push_back(pdf_page_pass(document, page));
    }
    return passes;
}

PdfPagesOutcome pdf_open_pages(Ocr& ocr, std::string path, std::string bytes, std::optional<std::string_view> password, TextBudget budget)
{
    auto parsed = ParsedPdf::parse(std::move(bytes), password.value_or(std::string_view {}));
    if (auto* failure = std::get_if<ParseFailure>(&parsed)) {
        if (failure->kind == ParseFailure::Kind::NeedsPassword)
            return PdfLocked { std::move(failure->bytes) };
        return PdfFailed { std::move(failure->reason) };
    }
    ParsedPdf document = std::move(std::get<ParsedPdf>(parsed));

    PdfPages pages;
    pages.laid_out_at = rendering::monotonic_now();
    // The count is the pages the tree walk found, within the page limit.
    pages.layouts.reserve(document.page_count());
    pages.data.textured_pages.reserve(document.page_count());
    pages.data.visible_pages.reserve(10);
    for (auto& pass : pdf_lay_out_pages(document, 0, budget)) {
        // The pass starts at page 0, so the number of layouts pushed so far is this page's index;
        // it has to be read before the push below.
        uint64_t const i = pages.layouts.size();
        if (!pass.has_text)
            pages.data.pages_without_text.push_back(i);
        if (pass.note)
            pages.notes.push_back(std::move(*pass.note));
        pages.layouts.push_back(std::move(pass.layout));
        pages.data.textured_pages.push_back({ std::nullopt, Rect { 0, 0, pass.size.x, pass.size.y }, TexturedPageState::Pending });
    }
    // Taken before the placeholders are added, as afterwards the size would count every page.
    pages.laid_out = pages.layouts.size();
    // These pages get their size from the page tree without running their content. They are not
    // entered in pages_without_text, because nothing is known of their text yet.
    for (uint64_t i = pages.laid_out; i < document.page_count(); ++i) {
        rendering::Vec2 const size = document.page_size(i);
        pages.layouts.push_back(empty_page_layout());
        pages.data.textured_pages.push_back({ std::nullopt, Rect { 0, 0, size.x, size.y }, TexturedPageState::Pending });
    }
    // Comes last because the document is moved away here, and the loops above still ask it for
    // counts and sizes.
    ocr.store(path, std::move(document));
    return PdfPagesOpened { std::move(pages) };
}

cursor::Canvas build_pdf_canvas(std::vector<PageLayout> layouts, rendering::MonotonicTime laid_out_at)
{
    std::vector<rendering::SharedPage> shared;
    shared.reserve(layouts.size());
    for (auto& layout : layouts)
        shared.push_back(std::make_shared<rendering::RenderedPage const>(std::move(layout), rendering::RenderedPage::Packed {}));
    cursor::Canvas canvas;
    canvas.set_pages(std::move(shared), laid_out_at);
    canvas.rebuild_items();
    return canvas;
}

PdfOpenOutcome pdf_open_with_password(Ocr& ocr, std::string path, std::string bytes, std::optional<std::string_view> password)
{
    // The default budget has no limit, so every page is laid out before this returns. The path is
    // copied because the document takes it below.
    PdfPagesOutcome outcome = pdf_open_pages(ocr, path, std::move(bytes), password);
    if (auto* locked = std::get_if<PdfLocked>(&outcome))
        return std::move(*locked);
    if (auto* failed = std::get_if<PdfFailed>(&outcome))
        return std::move(*failed);
    PdfPages& pages = std::get<PdfPagesOpened>(outcome).pages;
    PdfDocument document;
    document.path = std::move(path);
    document.canvas = build_pdf_canvas(std::move(pages.layouts), pages.laid_out_at);
    document.pdf_data = std::move(pages.data);
    return PdfOpened { std::move(document) };
}

stdx::ErrorOr<PdfDocument> pdf_open(Ocr& ocr, std::string path, std::string bytes)
{
    PdfOpenOutcome outcome = pdf_open_with_password(ocr, path, std::move(bytes), std::nullopt);
    if (auto* opened = std::get_if<PdfOpened>(&outcome))
        return std::move(opened->document);
    if (auto* locked = std::get_if<PdfLocked>(&outcome)) {
        // A locked file is a successful result, not an error: the caller gets a document without
        // canvas or pdf_data, only the path and the bytes.
        PdfDocument document;
        document.path = std::move(path);
        document.locked_bytes = std::move(locked->bytes);
        document.locked = true;
        return document;
    }
    auto const& failed = std::get<PdfFailed>(outcome);
    return stdx::Report(failed.reason.empty() ? std::string("failed to initialize") : failed.reason);
}

}
