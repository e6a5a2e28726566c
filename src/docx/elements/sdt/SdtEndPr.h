#pragma once

#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

struct RPr;

// The end properties of a content control (w:sdtEndPr): the run properties of its end mark,
// every child and attribute kept as read.
struct SdtEndPr final : KeptContainer<SdtEndPr> {
    RPr const* r_pr() const;
};

}
