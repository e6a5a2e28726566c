#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// w:docDefaults: the document's default run and paragraph properties.
struct DocDefaults final : TypedContainer<DocDefaults> {

    RPrDefault const* r_pr_default() const { return last<RPrDefault>(); }
    PPrDefault const* p_pr_default() const { return last<PPrDefault>(); }
    RPrDefault* r_pr_default() { return last<RPrDefault>(); }
    PPrDefault* p_pr_default() { return last<PPrDefault>(); }
    // The run properties of w:rPrDefault, or null.
    RPr const* run_properties() const;
    // The paragraph properties of w:pPrDefault, or null.
    PPr const* paragraph_properties() const;
};

}
