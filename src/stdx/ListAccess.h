#pragma once

#include <cassert>
#include <cstddef>
#include <iterator>
#include <span>
#include <stdexcept>

namespace quarvel::stdx {

// The element access of a list whose elements stand one after the other from its `data()`, for
// `size()` of them: iterators, indexing, ends, spans and resizing. The list derives from it,
// naming itself, and gives `data()`, `size()`, and for resizing `erase`, `reserve` and
// `emplace_back`.
template<typename List, typename T>
class ListAccess {
public:
    using iterator = T*;
    using const_iterator = T const*;

    iterator begin() { return list().data(); }
    iterator end() { return list().data() + list().size(); }
    const_iterator begin() const { return list().data(); }
    const_iterator end() const { return list().data() + list().size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

    T& operator[](size_t i)
    {
        assert(i < list().size());
        return list().data()[i];
    }
    T const& operator[](size_t i) const
    {
        assert(i < list().size());
        return list().data()[i];
    }
    // Checked as a vector checks it.
    T& at(size_t i)
    {
        if (i >= list().size())
            throw std::out_of_range("list index out of range");
        return list().data()[i];
    }
    T const& at(size_t i) const
    {
        if (i >= list().size())
            throw std::out_of_range("list index out of range");
        return list().data()[i];
    }
    T& front() { return (*this)[0]; }
    T const& front() const { return (*this)[0]; }
    T& back() { return (*this)[list().size() - 1]; }
    T const& back() const { return (*this)[list().size() - 1]; }
    operator std::span<T>() { return { list().data(), list().size() }; }
    operator std::span<T const>() const { return { list().data(), list().size() }; }

    // Erases the elements past `count`, or makes default ones up to it.
    void resize(size_t count)
    {
        List& self = list();
        if (count < self.size()) {
            self.erase(begin() + count, end());
            return;
        }
        self.reserve(count);
        while (self.size() < count)
            self.emplace_back();
    }

private:
    List& list() { return static_cast<List&>(*this); }
    List const& list() const { return static_cast<List const&>(*this); }
};

}
