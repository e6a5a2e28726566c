#pragma once

#include "pdf/PageGeometry.h"
#include "pdf/PageGlyph.h"
#include "pdf/PageImage.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A parsed PDF file: the one place where the PDF library is used. Every call runs on the
// thread that parsed the document, with the document's own library context.
namespace quarvel::pdf {

// Bounds on what hostile files may take: the library context's memory, the glyphs one page
// records (the page keeps the first ones as its text) and the pages of one document (a page
// tree that holds more fails the document). Past the memory the open or the page fails cleanly.
struct PdfLimits {
    uint64_t memory_bytes { uint64_t(1) << 30 };
    size_t glyphs_per_page { 200'000 };
    uint64_t pages { 250'000 };
};

// The limits of the documents the calling thread parses (tests lower them): the memory limit
// holds for all of them together, the others for each.
PdfLimits thread_limits();
void set_thread_limits(PdfLimits);
// The bytes the calling thread's documents hold now.
uint64_t thread_memory_in_use();

// Why a file did not parse. The bytes come back unchanged.
struct ParseFailure {
    enum class Kind : uint8_t {
        // Encrypted, and the password given (the empty one when none is) does not open it.
        NeedsPassword,
        // Not a PDF, or damaged beyond the library's repair.
        Invalid,
        // A page tree past the limits: more pages than a document may have, or nested or
        // repeated past any real file. `reason` says which.
        TooLarge,
    };
    Kind kind;
    std::string bytes;
    std::string reason {};
};

// The glyphs painted on one page, in painting order, with the page's boxes. `complete` is
// false when the page broke off (a fault, or out of memory): the glyphs painted before stay.
// `capped` is set when the page paints more glyphs than a page may record: the first ones stay.
struct PageText {
    PageBoxes boxes;
    std::vector<PageGlyph> glyphs;
    bool complete { true };
    bool capped { false };
};

class ParsedPdf {
public:
    // Parses the bytes, which the document keeps. The password is only borrowed.
    static std::variant<ParsedPdf, ParseFailure> parse(std::string bytes, std::string_view password);

    ParsedPdf(ParsedPdf&&) noexcept;
    ParsedPdf& operator=(ParsedPdf&&) noexcept;
    ~ParsedPdf();

    uint64_t page_count() const;
    // The file's bytes.
    std::string_view bytes() const;

    // The page's boxes, read from its dictionary without loading the page; a page that
    // cannot be found has none (and displays as A4).
    PageBoxes page_boxes(uint64_t index) const;
    // The page's display size, as its boxes give it, read when the page tree was walked.
    rendering::Vec2 page_size(uint64_t index) const;
    // Runs the page's content and its visible annotations' appearances through the collecting
    // device. Glyph boxes are kept per font and glyph for the document's life.
    PageText collect_text(uint64_t index);
    // Renders the page at `render_geometry` of its display size: white, then the page clipped
    // to its visible box.
    stdx::ErrorOr<PageImage> render(uint64_t index);

private:
    struct Impl;
    explicit ParsedPdf(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

}
