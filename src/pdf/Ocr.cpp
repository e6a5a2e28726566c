/*
 * Keeps parsed PDF documents in a map by path and answers page requests from them. A document has
 * to be stored first; rendering and recognition then use it in place through find(), and after
 * take() they find nothing until it is stored again. Engine creation always fails here, so
 * recognition hands an empty glyph list to the text layout.
 */
#include "pdf/Ocr.h"

#include "pdf/PageTextLayout.h"

namespace quarvel::pdf {

namespace {

constexpr char const* unsupported = "OCR not supported on this platform";

}

stdx::ErrorOr<OcrEngine> OcrEngine::create()
{
    return stdx::Report(unsupported);
}

stdx::ErrorOr<std::vector<PageGlyph>> OcrEngine::recognize(PageImage const&)
{
    return stdx::Report(unsupported);
}

Ocr Ocr::create()
{
    Ocr ocr;
    auto engine = OcrEngine::create();
    // The error is dropped on purpose: m_engine stays empty, and recognize_page tests that before
    // using it.
    if (!engine.is_error())
        ocr.m_engine = engine.release_value();
    return ocr;
}

void Ocr::store(std::filesystem::path const& path, ParsedPdf document)
{
    m_documents.insert_or_assign(path, std::move(document));
}

std::optional<ParsedPdf> Ocr::take(std::filesystem::path const& path)
{
    auto found = m_documents.find(path);
    if (found == m_documents.end())
        return std::nullopt;
    // Moved out before the erase, which destroys the map's element and invalidates the iterator.
    ParsedPdf document = std::move(found->second);
    m_documents.erase(found);
    return document;
}

ParsedPdf* Ocr::find(std::filesystem::path const& path)
{
    auto found = m_documents.find(path);
    return found == m_documents.end() ? nullptr : &found->second;
}

ParsedPdf const* Ocr::find(std::filesystem::path const& path) const
{
    auto found = m_documents.find(path);
    return found == m_documents.end() ? nullptr : &found->second;
}

bool Ocr::evict(std::filesystem::path const& path)
{
    return m_documents.erase(path) > 0;
}

std::optional<stdx::ErrorOr<PageImage>> Ocr::render_page(std::filesystem::path const& path, uint64_t page)
{
    ParsedPdf* document = find(path);
    if (!document)
        return std::nullopt;
    // A page past the end fails there with "page N not found".
    return document->render(page);
}

std::optional<std::vector<rendering::LayoutBlock>> Ocr::recognize_page(std::filesystem::path const& path, uint64_t page)
{
    ParsedPdf* document = find(path);
    // The page is checked here because page_boxes(page) below runs even when nothing was rendered.
    if (!document || page >= document->page_count())
        return std::nullopt;
    std::vector<PageGlyph> glyphs;
    if (m_engine) {
        auto image = document->render(page);
        if (!image.is_error()) {
            auto recognised = m_engine->recognize(image.value());
            if (!recognised.is_error())
                glyphs = recognised.release_value();
        }
    }
    // Failures above still reach this call, so the caller gets a value, not nullopt.
    return pdf_page_text_layout(std::move(glyphs), document->page_boxes(page));
}

}
