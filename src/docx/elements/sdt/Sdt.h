#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/elements/sdt/SdtEndPr.h"
#include "docx/elements/sdt/SdtPr.h"

#include <optional>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A content control (w:sdt) around blocks or runs. Its children are those of its content, so
// walks over the tree go into the control; the properties and end properties are held apart.
// Of a repeated w:sdtPr, w:sdtEndPr or w:sdtContent the last is in effect. Written as
// w:sdtPr, w:sdtEndPr, w:sdtContent (always, empty when it holds nothing), each after the
// repeats it replaced, then any other child it had.
struct Sdt {
    // Runtime id, drawn before the blocks inside draw theirs; never written.
    BlockIdentity block_id;
    // The attributes of w:sdt, as written.
    KeptAttributes attributes;
    std::optional<SdtPr> sdt_pr;
    std::optional<SdtEndPr> sdt_end_pr;
    // The attributes of w:sdtContent, as written.
    KeptAttributes content_attributes;
    // The children of w:sdtContent.
    ElementList children;
    // The w:sdtPr, w:sdtEndPr and w:sdtContent that a later one of the same name replaced, in
    // order: kept, and written before the one in effect so that it stays in effect.
    ElementList replaced;
    // Children of w:sdt other than the three it models, in order.
    ElementList other_children;

    // An empty control with a fresh id.
    static Sdt make();
    // A copy under a fresh id; the blocks inside get fresh ids too.
    Sdt clone_with_new_id() const;

    static Sdt read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

private:
    void take_child(Element, bool& content_read);
    stdx::ErrorOr<void> write_replaced(TextSink&, Kind) const;
    stdx::ErrorOr<void> write_content(TextSink&) const;
};

}
