#include "stdx/ByteReader.h"

#include <bit>
#include <cmath>

namespace quarvel::stdx {

bool ByteReader::has(uint64_t offset, uint64_t length)
{
    if (m_budget && !m_budget->spend())
        return false;
    return lies_within(m_size, offset, length);
}

uint8_t const* ByteReader::at(uint64_t offset, uint64_t length)
{
    if (m_failed || !has(offset, length)) {
        m_failed = true;
        return nullptr;
    }
    return m_data + offset;
}

uint8_t ByteReader::u8_at(uint64_t offset)
{
    auto const* p = at(offset, 1);
    return p ? p[0] : 0;
}

uint16_t ByteReader::u16le_at(uint64_t offset)
{
    auto const* p = at(offset, 2);
    return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
}

uint32_t ByteReader::u32le_at(uint64_t offset)
{
    auto const* p = at(offset, 4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
}

uint64_t ByteReader::u64le_at(uint64_t offset)
{
    auto const* p = at(offset, 8);
    if (!p)
        return 0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

uint16_t ByteReader::u16be_at(uint64_t offset)
{
    auto const* p = at(offset, 2);
    return p ? static_cast<uint16_t>(p[0] << 8 | p[1]) : 0;
}

uint32_t ByteReader::u32be_at(uint64_t offset)
{
    auto const* p = at(offset, 4);
    return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]) : 0;
}

uint64_t ByteReader::u64be_at(uint64_t offset)
{
    auto const* p = at(offset, 8);
    if (!p)
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

float ByteReader::f32be_at(uint64_t offset)
{
    return std::bit_cast<float>(u32be_at(offset));
}

float ByteReader::f32be()
{
    return std::bit_cast<float>(u32be());
}

float ByteReader::f32le_at(uint64_t offset)
{
    return std::bit_cast<float>(u32le_at(offset));
}

float ByteReader::f32le()
{
    return std::bit_cast<float>(u32le());
}

std::string_view ByteReader::bytes_at(uint64_t offset, uint64_t length)
{
    auto const* p = at(offset, length);
    return m_failed ? std::string_view {} : std::string_view(reinterpret_cast<char const*>(p), static_cast<size_t>(length));
}

ByteSpan ByteReader::span_at(uint64_t offset, uint64_t length)
{
    auto const* p = at(offset, length);
    return m_failed ? ByteSpan {} : ByteSpan(p, static_cast<size_t>(length));
}

ByteSpan ByteReader::span(uint64_t length)
{
    auto view = span_at(m_position, length);
    advance(length, 0);
    return view;
}

ByteSpan ByteReader::clipped_at(uint64_t offset, uint64_t length)
{
    if (m_failed || offset >= m_size)
        return {};
    uint64_t const available = m_size - offset;
    return ByteSpan(m_data + offset, static_cast<size_t>(length < available ? length : available));
}

uint8_t ByteReader::u8_or(uint64_t offset, uint8_t fallback)
{
    return !m_failed && has(offset, 1) ? m_data[offset] : fallback;
}

uint16_t ByteReader::u16le_or(uint64_t offset, uint16_t fallback)
{
    if (m_failed || !has(offset, 2))
        return fallback;
    uint8_t const* p = m_data + offset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ByteReader::u32le_or(uint64_t offset, uint32_t fallback)
{
    if (m_failed || !has(offset, 4))
        return fallback;
    uint8_t const* p = m_data + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string_view ByteReader::bytes(uint64_t length)
{
    auto view = bytes_at(m_position, length);
    advance(length, 0);
    return view;
}

bool ByteReader::skip(uint64_t length)
{
    (void)at(m_position, length);
    if (m_failed)
        return false;
    m_position += static_cast<size_t>(length);
    return true;
}

bool ByteReader::seek(uint64_t offset)
{
    if (m_failed || !has(offset, 0)) {
        m_failed = true;
        return false;
    }
    m_position = static_cast<size_t>(offset);
    return true;
}

ByteReader ByteReader::sub(uint64_t offset, uint64_t length)
{
    ByteReader reader;
    reader.m_budget = m_budget;
    auto const* p = at(offset, length);
    if (!m_failed) {
        reader.m_data = p;
        reader.m_size = static_cast<size_t>(length);
    } else {
        reader.m_failed = true;
    }
    return reader;
}

ByteReader ByteReader::take(uint64_t length)
{
    auto reader = sub(m_position, length);
    advance(length, 0);
    return reader;
}

}
