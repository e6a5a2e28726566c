#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarvel::stdx {

enum class SipRounds {
    OneThree, // SipHash-1-3
    TwoFour,  // SipHash-2-4
};

// Incremental SipHash with a 128-bit key and 64-bit output.
class SipHasher {
public:
    explicit SipHasher(SipRounds rounds = SipRounds::OneThree, uint64_t k0 = 0, uint64_t k1 = 0);

    void update(std::string_view bytes);
    // Eight little-endian bytes.
    void update_u64_le(uint64_t value);

    // The hash of everything given so far; the hasher may go on taking bytes.
    uint64_t finish() const;

private:
    struct State {
        uint64_t v0, v1, v2, v3;
    };
    static void round(State&);
    void compress(uint64_t word);

    State m_state;
    uint64_t m_tail { 0 };
    size_t m_tail_length { 0 };
    uint64_t m_length { 0 };
    int m_compression_rounds;
    int m_finalization_rounds;
};

// SipHash-1-3 of the bytes as they are.
uint64_t siphash13(std::string_view data, uint64_t k0 = 0, uint64_t k1 = 0);

// SipHash-2-4 of the bytes as they are.
uint64_t siphash24(std::string_view data, uint64_t k0 = 0, uint64_t k1 = 0);

// SipHash-1-3, keys 0, of the data's length as eight little-endian bytes followed by the data.
uint64_t siphash13_length_prefixed(std::string_view data);

}
