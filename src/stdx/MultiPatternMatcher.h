#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {

// Finds many patterns at once (Aho–Corasick over bytes). The states nearest the start (breadth
// first), where a search spends most of its time, have a full row of transitions over the
// classes of bytes the patterns use, as many as `dense_transitions` allows; deeper states keep
// only their own edges and fall back along failure links, so the tables stay small enough for
// the processor's caches, and are numbered depth first, so that the states of one pattern lie
// side by side. A transition says whether a pattern ends at its target. Matches are leftmost-longest
// and never overlap: at each place the earliest start wins, then the longest pattern there;
// the search goes on after the match. Case-sensitive, byte for byte. Empty patterns never
// match.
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

    // Refused past `max_states` states (bytes of the patterns, less shared prefixes).
    static ErrorOr<MultiPatternMatcher> build(std::span<std::string const> patterns, size_t max_states = size_t(1) << 24, size_t dense_transitions = default_dense_transitions);

    std::vector<Match> find_all(std::string_view text) const;
    size_t pattern_count() const { return m_pattern_count; }

private:
    // Set in a transition whose target ends a pattern.
    static constexpr uint32_t ends_pattern = uint32_t(1) << 31;

    // A state past the dense ones: its edges, where it falls back to and its depth, in one
    // piece so that a step through it reads one place. Most have one edge, held here.
    struct SparseState {
        uint32_t failure { 0 };
        uint32_t depth { 0 };
        // The one edge's target, or the first of its edges in `m_edges`.
        uint32_t edge { 0 };
        uint16_t edge_count { 0 };
        uint8_t edge_class { 0 };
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

    // The transition from a state on a byte class, `ends_pattern` included.
    uint32_t next(uint32_t state, uint8_t byte_class) const
    {
        while (state >= m_dense_count) {
            SparseState const& sparse = m_sparse[state - m_dense_count];
            if (sparse.edge_count == 1) {
                if (sparse.edge_class == byte_class)
                    return sparse.edge;
            } else {
                Edge const* edge = m_edges.data() + sparse.edge;
                for (Edge const* end = edge + sparse.edge_count; edge != end; ++edge) {
                    if (edge->byte_class == byte_class)
                        return edge->target;
                }
            }
            state = sparse.failure;
        }
        return m_rows[static_cast<size_t>(state) * m_class_count + byte_class];
    }
    uint32_t depth(uint32_t state) const { return state < m_dense_count ? m_dense_depths[state] : m_sparse[state - m_dense_count].depth; }

    // Byte to its class.
    uint8_t m_classes[256] {};
    uint32_t m_class_count { 1 };
    // States below this number have a full row each in `m_rows`.
    uint32_t m_dense_count { 1 };
    std::vector<uint32_t> m_rows;
    std::vector<SparseState> m_sparse;
    std::vector<Edge> m_edges;
    std::vector<Ending> m_endings;
    // Bytes from the start state, of the dense states.
    std::vector<uint32_t> m_dense_depths;
    size_t m_pattern_count { 0 };
};

}
