#include "stdx/MultiPatternMatcher.h"

#include <algorithm>
#include <deque>
#include <map>

namespace quarvel::stdx {

ErrorOr<MultiPatternMatcher> MultiPatternMatcher::build(std::span<std::string const> patterns, size_t max_states)
{
    MultiPatternMatcher matcher;
    matcher.m_pattern_count = patterns.size();

    // Bytes that no pattern holds share class 0; every other byte gets its own class.
    bool used[256] {};
    for (auto const& pattern : patterns) {
        for (unsigned char byte : pattern)
            used[byte] = true;
    }
    uint32_t classes = 1;
    for (int byte = 0; byte < 256; ++byte)
        matcher.m_classes[byte] = used[byte] ? static_cast<uint8_t>(classes++) : 0;
    // All 256 bytes used: each is its own class.
    if (classes > 256) {
        classes = 256;
        for (int byte = 0; byte < 256; ++byte)
            matcher.m_classes[byte] = static_cast<uint8_t>(byte);
    }
    matcher.m_class_count = classes;

    // The trie, with sparse children while it grows.
    std::vector<std::map<uint8_t, uint32_t>> children(1);
    auto& states = matcher.m_states;
    states.resize(1);
    for (size_t index = 0; index < patterns.size(); ++index) {
        auto const& pattern = patterns[index];
        if (pattern.empty())
            continue;
        uint32_t state = 0;
        for (unsigned char byte : pattern) {
            uint8_t cls = matcher.m_classes[byte];
            auto found = children[state].find(cls);
            if (found != children[state].end()) {
                state = found->second;
                continue;
            }
            if (states.size() >= max_states)
                return Report("the patterns need more states than allowed");
            uint32_t next = static_cast<uint32_t>(states.size());
            children[state].emplace(cls, next);
            children.emplace_back();
            State added;
            added.depth = states[state].depth + 1;
            states.push_back(added);
            state = next;
        }
        if (states[state].match_length == 0) {
            states[state].match_length = static_cast<uint32_t>(pattern.size());
            states[state].pattern = static_cast<uint32_t>(index);
        }
    }

    // Breadth first: a state's failure is shallower, so it is complete before the state.
    std::deque<uint32_t> queue { 0 };
    while (!queue.empty()) {
        uint32_t state = queue.front();
        queue.pop_front();
        State& current = states[state];
        State const& fail = states[current.failure];
        // The longest pattern ending here: its own, else the longest of its failure state.
        if (state != 0 && current.match_length == 0 && fail.match_length != 0) {
            current.match_length = fail.match_length;
            current.pattern = fail.pattern;
        }
        if (current.depth <= dense_depth) {
            current.row = static_cast<uint32_t>(matcher.m_rows.size() / classes);
            matcher.m_rows.resize(matcher.m_rows.size() + classes, 0);
            uint32_t* row = &matcher.m_rows[static_cast<size_t>(current.row) * classes];
            for (uint32_t cls = 0; cls < classes; ++cls)
                row[cls] = state == 0 ? 0 : matcher.next_state(current.failure, static_cast<uint8_t>(cls));
            for (auto const& [cls, child] : children[state])
                row[cls] = child;
        } else {
            current.first_edge = static_cast<uint32_t>(matcher.m_edges.size());
            current.edge_count = static_cast<uint32_t>(children[state].size());
            for (auto const& [cls, child] : children[state])
                matcher.m_edges.push_back(Edge { cls, child });
        }
        for (auto const& [cls, child] : children[state]) {
            states[child].failure = state == 0 ? 0 : matcher.next_state(states[state].failure, cls);
            queue.push_back(child);
        }
    }
    return matcher;
}

uint32_t MultiPatternMatcher::next_state(uint32_t state, uint8_t byte_class) const
{
    while (true) {
        State const& current = m_states[state];
        if (current.row != no_row)
            return m_rows[static_cast<size_t>(current.row) * m_class_count + byte_class];
        Edge const* edge = m_edges.data() + current.first_edge;
        for (Edge const* end = edge + current.edge_count; edge != end; ++edge) {
            if (edge->byte_class == byte_class)
                return edge->target;
        }
        state = current.failure;
    }
}

std::vector<MultiPatternMatcher::Match> MultiPatternMatcher::find_all(std::string_view text) const
{
    std::vector<Match> matches;
    if (m_states.size() <= 1)
        return matches;
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    size_t position = 0;
    while (position < size) {
        uint32_t state = 0;
        bool found = false;
        Match best;
        size_t at = position;
        for (; at < size; ++at) {
            state = next_state(state, m_classes[bytes[at]]);
            State const& info = m_states[state];
            if (info.match_length != 0) {
                size_t start = at + 1 - info.match_length;
                if (!found || start < best.start || (start == best.start && at + 1 > best.end)) {
                    best = Match { start, at + 1, info.pattern };
                    found = true;
                }
            }
            // No later match can start at or before the best one: it is final.
            if (found && best.start + info.depth < at + 1)
                break;
        }
        if (!found)
            break;
        matches.push_back(best);
        position = best.end;
    }
    return matches;
}

}
