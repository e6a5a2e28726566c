// Opens any bytes as a PDF, with the page pass and the canvas, then renders the first pages.
// A password-protected file must come back locked with its bytes unchanged. Seed it with the
// corpus and the page trees of fuzz/seeds/pdf: fuzz_pdf_open ../shared/corpus/pdf/py-pdf
// fuzz/seeds/pdf
#include "pdf/PdfOpen.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::pdf;
    // A page tree may name one page many times over: fewer pages per document than the
    // program allows keep each input fast.
    static bool const limited = [] {
        PdfLimits limits = thread_limits();
        limits.pages = 10'000;
        set_thread_limits(limits);
        return true;
    }();
    (void)limited;
    static Ocr ocr = Ocr::create();
    std::string bytes(reinterpret_cast<char const*>(data), size);
    auto outcome = pdf_open_with_password(ocr, "fuzz.pdf", bytes, std::nullopt);
    if (auto* locked = std::get_if<PdfLocked>(&outcome)) {
        if (locked->bytes != bytes) {
            std::fprintf(stderr, "a locked file's bytes came back changed\n");
            std::abort();
        }
        return 0;
    }
    auto* opened = std::get_if<PdfOpened>(&outcome);
    if (!opened)
        return 0;
    auto const& pages = opened->document.pdf_data->textured_pages;
    for (uint64_t page = 0; page < pages.size() && page < 3; ++page) {
        auto image = ocr.render_page("fuzz.pdf", page);
        if (image && !image->is_error() && image->value().pixels.size() != size_t(image->value().width) * image->value().height * 4) {
            std::fprintf(stderr, "an image's size does not match its pixels\n");
            std::abort();
        }
    }
    ocr.evict("fuzz.pdf");
    return 0;
}
