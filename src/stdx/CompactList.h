/*
 * Implements a growable list whose size and capacity live in the same heap block as its elements,
 * behind a single pointer. Growth goes through reserve(), which moves the elements to a new block
 * and so invalidates pointers and iterators into the list. Insertion appends at the end and
 * rotates the new values into place. Clearing keeps the block for reuse, while release() frees it;
 * moving a list just hands the pointer over.
 */
#pragma once

#include "stdx/ListAccess.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// A vector one pointer wide, for lists that are nearly always empty: an empty list holds no
// block; a full one keeps its size and capacity in front of its elements. As with a vector, a
// list of elements that cannot be copied is not copied (the copy does not compile); the element
// type may be incomplete where the list is declared.
namespace quarvel::stdx {

template<typename T>
class CompactList : public ListAccess<CompactList<T>, T> {
public:
    using Access = ListAccess<CompactList<T>, T>;
    using Access::begin;
    using Access::end;
    using Access::front;
    using Access::back;
    using Access::operator[];
    using Access::resize;
    using value_type = T;
    using typename ListAccess<CompactList<T>, T>::iterator;
    using typename ListAccess<CompactList<T>, T>::const_iterator;

    CompactList() = default;
    CompactList(std::vector<T>&& values) { take(values); }
    CompactList(CompactList&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    CompactList& operator=(CompactList&& other) noexcept
    {
        if (this != &other) {
            // The old block goes first; without the self check above, a list moved onto itself
            // would free its own elements.
            release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    CompactList& operator=(std::vector<T>&& values)
    {
        // Destroys the old elements but keeps the block, which take() reuses when it is large
        // enough.
        clear();
        take(values);
        return *this;
    }
    CompactList(CompactList const& other)
    {
        copy_from(other);
    }
    CompactList& operator=(CompactList const& other)
    {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    ~CompactList() { release(); }

    size_t size() const { return m_block ? m_block->size : 0; }
    size_t capacity() const { return m_block ? m_block->capacity : 0; }
    bool empty() const { return size() == 0; }

    T* data() { return m_block ? elements(m_block) : nullptr; }
    T const* data() const { return m_block ? elements(m_block) : nullptr; }

    void reserve(size_t wanted)
    {
        // Never shrinks, and allocates exactly `wanted`; doubling is left to grow_for_one().
        if (wanted <= capacity())
            return;
        Block* grown = allocate(wanted);
        size_t const count = size();
        if (m_block) {
            T* from = elements(m_block);
            // Moved-from elements are still alive, so they are destroyed before the raw block is
            // freed.
            std::uninitialized_move(from, from + count, elements(grown));
            std::destroy(from, from + count);
            ::operator delete(m_block);
        }
        grown->size = static_cast<uint32_t>(count);
        m_block = grown;
    }
    template<typename... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        if (size() == capacity()) {
            // The value may be made of one of the list's own: made before the elements move.
            T value(std::forward<Arguments>(arguments)...);
            grow_for_one();
            T* place = elements(m_block) + m_block->size;
            std::construct_at(place, std::move(value));
            ++m_block->size;
            return *place;
        }
        T* place = elements(m_block) + m_block->size;
        std::construct_at(place, std::forward<Arguments>(arguments)...);
        // Counted only once built, so a constructor that throws leaves the size right.
        ++m_block->size;
        return *place;
    }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void push_back(T const& value)
    {
        // The value may be one of the list's own: copied before the elements move.
        T copy(value);
        emplace_back(std::move(copy));
    }
    // Puts `value` before `at`; returns where it went.
    iterator insert(const_iterator at, T&& value)
    {
        // Taken as an index first, because appending may move the elements and leave `at`
        // dangling.
        size_t const index = static_cast<size_t>(at - data());
        emplace_back(std::move(value));
        // Brings the last element to the front of the tail: [a, b, c, x] with index 1 becomes [a,
        // x, b, c].
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    // Puts the values of [first, last) before `at`, in order.
    template<typename Iterator>
    iterator insert(const_iterator at, Iterator first, Iterator last)
    {
        size_t const index = static_cast<size_t>(at - data());
        size_t const old_size = size();
        size_t const count = static_cast<size_t>(std::distance(first, last));
        // With nothing to add the list may have no block, and the size write below needs one.
        if (count == 0)
            return begin() + index;
        bool copied = false;
        if constexpr (std::contiguous_iterator<Iterator>) {
            auto const* value = std::to_address(first);
            if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(value)>>, T>) {
                // std::less orders pointers even into unrelated arrays, where the result of a
                // plain < is unspecified.
                std::less<T const*> const before;
                if (!before(value, data()) && before(value, data() + old_size)) {
                    // Its own values: found again where growing moved them.
                    auto const own = static_cast<size_t>(value - data());
                    reserve(old_size + count);
                    T const* from = elements(m_block) + own;
                    // The copies land past the old elements, so source and destination do not
                    // overlap and the sources keep their values until the rotate.
                    std::uninitialized_copy(from, from + count, elements(m_block) + old_size);
                    copied = true;
                }
            }
        }
        if (!copied) {
            reserve(old_size + count);
            std::uninitialized_copy(first, last, elements(m_block) + old_size);
        }
        m_block->size = static_cast<uint32_t>(old_size + count);
        // [a, b, c, x, y] with index 1 and old size 3 becomes [a, x, y, b, c].
        std::rotate(begin() + index, begin() + old_size, end());
        return begin() + index;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t const index = static_cast<size_t>(first - data());
        size_t const count = static_cast<size_t>(last - first);
        if (count == 0)
            return begin() + index;
        // Closes the gap, then destroys the leftover tail: from [a, b, c, d], erasing b and c
        // moves d to index 1 and destroys indices 2 and 3.
        T* moved_end = std::move(begin() + index + count, end(), begin() + index);
        std::destroy(moved_end, end());
        m_block->size -= static_cast<uint32_t>(count);
        return begin() + index;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    void clear()
    {
        if (!m_block)
            return;
        std::destroy(begin(), end());
        m_block->size = 0;
    }
    bool operator==(CompactList const& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

    // The elements moved out into a vector; the list is left empty.
    std::vector<T> take_all()
    {
        std::vector<T> values;
        values.reserve(size());
        for (auto& value : *this)
            values.push_back(std::move(value));
        // Destroys the moved-from elements and frees the block, so a later append starts from no
        // capacity.
        release();
        return values;
    }

private:
    struct Block {
        uint32_t size;
        uint32_t capacity;
    };
    static constexpr size_t header = sizeof(Block);

    static T* elements(Block* block) { return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(block) + header); }
    static T const* elements(Block const* block) { return reinterpret_cast<T const*>(reinterpret_cast<std::byte const*>(block) + header); }
    static Block* allocate(size_t capacity)
    {
        // Checked here and not in the class body, since T may still be incomplete when the class
        // is instantiated. An alignment stricter than the header's 8 bytes would misplace the
        // first element.
        static_assert(alignof(T) <= sizeof(Block), "the elements follow an 8-byte header");
        auto* block = static_cast<Block*>(::operator new(header + capacity * sizeof(T)));
        block->size = 0;
        block->capacity = static_cast<uint32_t>(capacity);
        return block;
    }
    void grow_for_one()
    {
        size_t const count = size();
        if (count < capacity())
            return;
        // Capacities run 1, 2, 4, 8 when a list grows one element at a time.
        reserve(count == 0 ? 1 : count * 2);
    }
    void take(std::vector<T>& values)
    {
        if (values.empty())
            return;
        size_t const old_size = size();
        reserve(old_size + values.size());
        // The target is raw memory, so elements are constructed there, not assigned.
        std::uninitialized_move(values.begin(), values.end(), elements(m_block) + old_size);
        m_block->size = static_cast<uint32_t>(old_size + values.size());
        values.clear();
    }
    void copy_from(CompactList const& other)
    {
        if (other.empty())
            return;
        reserve(other.size());
        for (auto const& value : other)
            emplace_back(value);
    }
    void release()
    {
        if (!m_block)
            return;
        std::destroy(begin(), end());
        ::operator delete(m_block);
        m_block = nullptr;
    }

    // Null means no block. Non-null does not mean non-empty: clear() and reserve() can leave a
    // block holding zero elements.
    Block* m_block { nullptr };
};

}
