#include "document/PdfText.h"

namespace quarvel::document {

bool add_pdf_page_text(OpenDocument& document, response::PdfPageText& text, rendering::MonotonicTime now)
{
    auto& data = document.pdf_data;
    if (!document.is_pdf || document.locked || text.serial != data.text_serial || text.first != data.pages_with_text)
        return false;
    auto const current = document.canvas.pages();
    if (text.first + text.pages.size() > current.size())
        return false;
    std::vector<rendering::SharedPage> pages(current.begin(), current.end());
    for (size_t i = 0; i < text.pages.size(); ++i)
        pages[text.first + i] = std::make_shared<rendering::RenderedPage const>(std::move(text.pages[i]));
    document.canvas.set_pages(std::move(pages), now);
    data.pages_with_text += text.pages.size();
    data.pending_ocr.insert(data.pending_ocr.end(), text.pages_without_text.begin(), text.pages_without_text.end());
    document.needs_redraw = true;
    return true;
}

}
