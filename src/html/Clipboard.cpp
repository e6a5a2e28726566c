/*
 * Moves copied and pasted content between the pasteboard and the document model. Copying wraps an
 * HTML fragment in a full document and writes it together with the plain text; pasting reads both
 * flavours and turns the better one into paragraphs.
 */
#include "html/Clipboard.h"

#include "html/HtmlReader.h"
#include "html/HtmlScan.h"

namespace quarvel::html {

std::string clipboard_html_document(std::string_view fragment)
{
    static constexpr std::string_view before = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>";
    static constexpr std::string_view after = "</body></html>";
    std::string document;
    document.reserve(before.size() + fragment.size() + after.size());
    document += before;
    document += fragment;
    document += after;
    return document;
}

stdx::ErrorOr<std::string> clipboard_read_html(platform::Pasteboard& pasteboard)
{
    // The pasteboard's error is kept as the cause inside the report.
    auto html = pasteboard.read(platform::PasteboardFlavour::Html);
    if (html.is_error())
        return stdx::Report("no HTML to paste", html.release_error());
    return html.release_value();
}

ClipboardText clipboard_read_text(platform::Pasteboard& pasteboard)
{
    // A failed read leaves its field at the default, so an error and a missing flavour look alike
    // to paste_paragraphs.
    ClipboardText read;
    if (auto text = pasteboard.read(platform::PasteboardFlavour::Text); !text.is_error())
        read.text = text.release_value();
    if (auto html = pasteboard.read(platform::PasteboardFlavour::Html); !html.is_error())
        read.html = html.release_value();
    return read;
}

stdx::ErrorOr<void> clipboard_write(platform::Pasteboard& pasteboard, std::string_view fragment, std::string_view text)
{
    // Both flavours go in one write, so they belong to the same copy.
    auto written = pasteboard.write(text, clipboard_html_document(fragment));
    if (written.is_error())
        return stdx::Report("the copy could not be put on the clipboard", written.release_error());
    return {};
}

bool clipboard_offers_html(platform::Pasteboard const& pasteboard)
{
    return pasteboard.offers(platform::PasteboardFlavour::Html);
}

bool clipboard_offers_text(platform::Pasteboard const& pasteboard)
{
    return pasteboard.offers(platform::PasteboardFlavour::Text);
}

std::vector<docx::Element> paste_paragraphs(ClipboardText const& clipboard)
{
    if (clipboard.html) {
        // A null result means the HTML was refused; an empty list means it was read but shows
        // nothing. With plain text present, either case falls through to that text. Without it, an
        // empty list is returned as it is, and refused HTML is reduced to its text.
        auto paragraphs = read_html_paragraphs(*clipboard.html);
        // HTML that shows nothing (a picture alone, say) pastes the text beside it, if any.
        if (paragraphs && (!paragraphs->empty() || clipboard.text.empty()))
            return std::move(*paragraphs);
        if (!paragraphs && clipboard.text.empty())
            return text_to_paragraphs(html_plain_text(*clipboard.html));
    }
    return text_to_paragraphs(clipboard.text);
}

}
