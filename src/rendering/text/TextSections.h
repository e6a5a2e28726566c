#pragma once

#include "rendering/text/RunFormat.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

namespace quarvel::rendering {

// One format section of a text: a byte range with its run format.
struct TextSection {
    SharedRunFormat format;
    // start <= end, both on character boundaries; a framed text stays below 4 GiB.
    uint32_t byte_start { 0 };
    uint32_t byte_end { 0 };
    float leading_space { 0 }; // added to the paragraph's x before the section's first glyph

    bool operator==(TextSection const&) const = default;
};

// The sections of a framed segment: a list one pointer wide that copies share, copied before
// a change when another holder sees it. `share()` gives a finished list the record of an equal
// one made lately on the thread, so paragraphs of the same runs and lengths (the short
// paragraphs of a long paste, empty ones) hold one list between them. Holders on several
// threads may share a list.
class TextSections {
public:
    using value_type = TextSection;
    using iterator = TextSection*;
    using const_iterator = TextSection const*;

    TextSections() = default;
    TextSections(std::vector<TextSection> const& sections) { assign(sections.begin(), sections.end()); }
    TextSections(std::initializer_list<TextSection> sections) { assign(sections.begin(), sections.end()); }
    TextSections(TextSections const& other) noexcept;
    TextSections(TextSections&& other) noexcept;
    TextSections& operator=(TextSections const& other) noexcept;
    TextSections& operator=(TextSections&& other) noexcept;
    TextSections& operator=(std::vector<TextSection> const& sections)
    {
        assign(sections.begin(), sections.end());
        return *this;
    }
    TextSections& operator=(std::initializer_list<TextSection> sections)
    {
        assign(sections.begin(), sections.end());
        return *this;
    }
    ~TextSections() { release(); }

    size_t size() const { return m_block ? m_block->size : 0; }
    size_t capacity() const { return m_block ? m_block->capacity : 0; }
    bool empty() const { return size() == 0; }

    TextSection const* data() const { return m_block ? elements(m_block) : nullptr; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    TextSection const& operator[](size_t i) const { return data()[i]; }
    // Checked as a vector checks it.
    TextSection const& at(size_t i) const
    {
        if (i >= size())
            throw std::out_of_range("TextSections::at");
        return data()[i];
    }
    TextSection const& front() const { return data()[0]; }
    TextSection const& back() const { return data()[size() - 1]; }
    operator std::span<TextSection const>() const { return { data(), size() }; }
    std::vector<TextSection> to_vector() const { return { begin(), end() }; }

    // Access for change: the list made this holder's own first.
    TextSection* data() { return own() ? elements(m_block) : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    TextSection& operator[](size_t i) { return data()[i]; }
    TextSection& front() { return data()[0]; }
    TextSection& back() { return data()[size() - 1]; }

    void reserve(size_t wanted);
    void push_back(TextSection section) { emplace_back(std::move(section)); }
    TextSection& emplace_back(TextSection section);
    iterator insert(const_iterator position, TextSection section);
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last);
    void pop_back() { erase(end() - 1); }
    void clear();
    template<typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
    }
    // No room past the size.
    void shrink_to_fit();
    // Takes the record of an equal list made lately on this thread (none past its size),
    // else offers this one to the lists that come after it; a long list stays its own.
    void share();
    // The record held (its size and count in front of the sections), none when empty.
    void const* record() const { return m_block; }
    // Whether the two hold one record.
    bool shares_with(TextSections const& other) const { return m_block && m_block == other.m_block; }

    bool operator==(TextSections const& other) const;
    friend bool operator==(TextSections const& sections, std::vector<TextSection> const& values)
    {
        return std::equal(sections.begin(), sections.end(), values.begin(), values.end());
    }

private:
    struct Block {
        std::atomic<uint32_t> references;
        uint32_t size;
        uint32_t capacity;
    };
    static constexpr size_t header = (sizeof(Block) + alignof(TextSection) - 1) / alignof(TextSection) * alignof(TextSection);
    static TextSection* elements(Block* block) { return reinterpret_cast<TextSection*>(reinterpret_cast<char*>(block) + header); }
    static TextSection const* elements(Block const* block) { return reinterpret_cast<TextSection const*>(reinterpret_cast<char const*>(block) + header); }
    static Block* allocate(size_t capacity);
    // A record of this holder's own, at least `capacity` long: the shared one copied.
    bool own(size_t capacity = 0);
    void release() noexcept;

    Block* m_block { nullptr };
};

}
