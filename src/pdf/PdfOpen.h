#pragma once

#include "cursor/Canvas.h"
#include "pdf/Ocr.h"
#include "pdf/PageImage.h"
#include "rendering/typesetting/PageLayout.h"
#include "stdx/ErrorOr.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Opening a PDF: parse (with a password when needed), register the parsed document, collect
// and lay out the text of every page, prepare a slot per page for its image, build the canvas.
namespace quarvel::pdf {

enum class TexturedPageState : uint8_t {
    Rendered = 0,
    FetchRequested = 1,
    PrefetchRequested = 2,
    Pending = 3,
};

// The image slot of one page.
struct TexturedPage {
    std::optional<PageImage> image;
    // (0, 0, width, height) of the page's display size in points.
    rendering::Rect rect;
    TexturedPageState state { TexturedPageState::Pending };
};

struct PdfData {
    std::vector<TexturedPage> textured_pages;
    // Pages from which no glyph was collected, ascending.
    std::vector<uint64_t> pages_without_text;
    // Pages the view showed in its last frame.
    std::vector<uint64_t> visible_pages;
};

struct PdfDocument {
    std::string path;
    // Of an opened document.
    std::optional<PdfData> pdf_data;
    // Of a locked one: the file's bytes for a later unlock.
    std::optional<std::string> locked_bytes;
    std::optional<cursor::Canvas> canvas;
    bool locked { false };
};

// The pages of an opened document before the canvas is built over them: a layout and a slot
// for every page, the text of the first `laid_out` of them (the others' bodies are empty, for
// pdf_lay_out_pages), and notes for the user (pages whose text was cut).
struct PdfPages {
    std::vector<rendering::PageLayout> layouts;
    PdfData data;
    rendering::MonotonicTime laid_out_at {};
    uint64_t laid_out { 0 };
    std::vector<std::string> notes;
};

// How much text work an open, or one turn of the later work, may do: at least one page, at most
// `pages`, none begun once `time` has passed.
struct TextBudget {
    uint64_t pages { UINT64_MAX };
    std::chrono::steady_clock::duration time { std::chrono::steady_clock::duration::max() };
};

struct PdfOpened {
    PdfDocument document;
};
struct PdfPagesOpened {
    PdfPages pages;
};
// Carries the input bytes unchanged.
struct PdfLocked {
    std::string bytes;
};
// Why the file does not open, when it is more than "failed to initialize".
struct PdfFailed {
    std::string reason {};
};

using PdfOpenOutcome = std::variant<PdfOpened, PdfLocked, PdfFailed>;
using PdfPagesOutcome = std::variant<PdfPagesOpened, PdfLocked, PdfFailed>;

// The open up to the page pass: parses, registers the document under the path (only when it
// parsed) and runs the page pass over the first pages the budget allows. The password is only
// borrowed; none means the empty one.
PdfPagesOutcome pdf_open_pages(Ocr&, std::string path, std::string bytes, std::optional<std::string_view> password, TextBudget = {});

// One page of the page pass: its layout (the text blocks, or one empty element block when
// no glyph was collected), whether it had text, and a note when its text was cut.
struct PagePass {
    rendering::PageLayout layout;
    // The page's display size in points.
    rendering::Vec2 size;
    bool has_text { false };
    std::optional<std::string> note;
};
PagePass pdf_page_pass(ParsedPdf&, uint64_t index);

// The page pass from page `first` on, as far as the budget goes; none past the last page.
std::vector<PagePass> pdf_lay_out_pages(ParsedPdf&, uint64_t first, TextBudget);

PdfOpenOutcome pdf_open_with_password(Ocr&, std::string path, std::string bytes, std::optional<std::string_view> password);
// Without a password: a locked document when one is needed, "failed to initialize" for a file
// that cannot be read.
stdx::ErrorOr<PdfDocument> pdf_open(Ocr&, std::string path, std::string bytes);

// The canvas over the pages.
cursor::Canvas build_pdf_canvas(std::vector<rendering::PageLayout> layouts, rendering::MonotonicTime laid_out_at);

}
