#include "translations/SeededHash.h"

#include "stdx/SipHash.h"

#include <random>

namespace quarvel::translations {

namespace {

std::uint64_t random_word(std::random_device& device)
{
    return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
}

}

SeededHash::SeededHash()
{
    std::random_device device;
    m_key0 = random_word(device);
    m_key1 = random_word(device);
}

SeededHash::SeededHash(std::uint64_t key0, std::uint64_t key1)
    : m_key0(key0)
    , m_key1(key1)
{
}

std::uint64_t SeededHash::operator()(std::string_view bytes) const
{
    return stdx::siphash13(bytes, m_key0, m_key1);
}

}
