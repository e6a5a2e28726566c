#include "stdx/MultiPatternMatcher.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <numeric>

namespace quarvel::stdx {

ErrorOr<MultiPatternMatcher> MultiPatternMatcher::build(std::span<std::string const> patterns, size_t max_states, size_t dense_transitions)
{
    MultiPatternMatcher matcher;
    matcher.m_pattern_count = patterns.size();
    for (auto const& pattern : patterns)
        matcher.m_longest_pattern = std::max(matcher.m_longest_pattern, pattern.size());
    max_states = std::min<size_t>(max_states, std::numeric_limits<uint32_t>::max());

    // Most text in a document is UTF-8, where letters outside ASCII take two bytes or more. A
    // two-byte character, a lead byte 0xC2..0xDF and a continuation byte, is read as one symbol,
    // so that a search takes one step for it. A match then falls on symbol boundaries in the
    // text unless its pattern starts with a continuation byte or ends with a lead byte; those,
    // or more distinct symbols than a class byte holds, leave every byte a symbol of its own.
    matcher.m_pairs = std::none_of(patterns.begin(), patterns.end(), [](std::string const& pattern) {
        return !pattern.empty() && (is_continuation(static_cast<unsigned char>(pattern.front())) || is_pair_lead(static_cast<unsigned char>(pattern.back())));
    });
    std::vector<std::vector<uint16_t>> symbols(patterns.size());
    std::vector<size_t> counts(symbol_count, 0);
    auto read_symbols = [&] {
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t index = 0; index < patterns.size(); ++index) {
            auto const* bytes = reinterpret_cast<unsigned char const*>(patterns[index].data());
            size_t const size = patterns[index].size();
            symbols[index].clear();
            for (size_t at = 0; at < size;) {
                uint32_t const symbol = matcher.symbol_at(bytes, at, size);
                symbols[index].push_back(static_cast<uint16_t>(symbol));
                ++counts[symbol];
            }
        }
        return static_cast<size_t>(std::count_if(counts.begin(), counts.end(), [](size_t count) { return count != 0; }));
    };
    size_t used = read_symbols();
    if (matcher.m_pairs && used > 255) {
        matcher.m_pairs = false;
        used = read_symbols();
    }

    // Symbols that no pattern holds share class 0; every other symbol gets its own class, the
    // commonest first, so that the columns of transitions a search reads most lie together.
    // All 256 bytes used: each is its own class.
    uint32_t classes = 1;
    if (used == 256) {
        classes = 256;
        for (uint32_t byte = 0; byte < 256; ++byte)
            matcher.m_classes[byte] = static_cast<uint8_t>(byte);
    } else {
        std::vector<uint16_t> by_count(symbol_count);
        std::iota(by_count.begin(), by_count.end(), uint16_t(0));
        std::stable_sort(by_count.begin(), by_count.end(), [&](uint16_t a, uint16_t b) { return counts[a] > counts[b]; });
        for (uint16_t symbol : by_count) {
            if (counts[symbol] != 0)
                matcher.m_classes[symbol] = static_cast<uint8_t>(classes++);
        }
    }
    // The bytes each class stands for, which states count their depth in.
    std::array<uint8_t, 256> class_length {};
    for (uint32_t symbol = 0; symbol < symbol_count; ++symbol) {
        if (counts[symbol] != 0)
            class_length[matcher.m_classes[symbol]] = symbol < 256 ? 1 : 2;
    }

