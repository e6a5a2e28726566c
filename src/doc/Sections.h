#pragma once

#include "doc/DocModel.h"
#include "doc/Fib.h"

#include <vector>

namespace quarvel::doc {

// The sections of the section table (PlcfSed), each with the page setup its property
// modifiers (SEPX in the WordDocument stream) give; one default section whose end is unknown
// when the table is missing or holds no section.
std::vector<DocSection> read_sections(ByteSpan table, FcLcb plcf_sed, ByteSpan word_document);

}
