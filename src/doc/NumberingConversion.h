#pragma once

#include "doc/DocModel.h"

#include "docx/core/Records.h"

namespace quarvel::doc {

// The numbering part from the model's lists and list overrides: instance n (w:numId) for
// override n (from 1), naming the abstract definition of the list whose id the override gives.
// The lists' levels are moved out of the model; `body` tells which instances number a
// paragraph at level 0.
void convert_numbering(DocModel&, std::vector<docx::Element> const& body, docx::Numbering&);

}
