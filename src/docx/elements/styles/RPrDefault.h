#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// w:rPrDefault: the document's default run properties, at most one w:rPr, kept as read.
struct RPrDefault final : TypedContainer<RPrDefault> {
    RPr const* r_pr() const { return last<RPr>(); }
    RPr* r_pr() { return last<RPr>(); }
};

}
