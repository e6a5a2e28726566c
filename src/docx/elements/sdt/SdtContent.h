#pragma once

#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

// What a content control wraps (w:sdtContent): paragraphs, runs, tables, nested content
// controls and whatever else stands there, every child and attribute kept in order.
struct SdtContent final : KeptContainer<SdtContent> { };

}
