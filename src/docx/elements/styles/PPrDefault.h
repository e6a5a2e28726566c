#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// w:pPrDefault: the document's default paragraph properties, at most one w:pPr.
struct PPrDefault final : TypedContainer<PPrDefault> {
    PPr const* p_pr() const { return last<PPr>(); }
    PPr* p_pr() { return last<PPr>(); }
};

}
