#pragma once

#include "docx/elements/revisions/RevisionRecord.h"

namespace quarvel::docx {

// Deleted content, or a deleted paragraph mark inside a w:rPr (w:del).
struct Del final : RevisionRecord<Del> { };

}
