#include "docx/core/Kind.h"

#include <array>
#include <cstring>

namespace quarvel::docx {

namespace {

struct KindInfo {
    std::string_view xml_name;
    std::string_view record_name;
    KindShape shape;
};

constexpr KindShape Leaf = KindShape::Leaf;
constexpr KindShape Container = KindShape::Container;

constexpr std::array<KindInfo, kind_count> kind_infos = { {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) { xml_name, #Record, list },
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
} };

// Open-addressing table from name to kind, built once. Names shared by several kinds map
// to the first kind that bears them; the reader decides by the parent.
class NameTable {
public:
    NameTable()
    {
        m_slots.fill(empty_slot);
        for (size_t i = 0; i < kind_count; ++i) {
            auto name = kind_infos[i].xml_name;
            if (name.empty())
                continue;
            size_t slot = hash(name) & mask;
            while (m_slots[slot] != empty_slot) {
                if (kind_infos[m_slots[slot]].xml_name == name)
                    break;
                slot = (slot + 1) & mask;
            }
            if (m_slots[slot] == empty_slot)
                m_slots[slot] = static_cast<uint16_t>(i);
        }
    }

    bool find(std::string_view name, Kind& out) const
    {
        if (name.size() < 3 || name.size() > 37)
            return false;
        size_t slot = hash(name) & mask;
        while (m_slots[slot] != empty_slot) {
            auto candidate = kind_infos[m_slots[slot]].xml_name;
            if (candidate.size() == name.size() && same_bytes(candidate.data(), name.data(), name.size())) {
                out = static_cast<Kind>(m_slots[slot]);
                return true;
            }
            slot = (slot + 1) & mask;
        }
        return false;
    }

private:
    static constexpr size_t slot_count = 2048;
    static constexpr size_t mask = slot_count - 1;
    static constexpr uint16_t empty_slot = 0xffff;

    template<typename Word>
    static Word load(char const* bytes)
    {
        Word word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // Names share their prefix ("w:", "a:", ...): the length, the byte after the prefix and
    // the last four bytes tell them apart. Names are at least three bytes long.
    static size_t hash(std::string_view name)
    {
        size_t const size = name.size();
        uint32_t tail = size >= 4 ? load<uint32_t>(name.data() + size - 4) : load<uint16_t>(name.data() + 1) | uint32_t(uint8_t(name[0])) << 16;
        uint64_t key = tail ^ uint64_t(size) << 32 ^ uint64_t(uint8_t(name[2])) << 40;
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40);
    }

    // Byte equality of two names of the same size (at least three), in a few word compares.
    static bool same_bytes(char const* a, char const* b, size_t size)
    {
        if (size < 4)
            return load<uint16_t>(a) == load<uint16_t>(b) && a[2] == b[2];
        if (size <= 8)
            return load<uint32_t>(a) == load<uint32_t>(b) && load<uint32_t>(a + size - 4) == load<uint32_t>(b + size - 4);
        for (size_t at = 0; at + 8 < size; at += 8) {
            if (load<uint64_t>(a + at) != load<uint64_t>(b + at))
                return false;
        }
        return load<uint64_t>(a + size - 8) == load<uint64_t>(b + size - 8);
    }

    std::array<uint16_t, slot_count> m_slots {};
};

NameTable const& name_table()
{
    static NameTable const table;
    return table;
}

}

std::string_view kind_xml_name(Kind kind)
{
    return kind_infos[static_cast<size_t>(kind)].xml_name;
}

std::string_view kind_record_name(Kind kind)
{
    return kind_infos[static_cast<size_t>(kind)].record_name;
}

bool kind_has_children(Kind kind)
{
    return kind_infos[static_cast<size_t>(kind)].shape == KindShape::Container;
}

bool kind_from_xml_name(std::string_view name, Kind& out)
{
    return name_table().find(name, out);
}

}
