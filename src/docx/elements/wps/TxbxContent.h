#pragma once

#include "docx/core/ElementList.h"
#include "docx/core/OpaqueElement.h"

#include <vector>

namespace quarvel::docx {

// The content of a text box (w:txbxContent): paragraphs, tables and other block content,
// every attribute and child kept in order. Its paragraphs are ordinary blocks with ids of
// their own; a copy gives them new ones.
struct TxbxContent final : OpaqueElement {
    // Content built from blocks, with no attributes.
    static TxbxContent from_blocks(ElementList blocks);

    static TxbxContent read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
