/*
 * Puts a batch of late page texts into an open PDF's canvas, or returns false and leaves the
 * document unchanged.
 */
#include "document/PdfText.h"

namespace quarvel::document {

bool add_pdf_page_text(OpenDocument& document, response::PdfPageText& text, rendering::MonotonicTime now)
{
    auto& data = document.pdf_data;
    // Batches must join up: with 8 pages done, only a batch starting at page 8 of the same open is
    // taken, and 4 pages in it make 12 the next start.
    if (!document.is_pdf || document.locked || text.serial != data.text_serial || text.first != data.pages_with_text)
        return false;
    if (text.first + text.pages.size() > document.canvas.pages().size())
        return false;
    // The batch's pages alone are replaced: a batch costs its pages, whatever the document's count.
    for (size_t i = 0; i < text.pages.size(); ++i)
        document.canvas.replace_page(text.first + i, std::make_shared<rendering::RenderedPage const>(std::move(text.pages[i]), rendering::RenderedPage::Packed {}), now);
    data.pages_with_text += text.pages.size();
    data.pending_ocr.insert(data.pending_ocr.end(), text.pages_without_text.begin(), text.pages_without_text.end());
    document.needs_redraw = true;
    return true;
}

}
