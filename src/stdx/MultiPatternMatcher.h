#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {

// Finds many patterns at once (Aho–Corasick over bytes, as one table of transitions over the
// classes of bytes the patterns use). Matches are leftmost-longest and never overlap: at each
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

    // Refused past `max_table_entries` transitions (states times byte classes).
    static ErrorOr<MultiPatternMatcher> build(std::span<std::string const> patterns, size_t max_table_entries = size_t(1) << 26);

    std::vector<Match> find_all(std::string_view text) const;
    size_t pattern_count() const { return m_pattern_count; }

private:
    struct State {
        // Length of the longest pattern ending here (0: none), and which.
        uint32_t match_length { 0 };
        uint32_t pattern { 0 };
        // Bytes from the start state.
        uint32_t depth { 0 };
    };

    // Byte to its class.
    uint8_t m_classes[256] {};
    uint32_t m_class_count { 1 };
    // Transitions, state after state, `m_class_count` each.
    std::vector<uint32_t> m_table;
    std::vector<State> m_states;
    size_t m_pattern_count { 0 };
};

}
