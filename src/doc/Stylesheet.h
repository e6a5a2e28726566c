#pragma once

#include "doc/Formats.h"
#include "doc/Bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::doc {

// One slot of the stylesheet as the file gives it (plain formats, made into DOCX records
// when the model is assembled).
struct StyleSlot {
    std::string name;
    // Unique among the slots (see unique_style_ids).
    std::string style_id;
    uint16_t kind { 0 };
    uint16_t base { 0x0FFF };
    std::optional<ParaFormat> paragraph;
    std::optional<RunFormat> run;
};

struct StyleDefaults {
    RunFormat run;
    ParaFormat paragraph;
};

// The styles of the stylesheet (STSH) in slot order; empty when it is missing or short.
std::vector<StyleSlot> read_stylesheet(ByteSpan table, uint32_t fc, uint32_t lcb, size_t font_count);

// The formats of slot 0, the document defaults.
StyleDefaults style_defaults(std::span<StyleSlot const> slots);

// The style id of a name: its words, split at white space, each with its first character
// upper-cased, joined ("heading 1" gives "Heading1").
std::string style_id_from_name(std::string_view name);

// The first character upper-cased by its full mapping ("ß" gives "SS"), the rest as it is.
std::string capitalize_first(std::string_view text);

// Gives every slot whose id another slot before it took a numeric suffix ("Heading12"), so
// each reference names one style.
void unique_style_ids(std::vector<StyleSlot>&);

}
