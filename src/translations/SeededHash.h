#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarvel::translations {

// SipHash-1-3 under a 128-bit key; the default key comes from the system's random source.
class SeededHash {
public:
    SeededHash();
    SeededHash(std::uint64_t key0, std::uint64_t key1);

    std::uint64_t operator()(std::string_view bytes) const;

private:
    std::uint64_t m_key0 { 0 };
    std::uint64_t m_key1 { 0 };
};

}
