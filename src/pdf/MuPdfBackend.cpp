#include "pdf/MuPdfBackend.h"

#include "pdf/PdfOpen.h"
#include "stdx/Quoted.h"

namespace quarvel::pdf {

stdx::ErrorOr<document::PdfOpening> MuPdfBackend::open(std::string const& path, std::shared_ptr<std::string const> content, std::optional<std::string> const& password, std::chrono::steady_clock::duration text_time)
{
    if (!content)
        return stdx::Report("failed to initialize");
    std::optional<std::string_view> borrowed;
    if (password)
        borrowed = *password;
    PdfPagesOutcome outcome = pdf_open_pages(m_ocr, path, *content, borrowed, TextBudget { .time = text_time });
    document::PdfOpening opening;
    if (std::holds_alternative<PdfLocked>(outcome)) {
        // The bytes come back unchanged: the caller's shared copy serves.
        opening.needs_password = true;
        opening.content = std::move(content);
        return opening;
    }
    if (auto* failed = std::get_if<PdfFailed>(&outcome))
        return stdx::Report(failed->reason.empty() ? std::string("failed to initialize") : std::move(failed->reason));
    PdfPages& pages = std::get<PdfPagesOpened>(outcome).pages;
    opening.pages = std::move(pages.layouts);
    opening.pages_without_text = std::move(pages.data.pages_without_text);
    opening.notes = std::move(pages.notes);
    opening.data = document::PdfData::empty();
    opening.data.pages_with_text = pages.laid_out;
    opening.data.textured_pages.reserve(pages.data.textured_pages.size());
    for (auto const& slot : pages.data.textured_pages) {
        document::PageSlot page;
        page.width = slot.rect.max_x;
        page.height = slot.rect.max_y;
        opening.data.textured_pages.push_back(std::move(page));
    }
    return opening;
}

std::optional<document::PdfPageTexts> MuPdfBackend::lay_out_pages(std::string_view path, uint64_t first, std::chrono::steady_clock::duration time)
{
    ParsedPdf* document = m_ocr.find(std::string(path));
    if (!document || first >= document->page_count())
        return std::nullopt;
    document::PdfPageTexts texts;
    texts.first = first;
    for (auto& pass : pdf_lay_out_pages(*document, first, TextBudget { .time = time })) {
        if (!pass.has_text)
            texts.pages_without_text.push_back(first + texts.pages.size());
        if (pass.note)
            texts.notes.push_back(std::move(*pass.note));
        texts.pages.push_back(std::move(pass.layout));
    }
    return texts;
}

std::optional<uint64_t> MuPdfBackend::page_count(std::string_view path) const
{
    ParsedPdf const* document = m_ocr.find(std::string(path));
    if (!document)
        return std::nullopt;
    return document->page_count();
}

stdx::ErrorOr<document::PdfRaster> MuPdfBackend::render_page(std::string_view path, uint64_t page)
{
    auto image = m_ocr.render_page(std::string(path), page);
    if (!image)
        return stdx::Report("no PDF is open at " + stdx::quoted(path));
    PageImage rendered = TRY(std::move(*image));
    return document::PdfRaster { rendered.width, rendered.height, std::move(rendered.pixels) };
}

std::vector<rendering::LayoutBlock> MuPdfBackend::page_text_layout(std::string_view path, uint64_t page)
{
    return m_ocr.recognize_page(std::string(path), page).value_or(std::vector<rendering::LayoutBlock> {});
}

}
