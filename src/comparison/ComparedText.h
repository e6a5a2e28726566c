#pragma once

#include "docx/core/Element.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quarvel::comparison {

// The text by which a redline compares and cuts the paragraphs of one story: the text the
// editing model counts (cursor::element_text), but with what the page shows where the two
// part. A no-break hyphen, a carriage return and a positional tab count as the characters they
// show; a picture in alternate content or VML counts once, as a picture does, its text boxes
// being paragraphs of their own; a note reference counts as a mark ("|"), as its number shows
// its place and not its id, which word processors renumber; a page-number field (PAGE, NUMPAGES, SECTIONPAGES, PAGEREF)
// counts as its code ("{NUMPAGES}") at its end, its result nothing, since a result is only as
// fresh as the document's last layout.
class ComparedText {
public:
    // Finds the page-number fields of a story, whose lengths differ from the model's.
    void scan(std::span<docx::Element const> story);

    uint64_t length(docx::Element const&) const;
    uint64_t length(std::span<docx::Element const>) const;
    void append(std::string& out, docx::Element const&) const;
    void append(std::string& out, std::span<docx::Element const>) const;

    // Whether an element takes characters of its own rather than being a list of children that
    // do (a run, a hyperlink): a text, a mark, a reference, a picture, a field's code.
    bool is_unit(docx::Element const&) const;

private:
    std::string const* code_of(docx::Element const&) const;
    bool is_hidden(docx::Element const&) const;

    // Keyed by record, which stays where it is when its element is moved.
    std::unordered_map<void const*, std::string> m_codes;
    std::unordered_set<void const*> m_hidden;
};

// Zero-width marks that close something (a bookmark, a comment range, a proofing pair, a
// field): at a cut they stay with what comes before it; every other zero-width element goes
// with what follows.
bool is_closing_mark(docx::Element const&);

// Whether a list's element holds paragraphs of its own (a text box) somewhere inside.
bool holds_paragraphs(docx::Element const&);

}
