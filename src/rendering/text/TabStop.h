#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quarvel::rendering {

// Where the text after a tab stands against its stop: starting there, centred on it, ending
// there, or with its decimal point there.
enum class TabAlignment : uint8_t {
    Start,
    Centre,
    End,
    Decimal,
};

// What fills the room a tab takes.
enum class TabLeader : uint8_t {
    None,
    Dot,
    Hyphen,
    Underscore,
    Heavy,
    MiddleDot,
};

// A tab stop: its position from the start of the paragraph's rows (the line origin), in
// layout units.
struct TabStop {
    float position { 0 };
    TabAlignment alignment { TabAlignment::Start };
    TabLeader leader { TabLeader::None };

    bool operator==(TabStop const&) const = default;
};

// A paragraph's tab stops, read as a list that never changes once made: one pointer to a block
// of its count of holders, its size and its stops, held once for the paragraphs whose stops
// are the same list (a copy shares it). Holders on several threads may share a list.
class TabStops {
public:
    TabStops() = default;
    TabStops(std::span<TabStop const> stops);
    TabStops(std::vector<TabStop> const& stops)
        : TabStops(std::span<TabStop const>(stops))
    {
    }
    TabStops(std::initializer_list<TabStop> stops)
        : TabStops(std::span<TabStop const>(stops.begin(), stops.size()))
    {
    }
    TabStops(TabStops const& other) noexcept
        : m_block(other.m_block)
    {
        retain();
    }
    TabStops(TabStops&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    TabStops& operator=(TabStops const& other) noexcept
    {
        if (m_block != other.m_block) {
            other.retain();
            release();
            m_block = other.m_block;
        }
        return *this;
    }
    TabStops& operator=(TabStops&& other) noexcept
    {
        if (this != &other) {
            release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    ~TabStops() { release(); }

    std::span<TabStop const> view() const { return { begin(), size() }; }
    operator std::span<TabStop const>() const { return view(); }
    TabStop const* begin() const { return m_block ? stops_of(m_block) : nullptr; }
    TabStop const* end() const { return begin() + size(); }
    size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    TabStop const& operator[](size_t index) const { return begin()[index]; }
    TabStop const& back() const { return begin()[size() - 1]; }
    // The block held, none when empty: one per distinct list where the lists are shared.
    void const* shared() const { return m_block; }

    bool operator==(TabStops const& other) const { return m_block == other.m_block || std::equal(begin(), end(), other.begin(), other.end()); }

private:
    struct Block {
        std::atomic<uint32_t> references;
        uint32_t size;
    };
    static_assert(sizeof(Block) % alignof(TabStop) == 0, "the stops follow the block's header");
    static TabStop const* stops_of(Block const* block) { return reinterpret_cast<TabStop const*>(block + 1); }

    void retain() const noexcept
    {
        if (m_block)
            m_block->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept;

    Block* m_block { nullptr };
};

static_assert(sizeof(TabStops) == sizeof(void*));

}
