#pragma once

#include "docx/elements/styles/ValLeaf.h"

namespace quarvel::docx {

// w:type, the kind of break that starts a section, and w:pos, where notes are placed.
QUARVEL_VAL_LEAF(Type, ST_SectionMark)
QUARVEL_VAL_LEAF(Pos, ST_FtnPos)

}
