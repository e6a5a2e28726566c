#pragma once

#include "docx/parts/Docx.h"
#include "rendering/PageField.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

// The PAGE and NUMPAGES fields of a document and the filling of their results. Layout writes
// nothing else into the model.
class PageFields {
public:
    // The page-number fields of the body, notes, headers and footers; the result text of every
    // PAGE field gets its page-field mark.
    static std::vector<PageField> collect(docx::Docx& document);
    // Sets the page-field marks of the PAGE fields in another copy of the document (the styled
    // copy), whose elements stand where the model's do. Whether any mark was not set before.
    static bool mark(std::vector<PageField> const& fields, docx::Docx& document);
    // The kind of a field instruction: its first word, in any case, is PAGE or NUMPAGES.
    static std::optional<PageFieldKind> kind_of(std::string_view instruction);
    // The text each field shows on these pages: the page count, or the page of the field's
    // block or note ("0" when not found); header and footer PAGE fields are drawn per page
    // and get nothing.
    static std::vector<std::optional<std::string>> results(std::vector<PageField> const& fields, PageList const& pages);
    // Writes each result at its field's path; a path that leads nowhere changes nothing.
    // Whether any text changed.
    static bool write(std::vector<PageField> const& fields, std::vector<std::optional<std::string>> const& results, docx::Docx& document);
    // The top-level element of its story that holds a field; nothing when the path leads
    // nowhere.
    static docx::Element const* holding_block(FieldPath const&, docx::Docx const& document);
    // The text at a field's path; nothing when the path leads nowhere.
    static std::optional<std::string> text_at(FieldPath const&, docx::Docx const& document);
    // Replaces the result text at a path: a w:t gets it, a w:fldSimple in the first w:t of
    // its runs; anything else is left alone. Whether the text changed.
    static bool set_text_at(FieldPath const&, docx::Docx& document, std::string const& text);
    // The pages pagination counts for NUMPAGES (the blank ones for a section's parity among
    // them).
    static uint64_t page_count(PageList const& pages) { return pages.size(); }
};

}
