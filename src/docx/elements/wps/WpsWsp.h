#pragma once

#include "docx/core/OrderedContainer.h"
#include "docx/elements/wps/WpsOpaques.h"

namespace quarvel::docx {

// A word-processing shape (wps:wsp). Every child stays in one list in the order read, so
// repeated and unknown children survive; the non-visual properties, shape properties, style
// and extension list are found by kind (the last one when a file repeats it). A shape always
// has shape properties: one read without them gains empty ones at their place.
struct WpsWsp final : OrderedKind<WpsWsp> {
    WpsCNvPr const* c_nv_pr() const { return last<WpsCNvPr>(); }
    WpsCNvSpPr const* c_nv_sp_pr() const { return last<WpsCNvSpPr>(); }
    WpsCNvCnPr const* c_nv_cn_pr() const { return last<WpsCNvCnPr>(); }
    WpsSpPr const* sp_pr() const { return last<WpsSpPr>(); }
    WpsStyle const* style() const { return last<WpsStyle>(); }
    WpsExtLst const* ext_lst() const { return last<WpsExtLst>(); }
    WpsTxbx const* txbx() const { return last<WpsTxbx>(); }
    WpsBodyPr const* body_pr() const { return last<WpsBodyPr>(); }

    void read(StartTag const&, ElementReader&);
    // Empty shape properties at their place when the shape has none.
    void ensure_sp_pr();
};

}
