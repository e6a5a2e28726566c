// Applies edits picked by the bytes to a small document (paragraphs, a table, a link, a
// bookmark, a tracked insertion, marks that count no character, a footnote and a header): each
// byte pair names an edit kind and a target. No edit may crash, and every document saved must
// open again.
#include "cursor/DecisionTape.h"
#include "cursor/EditOp.h"
#include "cursor/ElementText.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Docx.h"
#include "docx/core/Namespaces.h"
#include "docx/parts/NewDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace quarvel;
using namespace quarvel::cursor;

docx::Docx small_document()
{
    std::string const namespaces = std::string("xmlns:w=\"") + std::string(docx::namespaces::wordprocessingml) + "\" xmlns:r=\""
        + std::string(docx::namespaces::relationships) + "\"";
    std::string const body = "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>alpha</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
                             "<w:p><w:ins w:id=\"3\" w:author=\"a\"><w:r><w:t>beta</w:t></w:r></w:ins><w:r><w:tab/><w:t>gamma</w:t></w:r></w:p>"
                             "<w:tbl><w:tblPr><w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                             "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc>"
                             "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                             "<w:p><w:r><w:t>delta</w:t></w:r></w:p>"
                             // Marks the model counts no character for, inside a run, ending one
                             // and in runs of their own.
                             "<w:p><w:r><w:t>ep</w:t><w:noBreakHyphen/><w:t>si</w:t><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/></w:r>"
                             "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:12pt;height:12pt\"/></w:pict></w:r><w:r><w:noBreakHyphen/></w:r>"
                             "<w:r><w:t>lon</w:t></w:r></w:p>";
    docx::Docx document = docx::new_package();
    docx::ReadContext context;
    auto root = docx::read_part_element("<w:document " + namespaces + "><w:body>" + body + "</w:body></w:document>", context);
    if (!root || !root->is(docx::Kind::Document))
        abort();
    auto relationships = std::move(document.document.relationships);
    document.document = std::move(*root->as<docx::Document>());
    document.document.relationships = std::move(relationships);
    return document;
}

// A cursor in the document picked by a byte: one of the paragraphs (top level or in a cell),
// at an offset, before or after.
Cursor pick_cursor(docx::Docx const& document, uint8_t byte)
{
    Cursor cursor;
    size_t const count = document.document.body.children.size();
    uint32_t index = count ? static_cast<uint32_t>((byte & 7) % count) : 0;
    cursor.path.offsets[0] = index;
    if ((byte & 8) && count && document.document.body.children[index].is(docx::Kind::Tbl)) {
        uint32_t const cell[] = { 2, static_cast<uint32_t>((byte >> 4) & 1), 1 };
        cursor.path.descend(cell);
    }
    cursor.char_i = (byte >> 5) & 7;
    cursor.is_after_character = byte & 16;
    if (byte & 128)
        cursor.border = BorderSide::Right;
    return cursor;
}

EditOp::Payload pick_edit(uint8_t byte)
{
    switch (byte % 24) {
    case 0:
        return edit::InsertText { "x\ty\r\nz" };
    case 1:
        return edit::PasteHtml { "plain", "<p><b>a</b>b</p><p>c&nbsp;d</p>" };
    case 2:
        return edit::InsertStyledText { std::nullopt, "s" };
    case 3:
        return edit::SplitParagraph {};
    case 4:
        return edit::InsertPageBreak {};
    case 5:
        return edit::InsertSectionBreak {};
    case 6:
        return edit::InsertHyperlink { "link", "https://example.com/" };
    case 7:
        return edit::EditHyperlink { "edited", "https://example.org/" };
    case 8:
        return edit::RemoveHyperlink {};
    case 9:
        return edit::InsertTable { 2, 2 };
    case 10:
        return edit::DeleteTable {};
    case 11:
        return edit::DeleteTableRow {};
    case 12:
        return edit::InsertComment {};
    case 13:
        return edit::InsertFootnote {};
    case 14:
        return edit::EditHeader {};
    case 15:
        return edit::DeleteForward {};
    case 16:
        return edit::DeleteBackward {};
    case 17:
        return edit::InsertLineBreak {};
    case 18:
        return edit::InsertTab {};
    case 19:
        return edit::ToggleRunProperties { docx::parse_fixed_element("<w:rPr><w:b/></w:rPr>") };
    case 20:
        return edit::SetProperties { PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:jc w:val=\"center\"/></w:pPr>")) };
    case 21:
        return edit::InsertEndnote {};
    case 22:
        return edit::ResizeTableColumn { Cursor {}, -3000 };
    default:
        return edit::SetTableRowHeight { Cursor {}, 400 };
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    docx::Docx document = small_document();
    auto tape = DecisionTape::recording();
    for (size_t i = 0; i + 2 < size && i < 48; i += 3) {
        EditOp::Payload payload = pick_edit(data[i]);
        Cursor first = pick_cursor(document, data[i + 1]);
        Cursor second = pick_cursor(document, data[i + 2]);
        if (auto* resize = std::get_if<edit::ResizeTableColumn>(&payload))
            resize->pointer = first;
        if (auto* height = std::get_if<edit::SetTableRowHeight>(&payload))
            height->pointer = first;
        if (data[i] & 0x80)
            EditOp::apply_to_range(EditRequest(EditTarget::range(first, second), EditOp(std::move(payload))), document, first, second, Identity {}, tape);
        else
            EditOp::apply_at_caret(EditOp(std::move(payload)), document, first, Identity {}, tape);
    }
    auto saved = document.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    if (saved.is_error())
        abort();
    auto reopened = docx::Docx::open(saved.release_value());
    if (reopened.is_error() || !reopened.value().diagnostics.empty())
        abort();
    return 0;
}
