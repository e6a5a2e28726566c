/*
 * Builds small PDFs in memory through MiniPdf and returns their bytes; no file is read or written.
 * Pages go in first and the page tree's root is set afterwards where its kids or count must be
 * false, since a reference needs the number its target was given. Content streams are plain
 * drawing operators, so text drawn here can be looked for in the text read back.
 */
#include "HostilePdfs.h"

#include "MiniPdf.h"

namespace quarvel::test {

namespace {

std::string repeated(std::string const& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string ref(int object)
{
    return std::to_string(object) + " 0 R";
}

}

std::string lying_count_pdf()
{
    MiniPdf pdf;
    int page = pdf.add_page(letter + helvetica, "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    pdf.set_root(ref(page), "2000000000");
    return pdf.bytes();
}

std::string page_tree_bomb_pdf()
{
    MiniPdf pdf;
    int page = pdf.add_page(letter + helvetica, "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    // Written leaf first: each level names the one below sixteen times and states its count.
    int below = page;
    // The count needs 64 bits: seven levels give 16^7 = 268,435,456, and the root states 16^8 =
    // 4,294,967,296, one more than 32 bits hold.
    uint64_t count = 1;
    for (int level = 0; level < 7; ++level) {
        count *= 16;
        below = pdf.add("<< /Type /Pages /Kids [" + repeated(ref(below) + " ", 16) + "] /Count " + std::to_string(count) + " >>");
    }
    pdf.set_root(repeated(ref(below) + " ", 16), std::to_string(count * 16));
    return pdf.bytes();
}

std::string page_tree_cycle_pdf()
{
    MiniPdf pdf;
    int page = pdf.add_page(letter + helvetica, "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    // Object 2 is the tree's own node, listed next to one real page, so a walk down the kids comes
    // back to where it began.
    pdf.set_root(ref(page) + " 2 0 R", "2");
    return pdf.bytes();
}

std::string many_pages_pdf(uint64_t pages, std::string const& last_words)
{
    MiniPdf pdf;
    int contents = pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Page text) Tj ET");
    for (uint64_t i = 0; i < pages; ++i) {
        if (i + 1 == pages && !last_words.empty())
            pdf.add_page(letter + helvetica, "BT /F1 12 Tf 72 700 Td (" + last_words + ") Tj ET");
        else
            pdf.add_page_drawing(letter + helvetica, contents);
    }
    return pdf.bytes();
}

std::string marked_pages_pdf(uint64_t pages, uint64_t marked)
{
    MiniPdf pdf;
    int contents = pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Page text) Tj ET");
    std::string rules = "1 g";
    // The rules lie at 12, 24, 42, 66, 96 and so on. As no two gaps are equal, the rules do not
    // repeat up the page.
    for (int y = 12, gap = 12; y < 792; y += gap, gap += 6)
        rules += " 0 " + std::to_string(y) + " 612 1 re f";
    auto red = [&](std::string const& word) { return "1 0 0 rg 0 0 612 792 re f " + rules + " 0 g BT /F1 24 Tf 72 700 Td (" + word + ") Tj ET"; };
    for (uint64_t page = 1; page <= pages; ++page) {
        // When `marked` is the last page it reads "Marker" and no page reads "End".
        if (page == marked || page == pages)
            pdf.add_page(letter + helvetica, red(page == marked ? "Marker" : "End"));
        else
            pdf.add_page_drawing(letter + helvetica, contents);
    }
    return pdf.bytes();
}

std::string glyph_bomb_pdf(int forms)
{
    MiniPdf pdf;
    std::string const form = "/Type /XObject /Subtype /Form /BBox [0 0 612 792] ";
    // Innermost form first, as the outer ones refer to it by number: 100 glyphs, then 100 × 100 =
    // 10,000, then 1,000,000 for each /M the page draws.
    int glyphs = pdf.add_stream(form + helvetica, "BT /F1 1 Tf 72 700 Td (" + std::string(100, 'a') + ") Tj ET");
    int hundred = pdf.add_stream(form + "/Resources << /XObject << /G " + ref(glyphs) + " >> >>", repeated("/G Do ", 100));
    int million = pdf.add_stream(form + "/Resources << /XObject << /H " + ref(hundred) + " >> >>", repeated("/H Do ", 100));
    pdf.add_page(letter + "/Resources << /XObject << /M " + ref(million) + " >> >>", repeated("/M Do ", forms));
    return pdf.bytes();
}

}
