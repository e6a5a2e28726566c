#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

struct RPr;

// The end properties of a content control (w:sdtEndPr): the run properties of its end mark,
// every child and attribute kept as read.
struct SdtEndPr final : TypedContainer<SdtEndPr> {
    RPr const* r_pr() const;
};

}
