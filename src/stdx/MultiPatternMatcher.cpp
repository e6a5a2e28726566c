#include "stdx/MultiPatternMatcher.h"

#include <algorithm>
#include <map>

namespace quarvel::stdx {

ErrorOr<MultiPatternMatcher> MultiPatternMatcher::build(std::span<std::string const> patterns, size_t max_states, size_t dense_transitions)
{
    MultiPatternMatcher matcher;
    matcher.m_pattern_count = patterns.size();
    // State numbers leave the top bit to `ends_pattern`.
    max_states = std::min<size_t>(max_states, ends_pattern);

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

    // The trie, with sparse children while it grows, in the order its states were made.
    std::vector<std::map<uint8_t, uint32_t>> children(1);
    std::vector<Ending> own_endings(1);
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
            if (children.size() >= max_states)
                return Report("the patterns need more states than allowed");
            uint32_t next = static_cast<uint32_t>(children.size());
            children[state].emplace(cls, next);
            children.emplace_back();
            own_endings.emplace_back();
            state = next;
        }
        if (own_endings[state].length == 0)
            own_endings[state] = Ending { static_cast<uint32_t>(pattern.size()), static_cast<uint32_t>(index) };
    }

    // Numbered breadth first: a state's failure is shallower, so it comes before the state.
    size_t const count = children.size();
    std::vector<uint32_t> order { 0 };
    order.reserve(count);
    std::vector<uint32_t> number(count, 0);
    for (size_t k = 0; k < order.size(); ++k) {
        for (auto const& [cls, child] : children[order[k]]) {
            number[child] = static_cast<uint32_t>(order.size());
            order.push_back(child);
        }
    }

    matcher.m_dense_count = static_cast<uint32_t>(std::clamp<size_t>(dense_transitions / classes, 1, count));
    matcher.m_rows.assign(static_cast<size_t>(matcher.m_dense_count) * classes, 0);
    matcher.m_sparse.resize(count - matcher.m_dense_count);
    matcher.m_endings.resize(count);
    std::vector<uint32_t> depths(count, 0);
    std::vector<uint32_t> failures(count, 0);
    for (uint32_t state = 0; state < count; ++state) {
        auto const& own = children[order[state]];
        uint32_t const failure = failures[state];
        // The longest pattern ending here: its own, else the longest of its failure state.
        Ending const& mine = own_endings[order[state]];
        matcher.m_endings[state] = mine.length != 0 || state == 0 ? mine : matcher.m_endings[failure];
        if (state < matcher.m_dense_count) {
            uint32_t* row = &matcher.m_rows[static_cast<size_t>(state) * classes];
            for (uint32_t cls = 0; cls < classes; ++cls)
                row[cls] = state == 0 ? 0 : matcher.next(failure, static_cast<uint8_t>(cls)) & ~ends_pattern;
            for (auto const& [cls, child] : own)
                row[cls] = number[child];
        } else {
            auto& sparse = matcher.m_sparse[state - matcher.m_dense_count];
            sparse.failure = failure;
            sparse.depth = depths[state];
            sparse.edge_count = static_cast<uint16_t>(own.size());
            if (own.size() == 1) {
                sparse.edge_class = own.begin()->first;
                sparse.edge = number[own.begin()->second];
            } else {
                sparse.edge = static_cast<uint32_t>(matcher.m_edges.size());
                for (auto const& [cls, child] : own)
                    matcher.m_edges.push_back(Edge { cls, number[child] });
            }
        }
        for (auto const& [cls, child] : own) {
            uint32_t const target = number[child];
            depths[target] = depths[state] + 1;
            failures[target] = state == 0 ? 0 : matcher.next(failure, cls) & ~ends_pattern;
        }
    }

    // The sparse states renumbered depth first, so that the states of one pattern, which a
    // search steps through in turn, lie side by side in memory. A sparse state's children are
    // sparse too (deeper, numbered later).
    uint32_t const dense = matcher.m_dense_count;
    std::vector<uint32_t> renumbered(count);
    for (uint32_t state = 0; state < dense; ++state)
        renumbered[state] = state;
    uint32_t next_number = dense;
    std::vector<uint32_t> stack;
    for (uint32_t state = 0; state < dense; ++state) {
        for (auto const& [cls, child] : children[order[state]]) {
            if (number[child] < dense)
                continue;
            stack.push_back(number[child]);
            while (!stack.empty()) {
                uint32_t const deeper = stack.back();
                stack.pop_back();
                renumbered[deeper] = next_number++;
                auto const& below = children[order[deeper]];
                for (auto it = below.rbegin(); it != below.rend(); ++it)
                    stack.push_back(number[it->second]);
            }
        }
    }
    for (auto& target : matcher.m_rows)
        target = renumbered[target];
    for (auto& edge : matcher.m_edges)
        edge.target = renumbered[edge.target];
    std::vector<SparseState> sparse_states(matcher.m_sparse.size());
    std::vector<Ending> endings(count);
    for (uint32_t state = 0; state < count; ++state) {
        endings[renumbered[state]] = matcher.m_endings[state];
        if (state < dense)
            continue;
        SparseState moved = matcher.m_sparse[state - dense];
        moved.failure = renumbered[moved.failure];
        if (moved.edge_count == 1)
            moved.edge = renumbered[moved.edge];
        sparse_states[renumbered[state] - dense] = moved;
    }
    matcher.m_sparse = std::move(sparse_states);
    matcher.m_endings = std::move(endings);

    // Every transition says whether its target ends a pattern.
    auto mark = [&](uint32_t& target) {
        if (matcher.m_endings[target].length != 0)
            target |= ends_pattern;
    };
    for (auto& target : matcher.m_rows)
        mark(target);
    for (auto& edge : matcher.m_edges)
        mark(edge.target);
    for (auto& sparse : matcher.m_sparse) {
        if (sparse.edge_count == 1)
            mark(sparse.edge);
    }
    matcher.m_dense_depths.assign(depths.begin(), depths.begin() + matcher.m_dense_count);
    return matcher;
}

std::vector<MultiPatternMatcher::Match> MultiPatternMatcher::find_all(std::string_view text) const
{
    std::vector<Match> matches;
    if (m_endings.size() <= 1)
        return matches;
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    size_t position = 0;
    while (position < size) {
        uint32_t state = 0;
        bool found = false;
        Match best;
        for (size_t at = position; at < size; ++at) {
            uint32_t const transition = next(state, m_classes[bytes[at]]);
            state = transition & ~ends_pattern;
            if (transition & ends_pattern) {
                Ending const& ending = m_endings[state];
                size_t const start = at + 1 - ending.length;
                if (!found || start < best.start || (start == best.start && at + 1 > best.end)) {
                    best = Match { start, at + 1, ending.pattern };
                    found = true;
                }
            }
            // No later match can start at or before the best one: it is final.
            if (found && best.start + depth(state) < at + 1)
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
