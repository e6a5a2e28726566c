#include "rendering/fonts/SfntFile.h"

#include <algorithm>

namespace quarvel::rendering {

uint16_t read_u16(std::string_view bytes, size_t offset)
{
    return static_cast<uint16_t>((uint8_t(bytes[offset]) << 8) | uint8_t(bytes[offset + 1]));
}

uint32_t read_u32(std::string_view bytes, size_t offset)
{
    return (uint32_t(read_u16(bytes, offset)) << 16) | read_u16(bytes, offset + 2);
}

namespace {

constexpr uint32_t collection_tag = SfntFile::tag("ttcf");

bool is_single_font_tag(uint32_t value)
{
    return value == 0x00010000 || value == SfntFile::tag("OTTO") || value == SfntFile::tag("true");
}

}

uint32_t SfntFile::face_count(ByteSource& source)
{
    auto header = source.read(0, 12);
    if (!header || read_u32(*header, 0) != collection_tag)
        return 1;
    // A count larger than the offset list the file can hold is bounded by it.
    uint64_t room = (source.size() - 12) / 4;
    return static_cast<uint32_t>(std::min<uint64_t>(read_u32(*header, 8), room));
}

std::optional<uint64_t> SfntFile::face_offset(ByteSource& source, uint32_t index)
{
    auto head = source.read(0, 4);
    if (!head)
        return std::nullopt;
    uint64_t offset = 0;
    if (read_u32(*head, 0) == collection_tag) {
        auto header = source.read(0, 12);
        if (!header || index >= read_u32(*header, 8))
            return std::nullopt;
        auto entry = source.read(12 + 4 * uint64_t(index), 4);
        if (!entry)
            return std::nullopt;
        offset = read_u32(*entry, 0);
    } else if (index != 0) {
        return std::nullopt;
    }
    auto version = source.read(offset, 4);
    if (!version || !is_single_font_tag(read_u32(*version, 0)))
        return std::nullopt;
    return offset;
}

std::optional<std::vector<SfntFile::Table>> SfntFile::tables(ByteSource& source, uint64_t offset)
{
    auto header = source.read(offset, 12);
    if (!header)
        return std::nullopt;
    uint16_t count = read_u16(*header, 4);
    auto records = source.read(offset + 12, uint64_t(count) * 16);
    if (!records)
        return std::nullopt;
    std::vector<Table> tables;
    tables.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Table table { read_u32(*records, i * 16), read_u32(*records, i * 16 + 8), read_u32(*records, i * 16 + 12) };
        if (table.offset <= source.size() && table.length <= source.size() - table.offset)
            tables.push_back(table);
    }
    return tables;
}

std::optional<SfntFile::Table> SfntFile::find(std::vector<Table> const& tables, uint32_t tag)
{
    for (auto const& table : tables) {
        if (table.tag == tag)
            return table;
    }
    return std::nullopt;
}

}
