#pragma once

#include "docx/core/ElementList.h"
#include "docx/elements/run/RPr.h"
#include "docx/parts/Docx.h"

#include <span>
#include <string>
#include <vector>

namespace quarvel::test {

// How a redline shows a run or a paragraph mark: by its marks (blue, bold, double underline;
// red, bold, struck).
enum class RedlineMark : uint8_t {
    None,
    Inserted,
    Deleted,
};
RedlineMark redline_mark(docx::RPr const*);

// One paragraph of a story, character by character: the text the comparison reads, each
// character's mark and run properties, the paragraph's properties (without its mark's run
// properties and section break) and its mark's mark.
struct ReadParagraph {
    std::string text;
    std::vector<RedlineMark> marks;
    std::vector<docx::RPr const*> properties;
    std::string paragraph_properties;
    RedlineMark mark { RedlineMark::None };
};
std::vector<ReadParagraph> read_story(docx::ElementList const& story);

// A redline's story with every change taken (the deleted characters out, a paragraph whose mark
// is deleted joined to the next) or every change refused (likewise for inserted ones). A
// paragraph keeps the properties of the mark that ends it.
std::vector<ReadParagraph> accept_all(std::vector<ReadParagraph> const&);
std::vector<ReadParagraph> reject_all(std::vector<ReadParagraph> const&);

// Run properties written out, the marks' kinds of one side left out: for deleted text the
// colour, bold and strike; for inserted text the colour, bold (both forms) and underline.
std::string properties_without_marks(docx::RPr const*, RedlineMark);

// The redline of a pair checked story by story (every compared story taken and refused, with
// the run and paragraph properties that must stay) and saved clean; the problems found.
std::vector<std::string> redline_problems(docx::Docx const& original, docx::Docx const& modified);

// The paragraphs' texts, "|" between them.
std::string texts_of(std::vector<ReadParagraph> const&);

}
