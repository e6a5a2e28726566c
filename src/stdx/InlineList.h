/*
 * Implements a growable list that starts in a fixed room inside the object and moves to a heap
 * block once it outgrows it. The capacity is also the mode flag: equal to N means in place, larger
 * means the room's bytes hold the block's address instead of elements. data() hides that choice
 * from most other methods. Growth goes through reserve(), which moves the elements and invalidates
 * iterators. Moving an in-place list moves its elements one by one, while a block simply changes
 * hands.
 */
#pragma once

#include "stdx/ListAccess.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// A vector that holds its first `N` elements in place, for lists that nearly always hold
// that few: no block until an element past them comes. Its size and capacity take 8 bytes
// beside the room of the `N` elements; a list in a block keeps the block's address in that
// room.
namespace quarvel::stdx {

template<typename T, size_t N>
class InlineList : public ListAccess<InlineList<T, N>, T> {
    static_assert(N > 0, "a list with no room in place is a CompactList");
    static_assert(N * sizeof(T) >= sizeof(T*), "the room in place holds the block's address once the list leaves it");

public:
    using Access = ListAccess<InlineList<T, N>, T>;
    using Access::begin;
    using Access::end;
    using Access::front;
    using Access::back;
    using Access::operator[];
    using Access::resize;
    using value_type = T;
    using size_type = size_t;
    using typename ListAccess<InlineList<T, N>, T>::iterator;
    using typename ListAccess<InlineList<T, N>, T>::const_iterator;
    using reference = T&;
    using const_reference = T const&;

