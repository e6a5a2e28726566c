#pragma once

#include <cstdint>
#include <string>

// PDFs that lie about their size or amplify: small files that claim or draw far more than they
// hold, and large ones made here rather than kept.
namespace quarvel::test {

// One page of text under a page tree that states 2,000,000,000 pages (about 600 bytes).
std::string lying_count_pdf();
// A page tree of eight levels whose every node names the next one sixteen times: 16^8 pages
// drawn from one page object, in under 2 KB.
std::string page_tree_bomb_pdf();
// A page tree whose node is its own kid.
std::string page_tree_cycle_pdf();
// `pages` pages that draw one shared content stream: "Page text" in Helvetica; with
// `last_words`, the last page draws them instead.
std::string many_pages_pdf(uint64_t pages, std::string const& last_words = {});
// `pages` pages of "Page text", but for page `marked` (counted from 1) and the last page, red
// all over but for white rules across them, each gap between two 6 points wider than the one
// below it, with "Marker" and "End" on them.
std::string marked_pages_pdf(uint64_t pages, uint64_t marked);
// One page that draws `forms` times a form that draws 100 forms of 100 forms of 100 glyphs:
// a million glyphs a form, in about 2 KB.
std::string glyph_bomb_pdf(int forms);

}
