#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::rendering {

// Bytes in anonymous pages of their own, given back to the system the moment they go: a
// document's large font files must not stay in the heap after the document closed. Filled once
// up to the capacity it was made with.
class FontPages {
public:
    // Nothing when the system refuses the pages.
    static std::optional<FontPages> reserve(size_t capacity);
    FontPages(FontPages&&) noexcept;
    FontPages& operator=(FontPages&&) noexcept;
    FontPages(FontPages const&) = delete;
    FontPages& operator=(FontPages const&) = delete;
    ~FontPages();

    // False, with nothing added, past the capacity.
    bool append(std::string_view bytes);
    // Pages of their own holding the same bytes.
    std::optional<FontPages> copy() const;

    std::span<uint8_t> bytes() { return { m_data, m_size }; }
    std::span<uint8_t const> bytes() const { return { m_data, m_size }; }
    std::string_view view() const { return { reinterpret_cast<char const*>(m_data), m_size }; }
    size_t size() const { return m_size; }

private:
    FontPages(uint8_t* data, size_t capacity)
        : m_data(data)
        , m_capacity(capacity)
    {
    }

    uint8_t* m_data { nullptr };
    size_t m_capacity { 0 };
    size_t m_size { 0 };
};

// The bytes of a font file: a block built into the program, or an owned copy. Immutable.
class FontData {
public:
    static FontData borrowed(std::span<uint8_t const> bytes) { return FontData(bytes); }
    static FontData owned(std::string bytes) { return FontData(std::move(bytes)); }
    static FontData owned(FontPages pages) { return FontData(std::move(pages)); }

    FontData(FontData const&) = delete;
    FontData& operator=(FontData const&) = delete;
    FontData(FontData&& other) noexcept;
    FontData& operator=(FontData&&) = delete;

    std::span<uint8_t const> bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    explicit FontData(std::span<uint8_t const> bytes)
        : m_bytes(bytes)
    {
    }
    explicit FontData(std::string bytes);
    explicit FontData(FontPages pages);

    std::string m_owned;
    std::optional<FontPages> m_pages;
    std::span<uint8_t const> m_bytes;
};

}
