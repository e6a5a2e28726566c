#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quarvel::doc {

using ByteSpan = std::span<uint8_t const>;

// Whether `length` bytes from `offset` lie within a buffer of `size` bytes; 64-bit arithmetic,
// so no offset and length taken from a file can wrap.
constexpr bool fits(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}
inline bool fits(ByteSpan bytes, uint64_t offset, uint64_t length)
{
    return fits(bytes.size(), offset, length);
}

// Little-endian values; the caller has checked with fits().
inline uint16_t le16(uint8_t const* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t le32(uint8_t const* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(ByteSpan bytes, size_t offset)
{
    return le16(bytes.data() + offset);
}
inline uint32_t le32(ByteSpan bytes, size_t offset)
{
    return le32(bytes.data() + offset);
}

// Checked reads: the value, or `fallback` when it does not lie within the bytes.
inline uint16_t le16_or(ByteSpan bytes, uint64_t offset, uint16_t fallback = 0)
{
    return fits(bytes, offset, 2) ? le16(bytes.data() + offset) : fallback;
}
inline uint32_t le32_or(ByteSpan bytes, uint64_t offset, uint32_t fallback = 0)
{
    return fits(bytes, offset, 4) ? le32(bytes.data() + offset) : fallback;
}
inline uint8_t byte_or(ByteSpan bytes, uint64_t offset, uint8_t fallback = 0)
{
    return offset < bytes.size() ? bytes[offset] : fallback;
}

// The bytes from `offset`, `length` long, cut at the end of the buffer (empty past it).
inline ByteSpan clipped(ByteSpan bytes, uint64_t offset, uint64_t length)
{
    if (offset >= bytes.size())
        return {};
    uint64_t available = bytes.size() - offset;
    return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length < available ? length : available));
}

}
