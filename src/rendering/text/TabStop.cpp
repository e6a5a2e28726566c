#include "rendering/text/TabStop.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace quarvel::rendering {

TabStops::TabStops(std::span<TabStop const> stops)
{
    if (stops.empty())
        return;
    // A list takes far less than 4 G stops before its memory runs out.
    size_t const size = std::min<size_t>(stops.size(), std::numeric_limits<uint32_t>::max());
    void* room = ::operator new(sizeof(Block) + size * sizeof(TabStop));
    m_block = new (room) Block { { 1 }, static_cast<uint32_t>(size) };
    std::uninitialized_copy_n(stops.begin(), size, reinterpret_cast<TabStop*>(m_block + 1));
}

void TabStops::release() noexcept
{
    if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_block->~Block();
        ::operator delete(m_block);
    }
    m_block = nullptr;
}

}
