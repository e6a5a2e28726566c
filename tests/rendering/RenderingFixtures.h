#pragma once

#include <filesystem>
#include <vector>

#include "docx/parts/Docx.h"
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/text/TextLayout.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <memory>
#include <string>
#include <vector>

namespace quarvel::rendering::test {

// A library with the start-up fonts and the named built-in fonts "mono" (Liberation Mono),
// "serif" (Liberation Serif) and "sans" (Liberation Sans).
FontLibrary test_library();

// Font bytes of a built-in file.
FontBytes builtin_bytes(BuiltinFontFile file);

// A font set of the test library.
std::unique_ptr<FontSet> test_font_set(float pixels_per_point = 1.0f);

RunFormat format(std::string const& family, float size);

// A job with one section over the whole text.
std::shared_ptr<TextLayoutJob> single_section_job(std::string text, RunFormat const& format, float wrap_width);

// The text of each row's glyphs, "\n" shown as "⏎".
std::vector<std::string> row_texts(LaidOutText const& laid_out);

// Compares a dump with tests/rendering/golden/<name>.txt, so that a change to layout shows its
// effect; QUARVEL_UPDATE_GOLDEN=1 writes the file anew instead.
void expect_golden(std::string const& name, std::string const& dump);

// Rows with their character ranges and rectangles and every glyph's x and advance.
std::string dump_layout(LaidOutText const& laid_out);

// The first word of a page's body, as a PDF's text shows it between the page's margins:
// headers, footers, notes and comments left out; "-" for a page without body text. Word's
// markers stand in the text, after any list label: `labels` false leaves the labels out.
std::string first_body_word(PaginatedPage const& page, bool labels = true);

// The documents the corpus pagination compares with LibreOffice (tests/rendering/data/
// reference-pages.tsv, or QUARVEL_REFERENCE_PAGES), then the legal agreements.
std::vector<std::filesystem::path> reference_and_legal_documents();

// A canvas that takes no pages.
class NullCanvas final : public CanvasSink {
public:
    bool has_pages() const override { return false; }
    void clear_pages() override { }
    void set_pages(std::vector<SharedPage>, MonotonicTime) override { }
    void rebuild_items() override { }
};

// A document laid out whole as the corpus pagination lays it out: the built-in fonts, one pixel
// a point. Nothing laid out when the file does not open.
struct LaidOutDocument {
    docx::Docx document;
    LayoutContext context;
    DocumentLayout layout;
    NullCanvas canvas;

    explicit LaidOutDocument(std::filesystem::path const&);
    // The shaped stage; none when nothing was laid out.
    Shaped* shaped() { return layout.package.shaped(); }
    // The font set slot it was shaped with.
    std::shared_ptr<FontSetSlot> slot() const;
};

}
