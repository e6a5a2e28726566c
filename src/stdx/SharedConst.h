#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

// A value that never changes once made, held by copies through one pointer: its count of
// holders stands in its own block beside it. Holders on several threads may share one.
namespace quarvel::stdx {

template<typename T>
class SharedConst {
public:
    SharedConst() = default;
    SharedConst(std::nullptr_t) { }
    SharedConst(SharedConst const& other) noexcept
        : m_block(other.m_block)
    {
        retain();
    }
    SharedConst(SharedConst&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    SharedConst& operator=(SharedConst const& other) noexcept
    {
        if (m_block != other.m_block) {
            other.retain();
            release();
            m_block = other.m_block;
        }
        return *this;
    }
    SharedConst& operator=(SharedConst&& other) noexcept
    {
        if (this != &other) {
            release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    ~SharedConst() { release(); }

    // A value of its own, made from the arguments.
    template<typename... Arguments>
    static SharedConst make(Arguments&&... arguments)
    {
        SharedConst made;
        made.m_block = new Block { { 1 }, T(std::forward<Arguments>(arguments)...) };
        return made;
    }

    T const* get() const { return m_block ? &m_block->value : nullptr; }
    T const& operator*() const { return m_block->value; }
    T const* operator->() const { return &m_block->value; }
    explicit operator bool() const { return m_block != nullptr; }
    // How many hold the value; 0 for none.
    uint32_t holders() const { return m_block ? m_block->references.load(std::memory_order_relaxed) : 0; }

    // The same value, not an equal one.
    bool operator==(SharedConst const& other) const { return m_block == other.m_block; }
    bool operator==(std::nullptr_t) const { return m_block == nullptr; }

private:
    struct Block {
        std::atomic<uint32_t> references;
        T value;
    };

    void retain() const noexcept
    {
        if (m_block)
            m_block->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept
    {
        if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_block;
        m_block = nullptr;
    }

    Block* m_block { nullptr };
};

}
