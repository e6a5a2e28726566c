#pragma once

#include "rendering/Styled.h"

namespace quarvel::rendering {

// Builds the styled stage: a whole copy of the document (sharing its archive) in which the
// style pass materialises the properties of every run, paragraph and table of the footers,
// headers, body, comments, footnotes and endnotes.
class StylePass {
public:
    static Styled apply(docx::Docx const& document);
};

}
