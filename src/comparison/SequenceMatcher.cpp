#include "comparison/SequenceMatcher.h"

#include "comparison/SuffixAutomaton.h"

#include <algorithm>
#include <unordered_map>

namespace quarvel::comparison {

namespace {

struct Range {
    size_t alo;
    size_t ahi;
    size_t blo;
    size_t bhi;
};

// Finds the longest common run of two ranges; among equally long ones the earliest in the
// original, then the earliest in the modified sequence.
class LongestMatch {
public:
    LongestMatch(std::span<uint32_t const> a, std::span<uint32_t const> b)
        : m_a(a)
        , m_b(b)
    {
        for (uint32_t token : a)
            m_token_bound = std::max(m_token_bound, token + 1);
        for (uint32_t token : b)
            m_token_bound = std::max(m_token_bound, token + 1);
    }

    Match find(Range const& range)
    {
        size_t na = range.ahi - range.alo;
        size_t nb = range.bhi - range.blo;
        if (na == 0 || nb == 0)
            return Match { range.alo, range.blo, 0 };
        // Small ranges: comparing every pair costs less than building an automaton.
        if (na * nb <= 64 * (na + nb))
            return by_pairs(range);
        // An automaton of a sequence from `lo` serves every shorter range from `lo` too: a run
        // lies in the first `limit` tokens when its first end does.
        bool modified_built = m_built == Side::Modified && m_built_lo == range.blo && nb <= m_built_size;
        bool original_built = m_built == Side::Original && m_built_lo == range.alo && na <= m_built_size;
        if (!modified_built && !original_built) {
            if (nb <= na) {
                m_automaton.build(m_b.subspan(range.blo, nb), m_token_bound);
                m_built = Side::Modified;
                m_built_lo = range.blo;
                m_built_size = nb;
            } else {
                m_automaton.build(m_a.subspan(range.alo, na), m_token_bound);
                m_built = Side::Original;
                m_built_lo = range.alo;
                m_built_size = na;
            }
        }
        if (m_built == Side::Modified)
            return by_automaton_over_modified(range);
        return by_automaton_over_original(range);
    }

private:
    Match by_pairs(Range const& range)
    {
        size_t nb = range.bhi - range.blo;
        m_previous.assign(nb + 1, 0);
        m_current.assign(nb + 1, 0);
        Match best { range.alo, range.blo, 0 };
        for (size_t i = range.alo; i < range.ahi; ++i) {
            uint32_t token = m_a[i];
            for (size_t j = 0; j < nb; ++j) {
                uint32_t k = m_b[range.blo + j] == token ? m_previous[j] + 1 : 0;
                m_current[j + 1] = k;
                if (k > best.size)
                    best = Match { i + 1 - k, range.blo + j + 1 - k, k };
            }
            std::swap(m_previous, m_current);
        }
        return best;
    }

    // Reads the original through the automaton of the modified range: at each original
    // position the longest run ending there, and its first place in the modified range.
    Match by_automaton_over_modified(Range const& range)
    {
        Match best { range.alo, range.blo, 0 };
        uint32_t state = SuffixAutomaton::start;
        uint64_t length = 0;
        size_t limit = range.bhi - range.blo;
        for (size_t i = range.alo; i < range.ahi; ++i) {
            advance(state, length, m_a[i], limit);
            if (length > best.size) {
                uint64_t end = range.blo + m_automaton.first_end(state);
                best = Match { i + 1 - length, end + 1 - length, length };
            }
        }
        return best;
    }

    // The other way round, for a modified range longer than the original one: at each
    // modified position the longest run ending there and its first place in the original.
    Match by_automaton_over_original(Range const& range)
    {
        Match best { range.alo, range.blo, 0 };
        uint32_t state = SuffixAutomaton::start;
        uint64_t length = 0;
        size_t limit = range.ahi - range.alo;
        for (size_t j = range.blo; j < range.bhi; ++j) {
            advance(state, length, m_b[j], limit);
            if (length == 0 || length < best.size)
                continue;
            uint64_t i = range.alo + m_automaton.first_end(state) + 1 - length;
            if (length > best.size || i < best.i)
                best = Match { i, j + 1 - length, length };
        }
        return best;
    }