    // The trie, with sparse children while it grows, in the order its states were made.
    std::vector<std::map<uint8_t, uint32_t>> children(1);
    std::vector<Ending> own_endings(1);
    for (size_t index = 0; index < patterns.size(); ++index) {
        auto const& pattern = patterns[index];
        if (pattern.empty())
            continue;
        uint32_t state = 0;
        for (uint16_t symbol : symbols[index]) {
            uint8_t cls = matcher.m_classes[symbol];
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

    uint32_t const dense = static_cast<uint32_t>(std::clamp<size_t>(dense_transitions / classes, 1, count));
    // Transitions of the dense states by their breadth-first numbers, laid out for the search below.
    std::vector<uint32_t> rows(static_cast<size_t>(dense) * classes, 0);
    std::vector<Ending> endings(count);
    std::vector<uint32_t> depths(count, 0);
    std::vector<uint32_t> failures(count, 0);
    // A transition while the states are numbered breadth first.
    auto step = [&](uint32_t state, uint8_t cls) {
        while (state >= dense) {
            auto const& own = children[order[state]];
            if (auto found = own.find(cls); found != own.end())
                return number[found->second];
            state = failures[state];
        }
        return rows[static_cast<size_t>(state) * classes + cls];
    };
    for (uint32_t state = 0; state < count; ++state) {
        auto const& own = children[order[state]];
        uint32_t const failure = failures[state];
        // The longest pattern ending here: its own, else the longest of its failure state.
        Ending const& mine = own_endings[order[state]];
        endings[state] = mine.length != 0 || state == 0 ? mine : endings[failure];
        if (state < dense) {
            uint32_t* row = &rows[static_cast<size_t>(state) * classes];
            for (uint32_t cls = 0; state != 0 && cls < classes; ++cls)
                row[cls] = step(failure, static_cast<uint8_t>(cls));
            for (auto const& [cls, child] : own)
                row[cls] = number[child];
        }
        for (auto const& [cls, child] : own) {
            uint32_t const target = number[child];
            depths[target] = depths[state] + class_length[cls];
            failures[target] = state == 0 ? 0 : step(failure, cls);
        }
    }

    // The sparse states renumbered depth first, so that the states of one pattern, which a
    // search steps through in turn, lie side by side in memory, a state's first edge leading
    // to the next one. A sparse state's children are sparse too (deeper, numbered later).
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
    std::vector<uint32_t> breadth_first(count);
    for (uint32_t state = 0; state < count; ++state)
        breadth_first[renumbered[state]] = state;

    // The search knows a state by its place: the dense ones first, breadth first, then the
    // sparse ones, depth first.
    matcher.m_dense_count = dense;
    matcher.m_class_count = classes;
    matcher.m_state_count = static_cast<uint32_t>(count);
    matcher.m_columns.resize(static_cast<size_t>(dense) * classes);
    for (uint32_t state = 0; state < dense; ++state) {
        for (uint32_t cls = 0; cls < classes; ++cls)
            matcher.m_columns[static_cast<size_t>(cls) * dense + state] = renumbered[rows[static_cast<size_t>(state) * classes + cls]];
    }
    matcher.m_depths.resize(count);
    matcher.m_endings.resize(count);
    matcher.m_ends.resize(count);
    for (uint32_t place = 0; place < count; ++place) {
        uint32_t const state = breadth_first[place];
        matcher.m_depths[place] = depths[state];
        matcher.m_endings[place] = endings[state];
        matcher.m_ends[place] = endings[state].length != 0;
    }
    matcher.m_sparse.resize(count - dense);
    for (uint32_t place = dense; place < count; ++place) {
        uint32_t const state = breadth_first[place];
        auto& sparse = matcher.m_sparse[place - dense];
        sparse.failure = renumbered[failures[state]];
        auto const& own = children[order[state]];
        if (own.empty())
            continue;
        sparse.first_class = own.begin()->first;
        sparse.other_edges = static_cast<uint32_t>(matcher.m_edges.size());
        sparse.other_count = static_cast<uint8_t>(own.size() - 1);
        for (auto it = std::next(own.begin()); it != own.end(); ++it)
            matcher.m_edges.push_back(Edge { it->first, renumbered[number[it->second]] });
    }
    return matcher;
}

std::vector<MultiPatternMatcher::Match> MultiPatternMatcher::find_all(std::string_view text) const
{
    std::vector<Match> matches;
    find_all(text, matches);
    return matches;
}

void MultiPatternMatcher::find_all(std::string_view text, std::vector<Match>& matches) const
{
    matches.clear();
    if (m_state_count <= 1)
        return;
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    uint32_t state = 0;
    size_t at = 0;
    while (at < size) {
        // Most of the text lies between matches: only the state changes there.
        state = next(state, class_at(bytes, at, size));
        while (!m_ends[state] && at < size)
            state = next(state, class_at(bytes, at, size));
        if (!m_ends[state])
            return;

        // A pattern ends before `at`: the longest there is the best match so far. On until no
        // later match can start at or before it, or the text ends.
        Ending ending = m_endings[state];
        Match best { at - ending.length, at, ending.pattern };
        // A pattern ended past the best match: the text after it must be searched again.
        bool ended_past_best = false;
        while (best.start + m_depths[state] >= at && at < size) {
            state = next(state, class_at(bytes, at, size));
            if (!m_ends[state])
                continue;
            ending = m_endings[state];
            size_t const start = at - ending.length;
            if (start < best.start || (start == best.start && at > best.end))
                best = Match { start, at, ending.pattern };
            else if (at > best.end)
                ended_past_best = true;
        }
        matches.push_back(best);
        // The state goes on from here when it spans only text after the match and no pattern
        // ended there; else the search starts again right after the match.
        if (ended_past_best || m_depths[state] > at - best.end) {
            at = best.end;
            state = 0;
        }
    }
}

}
