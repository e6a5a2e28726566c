#pragma once

#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

// The content of a text box (w:txbxContent): paragraphs, tables and other block content,
// every attribute and child kept in order. Its paragraphs are ordinary blocks with ids of
// their own; a copy gives them new ones.
struct TxbxContent final : TypedContainer<TxbxContent> {
    // Content built from blocks, with no attributes.
    static TxbxContent from_blocks(ElementList blocks)
    {
        TxbxContent content;
        content.children = std::move(blocks);
        return content;
    }
};

// A word-processing shape (wps:wsp): every child kept, repeated and unknown ones included; the
// non-visual properties, shape properties, style and extension list are found by kind (the
// last one when a file repeats it). A shape always has shape properties: one read without
// them gains empty ones at their place.
struct WpsWsp final : TypedContainer<WpsWsp> {
    WpsCNvPr const* c_nv_pr() const { return last<WpsCNvPr>(); }
    WpsCNvSpPr const* c_nv_sp_pr() const { return last<WpsCNvSpPr>(); }
    WpsCNvCnPr const* c_nv_cn_pr() const { return last<WpsCNvCnPr>(); }
    WpsSpPr const* sp_pr() const { return last<WpsSpPr>(); }
    WpsStyle const* style() const { return last<WpsStyle>(); }
    WpsExtLst const* ext_lst() const { return last<WpsExtLst>(); }
    WpsTxbx const* txbx() const { return last<WpsTxbx>(); }
    WpsBodyPr const* body_pr() const { return last<WpsBodyPr>(); }

    void read(StartTag const& tag, ElementReader& reader)
    {
        TypedContainer::read(tag, reader);
        ensure_sp_pr();
    }
    // Empty shape properties at their place when the shape has none.
    void ensure_sp_pr() { ensure<WpsSpPr>(); }
};

}
