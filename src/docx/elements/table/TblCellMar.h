#pragma once

#include "docx/elements/table/CellMargins.h"

namespace quarvel::docx {

// A table's default cell margins (w:tblCellMar).
struct TblCellMar final : CellMargins { };

}
