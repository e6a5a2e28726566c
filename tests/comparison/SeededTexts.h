/*
 * Builds random texts from a fixed set of pieces and makes small revisions of given texts. Both
 * draw from one generator, so a result depends on the seed and on all calls made before. Revisions
 * insert and cut at whole UTF-8 characters of valid text.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quarvel::test {

// Seeded texts of words, punctuation, blanks, tabs and paragraph ends ("|"), and revisions of
// them.
class SeededTexts {
public:
    explicit SeededTexts(uint64_t seed)
        : m_random(seed)
    {
    }

    std::string text()
    {
        std::string out;
        for (size_t n = m_random() % 40; n > 0; --n)
            out += piece();
        return out;
    }

    // A few pieces inserted and short stretches deleted, at character boundaries.
    std::string revised(std::string base)
    {
        for (size_t n = m_random() % 6; n > 0; --n) {
            size_t at = base.empty() ? 0 : m_random() % (base.size() + 1);
            while (at < base.size() && is_continuation_byte(base[at]))
                ++at;
            if (m_random() % 2 == 0 || base.empty()) {
                base.insert(at, piece());
            } else {
                // Cuts 1 to 8 bytes, then on to the end of the character reached. With `at` at the
                // end of the text nothing is erased.
                size_t end = std::min(base.size(), at + 1 + m_random() % 8);
                while (end < base.size() && is_continuation_byte(base[end]))
                    ++end;
                base.erase(at, end - at);
            }
        }
        return base;
    }

private:
    static bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
    std::string const& piece() { return m_pieces[m_random() % m_pieces.size()]; }

    std::mt19937_64 m_random;
    // The single blank is listed twice and so is drawn twice as often as any other piece.
    std::vector<std::string> const m_pieces = { "rent", "Tenant", "shall", "pay", "the", "\u00A3", "5", ",", ".", " ", " ", "  ", "\t", "|", "(", ")", "\u2019", "\u2014", "...", "caf\u00E9", "20.000" };
};

}
