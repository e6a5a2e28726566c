#include "rendering/fonts/SfntBuilder.h"

namespace quarvel::rendering::test {

namespace {

void put16(std::string& out, uint32_t value)
{
    out.push_back(char((value >> 8) & 0xff));
    out.push_back(char(value & 0xff));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value & 0xffff);
}

void set32(std::string& out, size_t at, uint32_t value)
{
    out[at] = char(value >> 24);
    out[at + 1] = char((value >> 16) & 0xff);
    out[at + 2] = char((value >> 8) & 0xff);
    out[at + 3] = char(value & 0xff);
}

// A table directory at `base` of the whole file, table offsets relative to the file start.
std::string font_at(size_t base, std::string const& name_bytes, uint16_t mac_style = 0)
{
    std::string head(54, '\0');
    head[44] = char(mac_style >> 8);
    head[45] = char(mac_style & 0xff);
    struct Table {
        char const* tag;
        std::string bytes;
    };
    std::vector<Table> tables { { "head", head }, { "hhea", std::string(36, '\0') }, { "maxp", std::string(6, '\0') }, { "name", name_bytes } };
    std::string out;
    put32(out, 0x00010000);
    put16(out, uint16_t(tables.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    size_t offset = base + 12 + 16 * tables.size();
    std::string data;
    for (auto const& table : tables) {
        out.append(table.tag, 4);
        put32(out, 0);
        put32(out, uint32_t(offset + data.size()));
        put32(out, uint32_t(table.bytes.size()));
        data.append(table.bytes);
        while (data.size() % 4)
            data.push_back('\0');
    }
    return out + data;
}

}

std::string utf16_be(std::string const& ascii)
{
    std::string out;
    for (char c : ascii) {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

std::string utf16_le(std::string const& ascii)
{
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

std::string name_table(std::vector<NameRecord> const& records)
{
    std::string out;
    put16(out, 0);
    put16(out, uint16_t(records.size()));
    put16(out, uint16_t(6 + 12 * records.size()));
    std::string storage;
    for (auto const& record : records) {
        put16(out, record.platform);
        put16(out, record.encoding);
        put16(out, record.language);
        put16(out, record.name_id);
        put16(out, uint16_t(record.bytes.size()));
        put16(out, uint16_t(storage.size()));
        storage.append(record.bytes);
    }
    return out + storage;
}

std::string minimal_font(std::string const& name_table_bytes, uint16_t mac_style)
{
    return font_at(0, name_table_bytes, mac_style);
}

std::string collection(std::vector<std::string> const& name_tables)
{
    std::string out = "ttcf";
    put32(out, 0x00010000);
    put32(out, uint32_t(name_tables.size()));
    for (size_t i = 0; i < name_tables.size(); ++i)
        put32(out, 0);
    for (size_t i = 0; i < name_tables.size(); ++i) {
        set32(out, 12 + 4 * i, uint32_t(out.size()));
        out.append(font_at(out.size(), name_tables[i]));
    }
    return out;
}

}
