/*
 * Hashes bytes that arrive in pieces of any size, giving the same result however they are cut.
 * Bytes gather into little-endian 64-bit words: whole words are mixed into the state at once, and
 * up to seven left over wait in m_tail for the next update. Finishing works on a copy of the
 * state, and the free functions run one hasher from key to result.
 */
#include "stdx/SipHash.h"

#include <bit>

namespace quarvel::stdx {

SipHasher::SipHasher(SipRounds rounds, uint64_t k0, uint64_t k1)
    : m_state { k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull, k1 ^ 0x7465646279746573ull }
    , m_compression_rounds(rounds == SipRounds::OneThree ? 1 : 2)
    , m_finalization_rounds(rounds == SipRounds::OneThree ? 3 : 4)
{
}

void SipHasher::round(State& s)
{
    s.v0 += s.v1;
    s.v1 = std::rotl(s.v1, 13);
    s.v1 ^= s.v0;
    s.v0 = std::rotl(s.v0, 32);
    s.v2 += s.v3;
    s.v3 = std::rotl(s.v3, 16);
    s.v3 ^= s.v2;
    s.v0 += s.v3;
    s.v3 = std::rotl(s.v3, 21);
    s.v3 ^= s.v0;
    s.v2 += s.v1;
    s.v1 = std::rotl(s.v1, 17);
    s.v1 ^= s.v2;
    s.v2 = std::rotl(s.v2, 32);
}

void SipHasher::compress(uint64_t word)
{
    m_state.v3 ^= word;
    for (int i = 0; i < m_compression_rounds; ++i)
        round(m_state);
    m_state.v0 ^= word;
}

void SipHasher::update(std::string_view bytes)
{
    m_length += bytes.size();
    size_t offset = 0;

    // Fill the pending word first.
    while (m_tail_length != 0 && offset < bytes.size()) {
        // The first byte goes lowest: after "abc" m_tail is 0x636261 and m_tail_length is 3.
        m_tail |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[offset++])) << (8 * m_tail_length);
        if (++m_tail_length == 8) {
            compress(m_tail);
            m_tail = 0;
            m_tail_length = 0;
        }
    }

    // Bytes are left here only when m_tail is empty, so whole words can be read straight from the
    // input.
    for (; bytes.size() - offset >= 8; offset += 8) {
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = word << 8 | static_cast<unsigned char>(bytes[offset + i]);
        compress(word);
    }

    for (; offset < bytes.size(); ++offset)
        m_tail |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[offset])) << (8 * m_tail_length++);
}

void SipHasher::update_u64_le(uint64_t value)
{
    char bytes[8];
    for (char& byte : bytes) {
        byte = static_cast<char>(value & 0xff);
        value >>= 8;
    }
    update(std::string_view(bytes, sizeof bytes));
}

uint64_t SipHasher::finish() const
{
    State s = m_state;
    // The length takes the top byte, which at most seven waiting bytes leave free. Only its low
    // eight bits survive the shift: "abc" gives 0x0300000000636261, and 256 bytes put 0 there.
    uint64_t const last = m_length << 56 | m_tail;
    s.v3 ^= last;
    for (int i = 0; i < m_compression_rounds; ++i)
        round(s);
    s.v0 ^= last;
    s.v2 ^= 0xff;
    for (int i = 0; i < m_finalization_rounds; ++i)
        round(s);
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

uint64_t siphash13(std::string_view data, uint64_t k0, uint64_t k1)
{
    SipHasher hasher(SipRounds::OneThree, k0, k1);
    hasher.update(data);
    return hasher.finish();
}

uint64_t siphash24(std::string_view data, uint64_t k0, uint64_t k1)
{
    SipHasher hasher(SipRounds::TwoFour, k0, k1);
    hasher.update(data);
    return hasher.finish();
}

uint64_t siphash13_length_prefixed(std::string_view data)
{
    SipHasher hasher;
    // The length fills exactly one word, so the data after it still starts on a word boundary.
    hasher.update_u64_le(data.size());
    hasher.update(data);
    return hasher.finish();
}

}
