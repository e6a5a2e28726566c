#include "translations/LocaleMap.h"

namespace quarvel::translations {

LocaleMap::LocaleMap()
    : LocaleMap(SeededHash {})
{
}

LocaleMap::LocaleMap(SeededHash hash)
    : m_slots(initial_slot_count)
    , m_hash(hash)
{
}

// The slot that holds the key, or the empty slot where it would go.
std::size_t LocaleMap::find_slot(std::string_view key) const
{
    std::size_t const mask = m_slots.size() - 1;
    std::size_t index = static_cast<std::size_t>(m_hash(key)) & mask;
    while (m_slots[index].occupied && m_slots[index].key != key)
        index = (index + 1) & mask;
    return index;
}

std::optional<std::string_view> LocaleMap::insert_text(std::string_view key, std::string_view text)
{
    std::size_t index = find_slot(key);
    if (m_slots[index].occupied)
        return std::exchange(m_slots[index].text, text);

    if (m_size >= capacity()) {
        grow();
        index = find_slot(key);
    }
    m_slots[index] = Slot { key, text, true };
    ++m_size;
    return std::nullopt;
}

std::optional<std::string_view> LocaleMap::get(std::string_view key) const
{
    auto const& slot = m_slots[find_slot(key)];
    if (!slot.occupied)
        return std::nullopt;
    return slot.text;
}

void LocaleMap::grow()
{
    auto old_slots = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
    for (auto const& slot : old_slots) {
        if (slot.occupied)
            m_slots[find_slot(slot.key)] = slot;
    }
}

std::vector<std::pair<std::string_view, std::string_view>> LocaleMap::pairs() const
{
    std::vector<std::pair<std::string_view, std::string_view>> result;
    result.reserve(m_size);
    for (auto const& slot : m_slots) {
        if (slot.occupied)
            result.emplace_back(slot.key, slot.text);
    }
    return result;
}

}
