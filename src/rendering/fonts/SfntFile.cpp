#include "rendering/fonts/SfntFile.h"

#include <algorithm>

namespace quarvel::rendering {

using stdx::ByteReader;

namespace {

constexpr uint32_t collection_tag = SfntFile::tag("ttcf");

bool is_single_font_tag(uint32_t value)
{
    return value == 0x00010000 || value == SfntFile::tag("OTTO") || value == SfntFile::tag("true");
}

}

uint32_t SfntFile::face_count(ByteSource& source)
{
    auto bytes = source.read(0, 12);
    if (!bytes)
        return 1;
    ByteReader header(*bytes);
    if (header.u32be_at(0) != collection_tag)
        return 1;
    // A count larger than the offset list the file can hold is bounded by it.
    uint64_t room = (source.size() - 12) / 4;
    return static_cast<uint32_t>(std::min<uint64_t>(header.u32be_at(8), room));
}

std::optional<uint64_t> SfntFile::face_offset(ByteSource& source, uint32_t index)
{
    auto head = source.read(0, 4);
    if (!head)
        return std::nullopt;
    uint64_t offset = 0;
    if (ByteReader(*head).u32be_at(0) == collection_tag) {
        auto header = source.read(0, 12);
        if (!header || index >= ByteReader(*header).u32be_at(8))
            return std::nullopt;
        auto entry = source.read(12 + 4 * uint64_t(index), 4);
        if (!entry)
            return std::nullopt;
        offset = ByteReader(*entry).u32be_at(0);
    } else if (index != 0) {
        return std::nullopt;
    }
    auto version = source.read(offset, 4);
    if (!version || !is_single_font_tag(ByteReader(*version).u32be_at(0)))
        return std::nullopt;
    return offset;
}

std::optional<std::vector<SfntFile::Table>> SfntFile::tables(ByteSource& source, uint64_t offset)
{
    auto header = source.read(offset, 12);
    if (!header)
        return std::nullopt;
    uint16_t count = ByteReader(*header).u16be_at(4);
    auto bytes = source.read(offset + 12, uint64_t(count) * 16);
    if (!bytes)
        return std::nullopt;
    ByteReader records(*bytes);
    std::vector<Table> tables;
    tables.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Table table { records.u32be_at(i * 16), records.u32be_at(i * 16 + 8), records.u32be_at(i * 16 + 12) };
        if (stdx::lies_within(source.size(), table.offset, table.length))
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
