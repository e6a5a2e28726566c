#pragma once

#include "docx/elements/styles/ValLeaf.h"

#include <string>

namespace quarvel::docx {

// The one-value elements of numbering: the reference of a paragraph (w:ilvl, w:numId), the
// definition an instance stands for (w:abstractNumId), and the values of a level.
QUARVEL_VAL_LEAF(Ilvl, int64_t)
QUARVEL_VAL_LEAF(NumId, uint64_t)
QUARVEL_VAL_LEAF(AbstractNumId, uint64_t)
QUARVEL_VAL_LEAF(Start, int64_t)
QUARVEL_VAL_LEAF(StartOverride, int64_t)
QUARVEL_VAL_LEAF(LvlRestart, int64_t)
QUARVEL_VAL_LEAF(IsLgl, OnOff)
QUARVEL_VAL_LEAF(Suff, ST_LevelSuffix)
QUARVEL_VAL_LEAF(LvlPicBulletId, int64_t)
QUARVEL_VAL_LEAF(LvlJc, ST_Jc)
QUARVEL_VAL_LEAF(NumStyleLink, std::string)

}
