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
            if (candidate.size() == name.size() && std::memcmp(candidate.data(), name.data(), name.size()) == 0) {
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

    static size_t hash(std::string_view name)
    {
        // FNV-1a over the bytes; names are short.
        uint32_t h = 2166136261u;
        for (unsigned char c : name)
            h = (h ^ c) * 16777619u;
        return h ^ (h >> 15);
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
