#pragma once

#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

// The other names of a style (w:val, comma-separated), kept whole.
struct Aliases final : KeptContainer<Aliases> { };

}