    InlineList() = default;
    InlineList(std::initializer_list<T> values) { append_copies(values.begin(), values.end()); }
    InlineList(InlineList const& other) { append_copies(other.begin(), other.end()); }
    // The vector's elements moved in; the vector is left empty.
    InlineList(std::vector<T>&& values) { append_moved(values); }
    InlineList(InlineList&& other) noexcept { take(other); }
    InlineList& operator=(InlineList const& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    InlineList& operator=(InlineList&& other) noexcept
    {
        if (this != &other) {
            // take() expects this list empty and in place, so the old elements and block go first.
            release();
            take(other);
        }
        return *this;
    }
    InlineList& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    InlineList& operator=(std::vector<T>&& values)
    {
        clear();
        append_moved(values);
        return *this;
    }
    InlineList& operator=(std::span<T const> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    ~InlineList() { release(); }

    template<typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        // clear() below would destroy the very values being read if the range lies in this list.
        if (own_offset(first, last)) {
            // Its own values are copied out before they go.
            InlineList copy;
            copy.append_copies(first, last);
            *this = std::move(copy);
            return;
        }
        // Keeps any block, so a list reused for similar sizes does not allocate again.
        clear();
        append_copies(first, last);
    }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    // Whether its elements stand in place (no block of their own).
    bool is_inline() const { return m_capacity == N; }
    static constexpr size_t inline_capacity() { return N; }

    T* data() { return is_inline() ? place() : heap(); }
    T const* data() const { return is_inline() ? place() : heap(); }

    void reserve(size_t wanted)
    {
        // Whatever passes this test exceeds N, so a heap capacity never equals N and is_inline()
        // stays reliable.
        if (wanted <= m_capacity)
            return;
        T* grown = static_cast<T*>(allocate(wanted));
        T* from = data();
        // Elements leave before set_heap() runs, because the address is written over the room they
        // may stand in.
        std::uninitialized_move(from, from + m_size, grown);
        std::destroy(from, from + m_size);
        // Must precede the next two lines: it reads the old address and the old capacity to decide
        // what to free.
        free_block();
        set_heap(grown);
        m_capacity = static_cast<uint32_t>(wanted);
    }
    // Back in place when the elements fit there; a block exactly as large otherwise.
    void shrink_to_fit()
    {
        if (is_inline() || m_size == m_capacity)
            return;
        InlineList smaller;
        // Does nothing when the elements fit in place. With N = 4, three elements in a block of 8
        // go back in place; six get a block of 6.
        smaller.reserve(m_size);
        for (auto& value : *this)
            smaller.emplace_back(std::move(value));
        *this = std::move(smaller);
    }
    template<typename... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        if (m_size == m_capacity) {
            // The value may be one of the list's own: made before the elements move.
            T value(std::forward<Arguments>(arguments)...);
            // The capacity is at least N, hence not 0, so doubling makes room: with N = 4 the
            // fifth element brings a block of 8.
            reserve(m_capacity * 2);
            T* made = std::construct_at(data() + m_size, std::move(value));
            ++m_size;
            return *made;
        }
        T* made = std::construct_at(data() + m_size, std::forward<Arguments>(arguments)...);
        // Counted after construction, so a throwing constructor leaves no unbuilt element in the
        // count.
        ++m_size;
        return *made;
    }
    void push_back(T const& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back()
    {
        assert(m_size > 0);
        std::destroy_at(data() + m_size - 1);
        --m_size;
    }
    // Puts `value` before `at`; returns where it went.
    iterator insert(const_iterator at, T value)
    {
        // Kept as an index, since appending may move the elements and invalidate `at`.
        size_t const index = static_cast<size_t>(at - data());
        emplace_back(std::move(value));
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    template<typename Iterator>
    iterator insert(const_iterator at, Iterator first, Iterator last)
    {
        size_t const index = static_cast<size_t>(at - data());
        size_t const old_size = m_size;
        bool copied = false;
        if constexpr (std::contiguous_iterator<Iterator>) {
            if (auto const from = own_offset(first, last)) {
                // Its own values: found again where growing moved them.
                size_t const count = static_cast<size_t>(last - first);
                // Room for all copies up front, so emplace_back() does not grow midway and
                // data()[*from + k] stays valid while it is read.
                reserve(old_size + count);
                for (size_t k = 0; k < count; ++k)
                    emplace_back(data()[*from + k]);
                copied = true;
            }
        }
        if (!copied)
            append_copies(first, last);
        // Swaps the two runs after `index`: inserting x, y at 1 in [a, b, c] goes from [a, b, c,
        // x, y] to [a, x, y, b, c].
        std::rotate(begin() + index, begin() + old_size, end());
        return begin() + index;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t const index = static_cast<size_t>(first - data());
        size_t const count = static_cast<size_t>(last - first);
        if (count == 0)
            return begin() + index;
        // With [a, b, c, d] and b, c erased, d moves to index 1; indices 2 and 3 are then
        // destroyed and the size becomes 2.
        T* moved_end = std::move(begin() + index + count, end(), begin() + index);
        std::destroy(moved_end, end());
        m_size -= static_cast<uint32_t>(count);
        return begin() + index;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    void clear()
    {
        std::destroy(begin(), end());
        m_size = 0;
    }

    bool operator==(InlineList const& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    T* place() { return std::launder(reinterpret_cast<T*>(m_room)); }
    T const* place() const { return std::launder(reinterpret_cast<T const*>(m_room)); }
    T* heap() const
    {
        T* block;
        // The room is plain bytes, so the address is copied out rather than read through a cast
        // pointer.
        std::memcpy(&block, m_room, sizeof(block));
        return block;
    }
    void set_heap(T* block) { std::memcpy(m_room, &block, sizeof(block)); }
    static void* allocate(size_t count)
    {
        // Plain operator new only promises the default alignment. free_block() makes the same
        // choice, since aligned memory must go back to the aligned delete.
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(count * sizeof(T), std::align_val_t(alignof(T)));
        else
            return ::operator new(count * sizeof(T));
    }
    void free_block()
    {
        if (is_inline())
            return;
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(heap(), std::align_val_t(alignof(T)));
        else
            ::operator delete(heap());
    }
    // Where a range of the list's own values starts in it; nothing for any other range.
    template<typename Iterator>
    std::optional<size_t> own_offset([[maybe_unused]] Iterator first, [[maybe_unused]] Iterator last) const
    {
        if constexpr (std::contiguous_iterator<Iterator>) {
            if (first == last)
                return std::nullopt;
            auto const* value = std::to_address(first);
            if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(value)>>, T>) {
                std::less<T const*> const before;
                // Only the start is tested: a valid range that starts in this list also ends in
                // it.
                if (!before(value, data()) && before(value, data() + m_size))
                    return static_cast<size_t>(value - data());
            }
        }
        return std::nullopt;
    }
    template<typename Iterator>
    void append_copies(Iterator first, Iterator last)
    {
        // A single-pass range cannot be counted without consuming it, so there the list grows as
        // it goes.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<Iterator>::iterator_category>)
            reserve(m_size + static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
    }
    void append_moved(std::vector<T>& values)
    {
        reserve(m_size + values.size());
        for (auto& value : values)
            emplace_back(std::move(value));
        values.clear();
    }
    // `other` (this one empty and in place) is left empty and in place.
    void take(InlineList& other) noexcept
    {
        if (other.is_inline()) {
            std::uninitialized_move(other.place(), other.place() + other.m_size, place());
            m_size = other.m_size;
            other.clear();
            return;
        }
        set_heap(other.heap());
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_size = 0;
        // Puts `other` back in place, so its destructor does not free the block now owned here.
        other.m_capacity = N;
    }
    void release()
    {
        clear();
        free_block();
        // Without this, the list would still count as being in a block, and the freed address
        // would be used again.
        m_capacity = N;
    }

    // Holds either elements or a block's address, never both, so it is aligned for the two.
    alignas(T) alignas(T*) std::byte m_room[N * sizeof(T)];
    uint32_t m_size { 0 };
    uint32_t m_capacity { N };
};

}
