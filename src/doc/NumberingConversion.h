#pragma once

#include "doc/DocModel.h"

#include "docx/elements/numbering/Numbering.h"

namespace quarvel::doc {

// The numbering part from the model's lists and list overrides: an abstract definition for
// each list (w:abstractNumId its place among the lists), and instance n (w:numId) for override
// n (from 1) naming the definition of the list whose id the override gives. Lists that only
// look alike keep their own definitions, so each counts on its own as in the .doc. The lists'
// levels are moved out of the model.
void convert_numbering(DocModel&, docx::Numbering&);

}
