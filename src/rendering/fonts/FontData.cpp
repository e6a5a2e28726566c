#include "rendering/fonts/FontData.h"

namespace quarvel::rendering {

FontData::FontData(std::string bytes)
    : m_owned(std::move(bytes))
    , m_bytes(reinterpret_cast<uint8_t const*>(m_owned.data()), m_owned.size())
{
}

FontData::FontData(FontData&& other) noexcept
    : m_owned(std::move(other.m_owned))
    , m_bytes(other.m_bytes)
{
    if (!m_owned.empty())
        m_bytes = { reinterpret_cast<uint8_t const*>(m_owned.data()), m_owned.size() };
    other.m_bytes = {};
}

}
