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

// A list that holds one element in place and more in a block of their own (a vector standing
// in the element's room, which is at least a vector's), for lists that nearly always hold one: one byte tells which
// and one more keeps its owner's mark, so that a member declared after it with
// [[no_unique_address]] takes the rest of its room. As with a vector, erasing and inserting leave
// the elements before the change where they stand; growing past one moves them into a block, and
// `shrink_to_fit` or `clear` brings a list of one or none back in place. Moving a list of one moves
// its element.
//
// The mark is its owner's: whatever it knows of the list holds while the mark stays. Every change
// to the list but a change to an element in place (inserting, erasing, growing, shrinking,
// assigning) takes it off; a list made by moving another keeps the other's mark.
namespace quarvel::stdx {

// No value beside a list's block.
struct NoSide { };

// `Side`: a value that stands beside the elements while they are in a block, in the room the
// element in place leaves (see `side`).
template<typename T, typename Side = NoSide>
class SoloList : public ListAccess<SoloList<T, Side>, T> {
public:
    using Access = ListAccess<SoloList<T, Side>, T>;
    using Access::begin;
    using Access::end;
    using Access::front;
    using Access::back;
    using Access::operator[];
    using Access::resize;
    using value_type = T;
    using size_type = size_t;
    using typename Access::iterator;
    using typename Access::const_iterator;
    using reference = T&;
    using const_reference = T const&;

