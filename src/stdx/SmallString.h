#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A string in 16 bytes: up to 15 characters in place, a longer one in a block of exactly its
// size. For texts kept by the many and changed seldom (half the room of a std::string).
namespace quarvel::stdx {

class SmallString {
public:
    static constexpr size_t in_place = 15;

    SmallString() { set_in_place(0); }
    SmallString(std::string_view text) { construct(text); }
    SmallString(std::string const& text) { construct(text); }
    SmallString(char const* text) { construct(text); }
    SmallString(SmallString const& other) { construct(other.view()); }
    SmallString(SmallString&& other) noexcept
    {
        std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
        other.set_in_place(0);
    }
    SmallString& operator=(SmallString const& other)
    {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    SmallString& operator=(SmallString&& other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
            other.set_in_place(0);
        }
        return *this;
    }
    SmallString& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    SmallString& operator=(std::string const& text) { return *this = std::string_view(text); }
    SmallString& operator=(char const* text) { return *this = std::string_view(text); }
    ~SmallString() { release(); }

    size_t size() const
    {
        if (is_in_place())
            return m_bytes[in_place];
        uint32_t size = 0;
        std::memcpy(&size, m_bytes + sizeof(char*), sizeof(size));
        return size;
    }
    bool empty() const { return size() == 0; }
    // As a std::string tells it: the characters held without a block of their own (15), else
    // the block's.
    size_t capacity() const { return is_in_place() ? in_place : size(); }
    char const* data() const { return is_in_place() ? m_bytes : block(); }
    char const* begin() const { return data(); }
    char const* end() const { return data() + size(); }
    char operator[](size_t i) const { return data()[i]; }
    std::string_view view() const { return { data(), size() }; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    SmallString& operator+=(std::string_view more)
    {
        std::string joined(view());
        joined.append(more);
        assign(joined);
        return *this;
    }

    bool operator==(SmallString const& other) const { return view() == other.view(); }
    friend bool operator==(SmallString const& text, std::string_view other) { return text.view() == other; }
    friend bool operator==(SmallString const& text, std::string const& other) { return text.view() == std::string_view(other); }
    friend bool operator==(SmallString const& text, char const* other) { return text.view() == std::string_view(other); }

private:
    // The last byte: the size in place, or `apart` with the block's address and size in front.
    static constexpr unsigned char apart = 0xFF;

    bool is_in_place() const { return static_cast<unsigned char>(m_bytes[in_place]) != apart; }
    char* block() const
    {
        char* pointer = nullptr;
        std::memcpy(&pointer, m_bytes, sizeof(pointer));
        return pointer;
    }
    void set_in_place(size_t size) { m_bytes[in_place] = static_cast<char>(size); }
    // `text` may lie in this string's own characters.
    void construct(std::string_view text)
    {
        if (text.size() <= in_place) {
            std::memmove(m_bytes, text.data(), text.size());
            set_in_place(text.size());
            return;
        }
        // Texts of a framed stage stay below 4 GiB.
        assert(text.size() <= UINT32_MAX);
        char* pointer = new char[text.size()];
        std::memcpy(pointer, text.data(), text.size());
        auto const size = static_cast<uint32_t>(text.size());
        std::memcpy(m_bytes, &pointer, sizeof(pointer));
        std::memcpy(m_bytes + sizeof(pointer), &size, sizeof(size));
        m_bytes[in_place] = static_cast<char>(apart);
    }
    void assign(std::string_view text)
    {
        if (is_in_place()) {
            construct(text);
            return;
        }
        char* old = block();
        construct(text);
        delete[] old;
    }
    void release()
    {
        if (!is_in_place())
            delete[] block();
        set_in_place(0);
    }

    char m_bytes[16];
};

static_assert(sizeof(SmallString) == 16);

}
