#pragma once

#include "docx/elements/table/CellMargins.h"

namespace quarvel::docx {

// One cell's margins (w:tcMar).
struct TcMar final : CellMargins { };

}
