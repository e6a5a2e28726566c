#pragma once

#include "doc/Bytes.h"

#include <string>
#include <vector>

namespace quarvel::doc {

// The font names of the font table (SttbfFfn) in file order: the index is the font number
// that the character properties carry. Empty when the table is missing or short.
std::vector<std::string> read_font_names(ByteSpan table, uint32_t fc, uint32_t lcb);

// The strings of a string table (STTB), 16-bit or 8-bit as its header says; empty when it is
// missing or short.
std::vector<std::string> read_string_table(ByteSpan table, uint32_t fc, uint32_t lcb);

struct DocumentSettings {
    bool facing_pages { false };
    bool endnotes_at_section_end { false };
};

// The two settings of the document properties (DOP) that the model keeps.
DocumentSettings read_document_settings(ByteSpan table, uint32_t fc, uint32_t lcb);

}
