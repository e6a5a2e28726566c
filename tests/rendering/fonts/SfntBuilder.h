#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::rendering::test {

struct NameRecord {
    uint16_t platform;
    uint16_t encoding;
    uint16_t name_id;
    std::string bytes;
    uint16_t language { 0 };
};

// A 'name' table (format 0) holding the records in order.
std::string name_table(std::vector<NameRecord> const& records);

// "Name" in UTF-16 big-endian (ASCII names only).
std::string utf16_be(std::string const& ascii);
std::string utf16_le(std::string const& ascii);

// A font with the tables head, hhea, maxp and name (the name table given); the other tables are
// empty stand-ins but for the head table's style bits (bit 0 bold, bit 1 italic). Enough for
// name scanning, not for rendering.
std::string minimal_font(std::string const& name_table_bytes, uint16_t mac_style = 0);

// A collection ("ttcf") of minimal fonts, one per name table.
std::string collection(std::vector<std::string> const& name_tables);

}
