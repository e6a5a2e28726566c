#pragma once

#include "docx/elements/revisions/RevisionRecord.h"

namespace quarvel::docx {

// Inserted content, or an inserted paragraph mark inside a w:rPr (w:ins).
struct Ins final : RevisionRecord<Ins> { };

}
