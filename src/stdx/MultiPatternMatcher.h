#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {

// Finds many patterns at once (Aho–Corasick over bytes: states near the start, where a search
// spends most of its time, have a full row of transitions over the classes of bytes the
// patterns use; deeper states keep only their own edges and fall back along failure links, so
// the tables stay small enough for the processor's caches). Matches are leftmost-longest and never overlap: at each
// place the earliest start wins, then the longest pattern there; the search goes on after the
// match. Case-sensitive, byte for byte. Empty patterns never match.
class MultiPatternMatcher {
public:
    struct Match {
        size_t start { 0 };
        size_t end { 0 };
        // The index of the pattern in the list it was built from (the first of equal ones).
        uint32_t pattern { 0 };

        bool operator==(Match const&) const = default;
    };

    // Refused past `max_states` states (bytes of the patterns, less shared prefixes).
    static ErrorOr<MultiPatternMatcher> build(std::span<std::string const> patterns, size_t max_states = size_t(1) << 24);

    std::vector<Match> find_all(std::string_view text) const;
    size_t pattern_count() const { return m_pattern_count; }

private:
    static constexpr uint32_t no_row = UINT32_MAX;
    // States this close to the start have a full row of transitions.
    static constexpr uint32_t dense_depth = 2;

    struct State {
        // Length of the longest pattern ending here (0: none), and which.
        uint32_t match_length { 0 };
        uint32_t pattern { 0 };
        // Bytes from the start state.
        uint32_t depth { 0 };
        uint32_t failure { 0 };
        // Its row in the dense table, or its own edges.
        uint32_t row { no_row };
        uint32_t first_edge { 0 };
        uint32_t edge_count { 0 };
    };
    struct Edge {
        uint32_t byte_class;
        uint32_t target;
    };

    uint32_t next_state(uint32_t state, uint8_t byte_class) const;

    // Byte to its class.
    uint8_t m_classes[256] {};
    uint32_t m_class_count { 1 };
    // Full rows, `m_class_count` transitions each.
    std::vector<uint32_t> m_rows;
    std::vector<Edge> m_edges;
    std::vector<State> m_states;
    size_t m_pattern_count { 0 };
};

}
