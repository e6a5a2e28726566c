#pragma once

#include "docx/core/Element.h"
#include "platform/Pasteboard.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::html {

// What a paste request carries: the clipboard's plain text (empty when it holds none) and
// its HTML, each read on its own.
struct ClipboardText {
    std::string text;
    std::optional<std::string> html;
};

// The whole HTML document written around a copied fragment: a head that declares UTF-8, the
// fragment unchanged as the body.
std::string clipboard_html_document(std::string_view fragment);

// The clipboard's HTML exactly as it holds it (a document, as a rule), or why there is none.
stdx::ErrorOr<std::string> clipboard_read_html(platform::Pasteboard&);

// Both flavours, each read whether or not the other is there. Never fails.
ClipboardText clipboard_read_text(platform::Pasteboard&);

// Puts a copied fragment, as a document, on the clipboard with its plain text. The caller
// reports a failure; the clipboard may have lost what it held.
stdx::ErrorOr<void> clipboard_write(platform::Pasteboard&, std::string_view fragment, std::string_view text);

// Whether the clipboard offered HTML or text when it last changed: what the Edit menu shows
// each frame, without asking the clipboard.
bool clipboard_offers_html(platform::Pasteboard const&);
bool clipboard_offers_text(platform::Pasteboard const&);

// The paragraphs a paste inserts: those of the HTML when there is HTML, else those of the
// plain text. HTML that cannot be read safely, or that shows no text, pastes as the plain
// text; without plain text, unsafe HTML pastes as its own text.
std::vector<docx::Element> paste_paragraphs(ClipboardText const&);

}
