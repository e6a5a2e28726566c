/*
 * Holds font bytes as a borrowed span, an owned string or anonymous memory pages, all read through
 * one span. FontPages owns its mapping and a move leaves the source empty, so the mapping is
 * released once; FontData aims its span again when its storage moves.
 */
#include "rendering/fonts/FontData.h"

#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace quarvel::rendering {

std::optional<FontPages> FontPages::reserve(size_t capacity)
{
    // mmap refuses a length of zero, so an empty request gets an object without a mapping.
    if (capacity == 0)
        return FontPages(nullptr, 0);
    void* data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return std::nullopt;
    return FontPages(static_cast<uint8_t*>(data), capacity);
}

FontPages::FontPages(FontPages&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_size(std::exchange(other.m_size, 0))
{
}

FontPages& FontPages::operator=(FontPages&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            munmap(m_data, m_capacity);
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FontPages::~FontPages()
{
    if (m_data)
        munmap(m_data, m_capacity);
}

bool FontPages::append(std::string_view bytes)
{
    // m_size never exceeds m_capacity, so the difference cannot wrap: with 7 of 10 bytes filled, 3
    // more fit and 4 are refused.
    if (bytes.size() > m_capacity - m_size)
        return false;
    if (!bytes.empty())
        std::memcpy(m_data + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
    return true;
}

std::optional<FontPages> FontPages::copy() const
{
    auto pages = reserve(m_size);
    if (pages)
        pages->append(view());
    return pages;
}

FontData::FontData(std::string bytes)
    : m_owned(std::move(bytes))
    , m_bytes(reinterpret_cast<uint8_t const*>(m_owned.data()), m_owned.size())
{
}

FontData::FontData(FontPages pages)
    : m_pages(std::move(pages))
    , m_bytes(m_pages->bytes())
{
}

FontData::FontData(FontData&& other) noexcept
    : m_owned(std::move(other.m_owned))
    , m_pages(std::move(other.m_pages))
    , m_bytes(other.m_bytes)
{
    // A short string may keep its characters inside the object, so after a move the copied span
    // could still point into the old one. Borrowed bytes have neither storage, and their span
    // stays as copied.
    if (!m_owned.empty())
        m_bytes = { reinterpret_cast<uint8_t const*>(m_owned.data()), m_owned.size() };
    else if (m_pages)
        m_bytes = m_pages->bytes();
    other.m_bytes = {};
}

}
