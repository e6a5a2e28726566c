#include "rendering/fonts/NameTable.h"

#include "rendering/fonts/MacRoman.h"
#include "stdx/ByteReader.h"
#include "stdx/Utf8.h"

namespace quarvel::rendering {

namespace {

constexpr uint16_t family_name_id = 1;
constexpr uint16_t full_name_id = 4;

struct NameRecord {
    uint16_t platform;
    uint16_t encoding;
    uint16_t language;
    uint16_t name_id;
    std::string_view bytes;
};

// Calls `visit` with each record in table order, stopping at the first that cannot be read
// (platform above 4, string outside the storage).
template<typename Visit>
void for_each_record(std::string_view table, Visit const& visit)
{
    stdx::ByteReader reader(table);
    if (!reader.has(0, 6))
        return;
    uint16_t count = reader.u16be_at(2);
    size_t storage = reader.u16be_at(4);
    for (size_t i = 0; i < count; ++i) {
        size_t record = 6 + i * 12;
        if (!reader.has(record, 12))
            break;
        uint16_t platform = reader.u16be_at(record);
        uint16_t encoding = reader.u16be_at(record + 2);
        uint16_t language = reader.u16be_at(record + 4);
        uint16_t name_id = reader.u16be_at(record + 6);
        size_t length = reader.u16be_at(record + 8);
        size_t offset = storage + reader.u16be_at(record + 10);
        if (platform > 4 || !reader.has(offset, length))
            break;
        visit(NameRecord { platform, encoding, language, name_id, reader.bytes_at(offset, length) });
    }
}

bool starts_with(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

}

std::optional<std::string> decode_utf16(std::string_view bytes, ByteOrder order)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    stdx::ByteReader reader(bytes);
    auto unit_at = [&](size_t i) -> uint32_t { return order == ByteOrder::BigEndian ? reader.u16be_at(i) : reader.u16le_at(i); };
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t unit = unit_at(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 >= bytes.size())
                return std::nullopt;
            uint32_t low = unit_at(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        stdx::append_utf8(text, static_cast<char32_t>(unit));
    }
    return text;
}

std::optional<std::string> NameTable::decode(uint16_t platform, uint16_t encoding, std::string_view bytes)
{
    if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1)))
        return decode_utf16(bytes, ByteOrder::BigEndian);
    if (platform != 1)
        return std::nullopt;
    if (starts_with(bytes, "\xEF\xBB\xBF")) {
        std::string_view text = bytes.substr(3);
        if (!stdx::is_valid_utf8(text))
            return std::nullopt;
        return std::string(text);
    }
    if (bytes.size() >= 2 && starts_with(bytes, "\xFF\xFE"))
        return decode_utf16(bytes.substr(2), ByteOrder::LittleEndian);
    if (bytes.size() >= 2 && starts_with(bytes, "\xFE\xFF"))
        return decode_utf16(bytes.substr(2), ByteOrder::BigEndian);
    return decode_mac_roman(bytes);
}

std::vector<std::string> NameTable::full_names(std::string_view table)
{
    std::vector<std::string> names;
    for_each_record(table, [&](NameRecord const& record) {
        if (record.name_id != full_name_id)
            return;
        auto name = decode(record.platform, record.encoding, record.bytes);
        if (name && !name->empty())
            names.push_back(std::move(*name));
    });
    return names;
}

std::optional<std::string> NameTable::family_name(std::string_view table)
{
    constexpr uint16_t windows_us_english = 0x0409;
    // 0: Windows US English, 1: Macintosh English, 2: any other.
    std::optional<std::string> best;
    int best_rank = 3;
    for_each_record(table, [&](NameRecord const& record) {
        if (record.name_id != family_name_id)
            return;
        int const rank = record.platform == 3 && record.language == windows_us_english ? 0 : record.platform == 1 && record.language == 0 ? 1 : 2;
        if (rank >= best_rank)
            return;
        auto name = decode(record.platform, record.encoding, record.bytes);
        if (!name || name->empty())
            return;
        best = std::move(name);
        best_rank = rank;
    });
    return best;
}

}
