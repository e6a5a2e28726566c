#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarvel::stdx {

// A string in 16 bytes: up to 15 bytes in place, a longer one in a block that grows as a
// std::string's does while text is appended (`shrink_to_fit` trims it). For texts kept by the
// many: half the room of a std::string.
class SmallString {
public:
    static constexpr size_t in_place = 15;
    // The longest text held: a block's capacity keeps its top bit for the mark of a block.
    static constexpr size_t max_size = (size_t(1) << 31) - 1;

    SmallString() = default;
    // A block of exactly the text's size.
    SmallString(std::string_view text)
    {
        reserve(text.size());
        append(text);
    }
    SmallString(std::string const& text)
        : SmallString(std::string_view(text))
    {
    }
    SmallString(char const* text)
        : SmallString(std::string_view(text))
    {
    }
    SmallString(SmallString const& other)
        : SmallString(other.view())
    {
    }
    SmallString(SmallString&& other) noexcept
    {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        std::memset(other.m_bytes, 0, sizeof other.m_bytes);
    }
    SmallString& operator=(SmallString const& other)
    {
        if (this != &other)
            *this = SmallString(other);
        return *this;
    }
    SmallString& operator=(SmallString&& other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
            std::memset(other.m_bytes, 0, sizeof other.m_bytes);
        }
        return *this;
    }
    SmallString& operator=(std::string_view text) { return *this = SmallString(text); }
    SmallString& operator=(std::string const& text) { return *this = SmallString(text); }
    SmallString& operator=(char const* text) { return *this = SmallString(text); }
    ~SmallString() { release(); }

    size_t size() const { return is_in_place() ? static_cast<unsigned char>(m_bytes[in_place]) : word(size_at); }
    bool empty() const { return size() == 0; }
    // The bytes it holds without growing: 15 in place, else its block's.
    size_t capacity() const { return is_in_place() ? in_place : word(capacity_at) & ~block_mark; }
    char const* data() const { return is_in_place() ? m_bytes : block(); }
    char const* begin() const { return data(); }
    char const* end() const { return data() + size(); }
    std::string_view view() const { return { data(), size() }; }
    operator std::string_view() const { return view(); }
    std::string_view substr(size_t from, size_t count = std::string_view::npos) const { return view().substr(from, count); }
    bool starts_with(std::string_view text) const { return view().starts_with(text); }
    bool ends_with(std::string_view text) const { return view().ends_with(text); }

    // Appends, growing the room to twice what it was or to what the text needs, the larger (at
    // most `max_size`).
    void append(std::string_view text);
    // Room for `wanted` bytes in all.
    void reserve(size_t wanted);
    // The text in place, or in a block of its size.
    void shrink_to_fit();

    friend bool operator==(SmallString const& text, std::string_view other) { return text.view() == other; }
    friend bool operator==(SmallString const& text, char const* other) { return text.view() == std::string_view(other); }
    friend bool operator==(SmallString const& text, std::string const& other) { return text.view() == std::string_view(other); }
    bool operator==(SmallString const& other) const { return view() == other.view(); }
    char operator[](size_t i) const { return data()[i]; }
    std::string str() const { return std::string(view()); }
    SmallString& operator+=(std::string_view more)
    {
        append(more);
        return *this;
    }

private:
    static constexpr size_t size_at = sizeof(char*);
    static constexpr size_t capacity_at = sizeof(char*) + sizeof(uint32_t);
    static constexpr uint32_t block_mark = uint32_t(1) << 31;
    // In place the last byte holds the size; for a block it is the top byte of the marked capacity.
    static_assert(std::endian::native == std::endian::little);

    bool is_in_place() const { return (static_cast<unsigned char>(m_bytes[in_place]) & 0x80) == 0; }
    uint32_t word(size_t at) const
    {
        uint32_t value = 0;
        std::memcpy(&value, m_bytes + at, sizeof value);
        return value;
    }
    void set_word(size_t at, uint32_t value) { std::memcpy(m_bytes + at, &value, sizeof value); }
    char* block() const
    {
        char* held = nullptr;
        std::memcpy(&held, m_bytes, sizeof held);
        return held;
    }
    // Moves the text into a block of `capacity` bytes (in place when it is at most 15).
    void move_to(size_t capacity);
    void release() noexcept
    {
        if (!is_in_place())
            delete[] block();
        std::memset(m_bytes, 0, sizeof m_bytes);
    }

    alignas(char*) char m_bytes[16] {};
};

static_assert(sizeof(SmallString) == 16);

}
