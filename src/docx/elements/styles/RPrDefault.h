#pragma once

#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

// w:rPrDefault: the document's default run properties, at most one w:rPr, kept as read.
struct RPrDefault final : KeptContainer<RPrDefault> {
    RPr const* r_pr() const { return last<RPr>(); }
    RPr* r_pr() { return last<RPr>(); }
};

}