    SoloList() = default;
    SoloList(SoloList const& other) { append_copies(other.begin(), other.end()); }
    SoloList(SoloList&& other) noexcept
    {
        uint8_t const mark = other.m_mark;
        take(other);
        m_mark = mark;
    }
    // The vector's elements moved in; the vector is left empty.
    SoloList(std::vector<T>&& values) { append_moved(values); }
    SoloList& operator=(SoloList const& other)
    {
        if (this != &other) {
            SoloList copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    SoloList& operator=(SoloList&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
            other.m_mark = 0;
        }
        m_mark = 0;
        return *this;
    }
    SoloList& operator=(std::vector<T>&& values)
    {
        clear();
        append_moved(values);
        return *this;
    }
    ~SoloList() { release(); }

    size_t size() const { return m_held == in_block ? many().size() : m_held; }
    size_t capacity() const { return m_held == in_block ? many().capacity() : 1; }
    bool empty() const { return size() == 0; }
    // Whether its elements stand in place (no block of their own).
    bool is_inline() const { return m_held != in_block; }

    void mark() const { m_mark = 1; }
    bool marked() const { return m_mark != 0; }
    // The value beside the block, none while the elements stand in place: made with the block
    // (as `Side {}`), moved with it and gone with it; a copy of the list has one of its own.
    Side* side() const { return m_held == in_block ? &std::launder(reinterpret_cast<Many const*>(m_room))->side : nullptr; }

    T* data() { return m_held == in_block ? many().data() : one(); }
    T const* data() const { return m_held == in_block ? many().data() : one(); }

    void reserve(size_t wanted)
    {
        m_mark = 0;
        if (wanted <= capacity())
            return;
        if (m_held == in_block) {
            many().reserve(wanted);
            return;
        }
        std::vector<T> block;
        block.reserve(wanted);
        if (m_held == one_held) {
            block.emplace_back(std::move(*one()));
            std::destroy_at(one());
        }
        std::construct_at(many_place(), Many { std::move(block) });
        m_held = in_block;
    }
    // Back in place when it holds one element or none; a block as large as its elements otherwise.
    void shrink_to_fit()
    {
        m_mark = 0;
        if (m_held != in_block)
            return;
        if (many().size() > 1) {
            many().shrink_to_fit();
            return;
        }
        std::vector<T> block = std::move(many());
        std::destroy_at(many_place());
        m_held = none_held;
        if (!block.empty()) {
            std::construct_at(one(), std::move(block.front()));
            m_held = one_held;
        }
    }
    template<typename... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        m_mark = 0;
        if (m_held == none_held) {
            T* made = std::construct_at(one(), std::forward<Arguments>(arguments)...);
            m_held = one_held;
            return *made;
        }
        if (m_held == one_held) {
            // The value may be made of the element in place: made before it moves.
            T value(std::forward<Arguments>(arguments)...);
            reserve(2);
            return many().emplace_back(std::move(value));
        }
        return many().emplace_back(std::forward<Arguments>(arguments)...);
    }
    void push_back(T const& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back()
    {
        assert(!empty());
        erase(end() - 1);
    }
    template<typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        if (own_range(first, last)) {
            // Its own values are copied out before they go.
            SoloList copy;
            copy.append_copies(first, last);
            *this = std::move(copy);
            return;
        }
        clear();
        append_copies(first, last);
    }
    // Makes an element before `at`; returns where it went.
    template<typename... Arguments>
    iterator emplace(const_iterator at, Arguments&&... arguments)
    {
        size_t const index = static_cast<size_t>(at - data());
        emplace_back(std::forward<Arguments>(arguments)...);
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    // Puts `value` before `at`; returns where it went.
    iterator insert(const_iterator at, T value)
    {
        size_t const index = static_cast<size_t>(at - data());
        emplace_back(std::move(value));
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    // Puts the values of [first, last) before `at`, in order.
    template<typename Iterator>
    iterator insert(const_iterator at, Iterator first, Iterator last)
    {
        size_t const index = static_cast<size_t>(at - data());
        size_t const old_size = size();
        if (own_range(first, last)) {
            // Its own values are copied out before growing moves them.
            std::vector<T> copies(first, last);
            return insert(begin() + index, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
        }
        for (; first != last; ++first)
            emplace_back(*first);
        std::rotate(begin() + index, begin() + old_size, end());
        return begin() + index;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        m_mark = 0;
        size_t const index = static_cast<size_t>(first - data());
        if (m_held == in_block) {
            auto const from = many().begin() + static_cast<std::ptrdiff_t>(index);
            many().erase(from, from + (last - first));
            return begin() + index;
        }
        if (first != last) {
            std::destroy_at(one());
            m_held = none_held;
        }
        return begin() + index;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    // Empty and in place.
    void clear() { release(); }

    // The elements moved out into a vector; the list is left empty and in place.
    std::vector<T> take_all()
    {
        std::vector<T> values;
        if (m_held == in_block) {
            values = std::move(many());
        } else if (m_held == one_held) {
            values.reserve(1);
            values.push_back(std::move(*one()));
        }
        release();
        return values;
    }

    bool operator==(SoloList const& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    static constexpr uint8_t none_held = 0;
    static constexpr uint8_t one_held = 1;
    static constexpr uint8_t in_block = 2;

    T* one() { return std::launder(reinterpret_cast<T*>(m_room)); }
    T const* one() const { return std::launder(reinterpret_cast<T const*>(m_room)); }
    // The block's vector, with the side value after it.
    struct Many {
        std::vector<T> values;
        [[no_unique_address]] mutable Side side {};
    };

    Many* many_place() { return std::launder(reinterpret_cast<Many*>(m_room)); }
    std::vector<T>& many() { return many_place()->values; }
    std::vector<T> const& many() const { return std::launder(reinterpret_cast<Many const*>(m_room))->values; }

    template<typename Iterator>
    bool own_range([[maybe_unused]] Iterator first, [[maybe_unused]] Iterator last) const
    {
        if constexpr (std::contiguous_iterator<Iterator>) {
            if (first == last)
                return false;
            auto const* value = std::to_address(first);
            if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(value)>>, T>) {
                std::less<T const*> const before;
                return !before(value, data()) && before(value, data() + size());
            }
        }
        return false;
    }
    template<typename Iterator>
    void append_copies(Iterator first, Iterator last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<Iterator>::iterator_category>)
            reserve(size() + static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
    }
    // An empty list takes a vector of more than one as its block.
    void append_moved(std::vector<T>& values)
    {
        if (m_held == none_held && values.size() > 1) {
            m_mark = 0;
            std::construct_at(many_place(), Many { std::move(values) });
            m_held = in_block;
            values.clear();
            return;
        }
        reserve(size() + values.size());
        for (auto& value : values)
            emplace_back(std::move(value));
        values.clear();
    }
    // `other` (this one empty and in place) is left empty and in place.
    void take(SoloList& other) noexcept
    {
        if (other.m_held == one_held)
            std::construct_at(one(), std::move(*other.one()));
        else if (other.m_held == in_block)
            std::construct_at(many_place(), std::move(*other.many_place()));
        m_held = other.m_held;
        other.release();
    }
    void release()
    {
        m_mark = 0;
        if (m_held == one_held)
            std::destroy_at(one());
        else if (m_held == in_block)
            std::destroy_at(many_place());
        m_held = none_held;
    }

    alignas(T) alignas(Many) std::byte m_room[std::max(sizeof(T), sizeof(Many))];
    uint8_t m_held { none_held };
    // Apart from the byte that tells what it holds: readers of the list never touch it.
    mutable uint8_t m_mark { 0 };
};

}
