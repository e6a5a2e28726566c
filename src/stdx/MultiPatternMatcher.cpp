#include "stdx/MultiPatternMatcher.h"

#include <algorithm>
#include <deque>
#include <map>

namespace quarvel::stdx {

ErrorOr<MultiPatternMatcher> MultiPatternMatcher::build(std::span<std::string const> patterns, size_t max_table_entries)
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
    // 256 used bytes need 257 classes: fold the last into class 0 only if nothing is unused.
    if (classes > 256) {
        classes = 256;
        for (int byte = 0; byte < 256; ++byte)
            matcher.m_classes[byte] = static_cast<uint8_t>(byte);
    }
    matcher.m_class_count = classes;

    // The trie, with sparse children while it grows.
    std::vector<std::map<uint8_t, uint32_t>> children(1);
    matcher.m_states.resize(1);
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
            uint32_t next = static_cast<uint32_t>(matcher.m_states.size());
            if ((static_cast<size_t>(next) + 1) * classes > max_table_entries)
                return Report("the patterns need more transitions than allowed");
            children[state].emplace(cls, next);
            children.emplace_back();
            matcher.m_states.push_back(State { 0, 0, matcher.m_states[state].depth + 1 });
            state = next;
        }
        if (matcher.m_states[state].match_length == 0)
            matcher.m_states[state] = State { static_cast<uint32_t>(pattern.size()), static_cast<uint32_t>(index), matcher.m_states[state].depth };
    }

    // Breadth first: each state's failure is shallower and already complete.
    size_t const count = matcher.m_states.size();
    matcher.m_table.assign(count * classes, 0);
    std::vector<uint32_t> failure(count, 0);
    std::deque<uint32_t> queue;
    for (auto const& [cls, child] : children[0]) {
        matcher.m_table[cls] = child;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        uint32_t state = queue.front();
        queue.pop_front();
        uint32_t fail = failure[state];
        // The longest pattern ending here: its own, else the longest of its failure state.
        if (matcher.m_states[state].match_length == 0 && matcher.m_states[fail].match_length != 0) {
            matcher.m_states[state].match_length = matcher.m_states[fail].match_length;
            matcher.m_states[state].pattern = matcher.m_states[fail].pattern;
        }
        uint32_t* row = &matcher.m_table[static_cast<size_t>(state) * classes];
        uint32_t const* fail_row = &matcher.m_table[static_cast<size_t>(fail) * classes];
        std::copy(fail_row, fail_row + classes, row);
        for (auto const& [cls, child] : children[state]) {
            row[cls] = child;
            failure[child] = fail_row[cls];
            queue.push_back(child);
        }
    }
    return matcher;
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
            state = m_table[static_cast<size_t>(state) * m_class_count + m_classes[bytes[at]]];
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
