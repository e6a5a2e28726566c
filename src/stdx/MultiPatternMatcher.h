#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {

// Finds many patterns at once (Aho–Corasick over bytes, a two-byte UTF-8 character read as one
// symbol where that cannot change a match). The states nearest the start (breadth first), where
// a search spends most of its time, have a transition for every class of symbols the patterns
// use, as many as `dense_transitions` allows; deeper states keep only their own edges and fall
// back along failure links, so the tables stay small enough for the processor's caches, and are
// numbered depth first, so that the states of one pattern lie side by side. Matches are
// leftmost-longest and never overlap: at each place the earliest start wins, then the longest
// pattern there; the search goes on after the match. Case-sensitive, byte for byte. Empty
// patterns never match.
class MultiPatternMatcher {
public:
    struct Match {
        size_t start { 0 };
        size_t end { 0 };
        // The index of the pattern in the list it was built from (the first of equal ones).
        uint32_t pattern { 0 };

        bool operator==(Match const&) const = default;
    };

    static constexpr size_t default_dense_transitions = size_t(1) << 18;

    // Refused past `max_states` states (symbols of the patterns, less shared prefixes).
    static ErrorOr<MultiPatternMatcher> build(std::span<std::string const> patterns, size_t max_states = size_t(1) << 24, size_t dense_transitions = default_dense_transitions);

    std::vector<Match> find_all(std::string_view text) const;
    // The same into `matches` (emptied first), whose storage a caller may keep for the next text.
    void find_all(std::string_view text, std::vector<Match>& matches) const;
    size_t pattern_count() const { return m_pattern_count; }
    // The bytes of the longest pattern: a match that starts that far before a text's end lies
    // wholly within it.
    size_t longest_pattern() const { return m_longest_pattern; }

private:
    // A state past the dense ones: where it falls back to and its edges. Its first edge leads to
    // the next state (numbered depth first); most have no other.
    static constexpr uint16_t no_class = 256;
    struct SparseState {
        uint32_t failure { 0 };
        // The first of the other edges in `m_edges`.
        uint32_t other_edges { 0 };
        uint16_t first_class { no_class };
        uint8_t other_count { 0 };
    };
    struct Edge {
        uint32_t byte_class;
        uint32_t target;
    };
    // The longest pattern ending at a state (length 0: none), and which.
    struct Ending {
        uint32_t length { 0 };
        uint32_t pattern { 0 };
    };

    // The transition from a state on a symbol's class. A dense state's transitions lie in one
    // column per class, so that a step is a single load at an address the class gives ahead.
    uint32_t next(uint32_t state, uint8_t symbol_class) const
    {
        while (state >= m_dense_count) {
            SparseState const& sparse = m_sparse[state - m_dense_count];
            if (sparse.first_class == symbol_class)
                return state + 1;
            if (sparse.other_count != 0) {
                Edge const* edge = m_edges.data() + sparse.other_edges;
                for (Edge const* end = edge + sparse.other_count; edge != end; ++edge) {
                    if (edge->byte_class == symbol_class)
                        return edge->target;
                }
            }
            state = sparse.failure;
        }
        return m_columns[static_cast<size_t>(symbol_class) * m_dense_count + state];
    }

    // The symbols a search reads: each byte by itself, then, after 256, each two-byte UTF-8
    // character (lead 0xC2..0xDF).
    static constexpr uint32_t symbol_count = 256 + 32 * 64;
    static bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
    static bool is_pair_lead(unsigned char byte) { return byte >= 0xC2 && byte <= 0xDF; }
    // The symbol at `at`, which moves past it.
    uint32_t symbol_at(unsigned char const* bytes, size_t& at, size_t size) const
    {
        uint32_t const lead = bytes[at];
        uint32_t const next = at + 1 < size ? bytes[at + 1] : 0;
        bool const pair = m_pairs && lead - 0xC2 < 30 && (next & 0xC0) == 0x80;
        at += 1 + pair;
        return pair ? 256 + ((lead & 0x1F) << 6 | (next & 0x3F)) : lead;
    }
    uint8_t class_at(unsigned char const* bytes, size_t& at, size_t size) const { return m_classes[symbol_at(bytes, at, size)]; }

    // Symbol to its class.
    uint8_t m_classes[symbol_count] {};
    bool m_pairs { false };
    uint32_t m_class_count { 1 };
    uint32_t m_dense_count { 1 };
    uint32_t m_state_count { 0 };
    std::vector<uint32_t> m_columns;
    // By state: whether a pattern ends there, the bytes it spans, the longest pattern ending there.
    std::vector<uint8_t> m_ends;
    std::vector<uint32_t> m_depths;
    std::vector<Ending> m_endings;
    std::vector<SparseState> m_sparse;
    std::vector<Edge> m_edges;
    size_t m_pattern_count { 0 };
    size_t m_longest_pattern { 0 };
};

}
