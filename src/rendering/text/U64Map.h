#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::rendering {

// Open-addressing hash map from a 64-bit key to a small value; entries are never removed.
template<typename Value>
class U64Map {
public:
    Value const* find(uint64_t key) const
    {
        if (m_keys.empty())
            return nullptr;
        size_t mask = m_keys.size() - 1;
        for (size_t i = slot_of(key) & mask;; i = (i + 1) & mask) {
            if (!m_used[i])
                return nullptr;
            if (m_keys[i] == key)
                return &m_values[i];
        }
    }

    void insert_or_assign(uint64_t key, Value value)
    {
        if ((m_count + 1) * 4 > m_keys.size() * 3)
            grow();
        size_t mask = m_keys.size() - 1;
        for (size_t i = slot_of(key) & mask;; i = (i + 1) & mask) {
            if (!m_used[i]) {
                m_used[i] = 1;
                m_keys[i] = key;
                m_values[i] = std::move(value);
                ++m_count;
                return;
            }
            if (m_keys[i] == key) {
                m_values[i] = std::move(value);
                return;
            }
        }
    }

    size_t size() const { return m_count; }

private:
    static size_t slot_of(uint64_t key)
    {
        key ^= key >> 29;
        key *= 0xbf58476d1ce4e5b9ull;
        key ^= key >> 32;
        return static_cast<size_t>(key);
    }

    void grow()
    {
        std::vector<uint64_t> keys = std::move(m_keys);
        std::vector<Value> values = std::move(m_values);
        std::vector<uint8_t> used = std::move(m_used);
        size_t capacity = keys.empty() ? 16 : keys.size() * 2;
        m_keys.assign(capacity, 0);
        m_values.assign(capacity, Value {});
        m_used.assign(capacity, 0);
        m_count = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (used[i])
                insert_or_assign(keys[i], std::move(values[i]));
        }
    }

    std::vector<uint64_t> m_keys;
    std::vector<Value> m_values;
    std::vector<uint8_t> m_used;
    size_t m_count { 0 };
};

}
