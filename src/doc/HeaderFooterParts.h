#pragma once

#include "doc/DocModel.h"

#include "docx/parts/Docx.h"

namespace quarvel::doc {

// Makes a header or footer part of every story of the model's header and footer sets, under a
// new relationship id of the document part (its file named after the next free number, its
// content type given when the package is written), and refers to it from the section it belongs
// to: set i from the i-th paragraph that ends a section, the last set from the body's own
// section. A set beyond those has its parts but no reference. The stories move out of the model.
void convert_headers_footers(DocModel&, docx::Docx&);

}
