#pragma once

#include "docx/parts/Archive.h"

namespace quarvel::docx {

// The package entries a new document takes that the model does not write itself: the
// package relationships, neutral document properties and web settings. Built once.
stdx::ErrorOr<Archive> blank_template_archive();

}
