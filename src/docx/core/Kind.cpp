#include "docx/core/Kind.h"

#include <array>
#include <cstring>
#include <type_traits>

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

constexpr size_t packed_names_size = [] {
    size_t size = 0;
    for (auto const& info : kind_infos)
        size += info.xml_name.size();
    return size;
}();

// Open-addressing table from name to kind, made at compile time. Names shared by several
// kinds map to the first kind that bears them; the reader decides by the parent. A slot holds
// the kind and where its name lies in one packed run of names, so that a lookup reads two
// small tables.
class NameTable {
public:
    constexpr NameTable()
    {
        size_t packed = 0;
        for (size_t i = 0; i < kind_count; ++i) {
            auto name = kind_infos[i].xml_name;
            if (name.empty())
                continue;
            size_t slot = hash(name) & mask;
            bool known = false;
            while (m_slots[slot].kind != empty_slot) {
                if (kind_infos[m_slots[slot].kind].xml_name == name) {
                    known = true;
                    break;
                }
                slot = (slot + 1) & mask;
            }
            if (known)
                continue;
            m_slots[slot] = Slot { static_cast<uint16_t>(i), static_cast<uint16_t>(packed), static_cast<uint8_t>(name.size()) };
            for (char c : name)
                m_names[packed++] = c;
        }
    }

    bool find(std::string_view name, Kind& out) const
    {
        if (name.size() < 3 || name.size() > 37)
            return false;
        size_t slot = hash(name) & mask;
        while (m_slots[slot].kind != empty_slot) {
            Slot const& candidate = m_slots[slot];
            if (candidate.size == name.size() && same_bytes(m_names.data() + candidate.name_at, name.data(), name.size())) {
                out = static_cast<Kind>(candidate.kind);
                return true;
            }
            slot = (slot + 1) & mask;
        }
        return false;
    }

private:
    static constexpr size_t slot_count = 1024;
    static constexpr size_t mask = slot_count - 1;
    static constexpr uint16_t empty_slot = 0xffff;
    static_assert(kind_count < empty_slot && packed_names_size <= 0xffff);

    struct Slot {
        uint16_t kind { empty_slot };
        uint16_t name_at { 0 };
        uint8_t size { 0 };
    };

    template<typename Word>
    static constexpr Word load(char const* bytes)
    {
        if (std::is_constant_evaluated()) {
            Word word = 0;
            for (size_t i = 0; i < sizeof(Word); ++i)
                word |= static_cast<Word>(static_cast<Word>(static_cast<uint8_t>(bytes[i])) << (8 * i));
            return word;
        }
        Word word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // Names share their prefix ("w:", "a:", ...): the length, the byte after the prefix and
    // the last four bytes tell them apart. Names are at least three bytes long.
    static constexpr size_t hash(std::string_view name)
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

    std::array<Slot, slot_count> m_slots {};
    std::array<char, packed_names_size> m_names {};
};

constexpr NameTable name_table;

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
    return name_table.find(name, out);
}

}
