#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quarvel::rendering {

// The bytes of a font file: a block built into the program, or an owned copy. Immutable.
class FontData {
public:
    static FontData borrowed(std::span<uint8_t const> bytes) { return FontData(bytes); }
    static FontData owned(std::string bytes) { return FontData(std::move(bytes)); }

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

    std::string m_owned;
    std::span<uint8_t const> m_bytes;
};

}