    // Extends the run read so far by `token`, shortening it from the front until it occurs in
    // the automaton's first `limit` tokens.
    void advance(uint32_t& state, uint64_t& length, uint32_t token, size_t limit) const
    {
        while (true) {
            uint32_t next = m_automaton.next(state, token);
            if (next != SuffixAutomaton::none && m_automaton.first_end(next) < limit) {
                state = next;
                ++length;
                return;
            }
            if (state == SuffixAutomaton::start) {
                length = 0;
                return;
            }
            state = m_automaton.link(state);
            length = m_automaton.length(state);
        }
    }

    std::span<uint32_t const> m_a;
    std::span<uint32_t const> m_b;
    enum class Side : uint8_t {
        None,
        Original,
        Modified,
    };

    uint32_t m_token_bound { 0 };
    SuffixAutomaton m_automaton;
    // What the automaton was built over: a side's tokens from `m_built_lo`, `m_built_size` long.
    Side m_built { Side::None };
    size_t m_built_lo { 0 };
    size_t m_built_size { 0 };
    std::vector<uint32_t> m_previous;
    std::vector<uint32_t> m_current;
};

template<typename Token>
std::vector<Opcode> opcodes_of(std::span<Token const> original, std::span<Token const> modified)
{
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(original.size() + modified.size());
    auto intern = [&](std::span<Token const> tokens) {
        std::vector<uint32_t> out;
        out.reserve(tokens.size());
        for (auto const& token : tokens)
            out.push_back(ids.try_emplace(std::string_view(token), static_cast<uint32_t>(ids.size())).first->second);
        return out;
    };
    auto a = intern(original);
    auto b = intern(modified);
    return SequenceMatcher::opcodes_of_ids(a, b);
}

}

std::vector<Match> SequenceMatcher::matching_blocks(std::span<uint32_t const> a, std::span<uint32_t const> b)
{
    LongestMatch longest(a, b);
    std::vector<Match> matches;
    // The left rest of a range is taken next, while the automaton of the range still serves
    // it; the order in which ranges are taken does not change the sorted result.
    std::vector<Range> pending;
    Range next { 0, a.size(), 0, b.size() };
    bool has_next = true;
    while (has_next || !pending.empty()) {
        Range range = next;
        if (has_next) {
            has_next = false;
        } else {
            range = pending.back();
            pending.pop_back();
        }
        Match match = longest.find(range);
        if (match.size == 0)
            continue;
        if (range.alo < match.i && range.blo < match.j) {
            next = Range { range.alo, match.i, range.blo, match.j };
            has_next = true;
        }
        if (match.i + match.size < range.ahi && match.j + match.size < range.bhi)
            pending.push_back(Range { match.i + match.size, range.ahi, match.j + match.size, range.bhi });
        matches.push_back(match);
    }
    std::stable_sort(matches.begin(), matches.end(), [](Match const& x, Match const& y) {
        if (x.i != y.i)
            return x.i < y.i;
        if (x.j != y.j)
            return x.j < y.j;
        return x.size < y.size;
    });

    std::vector<Match> merged;
    Match pending_block;
    for (Match const& match : matches) {
        if (pending_block.i + pending_block.size == match.i && pending_block.j + pending_block.size == match.j) {
            pending_block.size += match.size;
            continue;
        }
        if (pending_block.size != 0)
            merged.push_back(pending_block);
        pending_block = match;
    }
    if (pending_block.size != 0)
        merged.push_back(pending_block);
    merged.push_back(Match { a.size(), b.size(), 0 });
    return merged;
}

std::vector<Opcode> SequenceMatcher::opcodes_of_ids(std::span<uint32_t const> a, std::span<uint32_t const> b)
{
    std::vector<Opcode> out;
    uint64_t i = 0;
    uint64_t j = 0;
    for (Match const& block : matching_blocks(a, b)) {
        if (i < block.i || j < block.j) {
            OpcodeTag tag = i < block.i && j < block.j ? OpcodeTag::Replace : i < block.i ? OpcodeTag::Delete
                                                                                          : OpcodeTag::Insert;
            out.push_back(Opcode { tag, i, block.i, j, block.j });
        }
        i = block.i + block.size;
        j = block.j + block.size;
        if (block.size != 0)
            out.push_back(Opcode { OpcodeTag::Equal, block.i, i, block.j, j });
    }
    return out;
}

std::vector<Opcode> SequenceMatcher::opcodes(std::span<std::string const> original, std::span<std::string const> modified)
{
    return opcodes_of<std::string>(original, modified);
}

std::vector<Opcode> SequenceMatcher::opcodes(std::span<std::string_view const> original, std::span<std::string_view const> modified)
{
    return opcodes_of<std::string_view>(original, modified);
}

}
