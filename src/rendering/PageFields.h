#pragma once

#include "docx/parts/Docx.h"
#include "rendering/PageField.h"
#include "rendering/typesetting/Paginated.h"

#include <vector>

namespace quarvel::rendering {

// The PAGE and NUMPAGES fields of a document and the filling of their results.
class PageFields {
public:
    // The page-number fields of the body, notes, headers and footers, marking the PAGE fields.
    static std::vector<PageField> collect(docx::Docx& document);
    // Writes the page numbers into the fields of the document and of the styled copy.
    static void fill(std::vector<PageField> const& fields, docx::Docx& document, Paginated& paginated);
};

}
