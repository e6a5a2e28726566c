#pragma once

#include "translations/SeededHash.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::translations {

// One locale's texts by key. Keys and texts are views of constant strings the
// map never copies nor releases; open addressing with linear probing.
class LocaleMap {
public:
    static constexpr std::size_t initial_slot_count = 512;

    LocaleMap();
    explicit LocaleMap(SeededHash hash);

    // Stores the pair, or replaces the text of a key already present and hands back the text it had.
    std::optional<std::string_view> insert_text(std::string_view key, std::string_view text);

    std::optional<std::string_view> get(std::string_view key) const;

    std::size_t size() const { return m_size; }
    std::size_t slot_count() const { return m_slots.size(); }
    // How many pairs fit before the map grows: 7/8 of its slots.
    std::size_t capacity() const { return m_slots.size() / 8 * 7; }

    // Every (key, text) pair, in no particular order.
    std::vector<std::pair<std::string_view, std::string_view>> pairs() const;

private:
    struct Slot {
        std::string_view key;
        std::string_view text;
        bool occupied { false };
    };

    std::size_t find_slot(std::string_view key) const;
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_size { 0 };
    SeededHash m_hash;
};

}
