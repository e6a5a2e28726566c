#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

// The full font names (name id 4) and the family name (name id 1) of a 'name' table.
class NameTable {
public:
    // Decodes the name id 4 records in table order, stopping at the first record that cannot
    // be read (platform above 4, string outside the storage). Undecodable and empty names are
    // left out; duplicates are kept.
    static std::vector<std::string> full_names(std::string_view table);

    // The family name (name id 1: the family of up to four faces, regular, bold, italic and
    // bold italic, that word processors list), as the font spells it: the Windows record in
    // US English, else the Macintosh one in English, else the first that decodes. Nothing
    // when no record decodes to a name.
    static std::optional<std::string> family_name(std::string_view table);

    // The text of one record's bytes; nothing for an encoding that is not read or bytes that
    // do not decode.
    static std::optional<std::string> decode(uint16_t platform, uint16_t encoding, std::string_view bytes);
};

// UTF-8 text of UTF-16 bytes; nothing for an odd length or an unpaired surrogate.
enum class ByteOrder : uint8_t {
    BigEndian,
    LittleEndian,
};
std::optional<std::string> decode_utf16(std::string_view bytes, ByteOrder order);

}
