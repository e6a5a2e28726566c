#include "rendering/text/TextSections.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <new>

namespace quarvel::rendering {

TextSections::TextSections(TextSections const& other) noexcept
    : m_block(other.m_block)
{
    if (m_block)
        m_block->references.fetch_add(1, std::memory_order_relaxed);
}

TextSections::TextSections(TextSections&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr))
{
}

TextSections& TextSections::operator=(TextSections const& other) noexcept
{
    if (m_block != other.m_block) {
        release();
        m_block = other.m_block;
        if (m_block)
            m_block->references.fetch_add(1, std::memory_order_relaxed);
    }
    return *this;
}

TextSections& TextSections::operator=(TextSections&& other) noexcept
{
    if (this != &other) {
        release();
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

TextSections::Block* TextSections::allocate(size_t capacity)
{
    auto* block = static_cast<Block*>(::operator new(header + capacity * sizeof(TextSection)));
    new (&block->references) std::atomic<uint32_t>(1);
    block->size = 0;
    block->capacity = static_cast<uint32_t>(capacity);
    return block;
}

void TextSections::release() noexcept
{
    Block* block = std::exchange(m_block, nullptr);
    if (!block || block->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::destroy(elements(block), elements(block) + block->size);
    block->references.~atomic();
    ::operator delete(block);
}

bool TextSections::own(size_t capacity)
{
    if (!m_block && capacity == 0)
        return false;
    if (m_block && m_block->references.load(std::memory_order_acquire) == 1 && m_block->capacity >= capacity)
        return true;
    size_t const count = size();
    Block* copy = allocate(std::max(capacity, count));
    TextSection* to = elements(copy);
    if (m_block) {
        TextSection const* from = elements(m_block);
        if (m_block->references.load(std::memory_order_acquire) == 1) {
            std::uninitialized_move(from, from + count, to);
        } else {
            std::uninitialized_copy(from, from + count, to);
        }
    }
    copy->size = static_cast<uint32_t>(count);
    release();
    m_block = copy;
    return true;
}

void TextSections::reserve(size_t wanted)
{
    if (wanted > capacity() || (m_block && m_block->references.load(std::memory_order_acquire) != 1))
        own(wanted);
}

TextSection& TextSections::emplace_back(TextSection section)
{
    size_t const count = size();
    if (count == capacity() || (m_block && m_block->references.load(std::memory_order_acquire) != 1))
        own(count == capacity() ? std::max<size_t>(4, count * 2) : capacity());
    TextSection* slot = new (elements(m_block) + count) TextSection(std::move(section));
    ++m_block->size;
    return *slot;
}

TextSections::iterator TextSections::insert(const_iterator position, TextSection section)
{
    size_t const at = static_cast<size_t>(position - std::as_const(*this).begin());
    emplace_back(std::move(section));
    TextSection* first = elements(m_block);
    std::rotate(first + at, first + m_block->size - 1, first + m_block->size);
    return first + at;
}

TextSections::iterator TextSections::erase(const_iterator first, const_iterator last)
{
    size_t const from = static_cast<size_t>(first - std::as_const(*this).begin());
    size_t const to = static_cast<size_t>(last - std::as_const(*this).begin());
    if (!own())
        return nullptr;
    TextSection* values = elements(m_block);
    std::move(values + to, values + m_block->size, values + from);
    size_t const kept = m_block->size - (to - from);
    std::destroy(values + kept, values + m_block->size);
    m_block->size = static_cast<uint32_t>(kept);
    return values + from;
}

void TextSections::clear()
{
    if (m_block && m_block->references.load(std::memory_order_acquire) == 1) {
        std::destroy(elements(m_block), elements(m_block) + m_block->size);
        m_block->size = 0;
        return;
    }
    release();
}

void TextSections::shrink_to_fit()
{
    if (!m_block || m_block->capacity == m_block->size)
        return;
    if (m_block->size == 0) {
        release();
        return;
    }
    Block* exact = allocate(m_block->size);
    TextSection* values = elements(m_block);
    if (m_block->references.load(std::memory_order_acquire) == 1)
        std::uninitialized_move(values, values + m_block->size, elements(exact));
    else
        std::uninitialized_copy(values, values + m_block->size, elements(exact));
    exact->size = m_block->size;
    release();
    m_block = exact;
}

namespace {

uint64_t mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

}

void TextSections::share()
{
    shrink_to_fit();
    // Long lists are rarely another paragraph's too: kept here, they would outlive their
    // document.
    constexpr size_t longest_kept = 64;
    if (!m_block || m_block->size > longest_kept)
        return;
    // Lists are told apart by their formats' records, which equal formats made on one thread
    // share; two slots for each, as the run formats keep theirs.
    constexpr size_t slots = 512;
    thread_local std::array<TextSections, slots> recent;
    uint64_t hash = m_block->size;
    for (auto const& section : std::as_const(*this)) {
        hash = mix(hash, reinterpret_cast<uintptr_t>(&*section.format));
        hash = mix(hash, (uint64_t(section.byte_start) << 32) | section.byte_end);
        hash = mix(hash, std::bit_cast<uint32_t>(section.leading_space));
    }
    hash = mix(hash, hash >> 29);
    auto& first = recent[hash % slots];
    if (first == *this) {
        *this = first;
        return;
    }
    auto& second = recent[(hash >> 32) % slots];
    if (second == *this) {
        *this = second;
        return;
    }
    if (&second != &first)
        second = std::move(first);
    first = *this;
}

bool TextSections::operator==(TextSections const& other) const
{
    if (m_block == other.m_block)
        return true;
    return std::equal(begin(), end(), other.begin(), other.end());
}

}
