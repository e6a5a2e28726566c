#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quarvel::comparison {

// The suffix automaton of a sequence of interned tokens: every run of the sequence is read by
// one path from the start state, and a state knows where its runs first end. Rebuilt in place
// for each range, so its memory is reused.
//
// Transitions are stored where they are cheapest to find: the start state's in an array by
// token, a state's first one inline (most states of text have one), the rest in a hash table.
class SuffixAutomaton {
public:
    static constexpr uint32_t none = UINT32_MAX;
    static constexpr uint32_t start = 0;

    // `token_bound`: every token of the text is smaller.
    void build(std::span<uint32_t const> text, uint32_t token_bound);

    // The state after reading `token` from `state`; `none` when the run does not go on.
    uint32_t next(uint32_t state, uint32_t token) const
    {
        if (state == start)
            return token < m_start_targets.size() ? m_start_targets[token] : none;
        State const& from = m_states[state];
        if (from.inline_token == token && from.degree > 0)
            return from.inline_target;
        if (from.degree <= 1)
            return none;
        uint64_t key = key_of(state, token);
        for (size_t slot = slot_of(key);; slot = (slot + 1) & m_mask) {
            Slot const& entry = m_slots[slot];
            if (entry.target == none)
                return none;
            if (entry.key == key)
                return entry.target;
        }
    }
    // The state of the longest suffix of the state's runs that lies in another state.
    uint32_t link(uint32_t state) const { return m_states[state].link; }
    // The length of the state's longest run.
    uint32_t length(uint32_t state) const { return m_states[state].length; }
    // The index in the text of the last token of the first occurrence of the state's runs.
    uint32_t first_end(uint32_t state) const { return m_states[state].first_end; }

private:
    struct State {
        uint32_t length;
        uint32_t link;
        uint32_t first_end;
        uint32_t degree;
        uint32_t inline_token;
        uint32_t inline_target;
        uint32_t first_token; // the state's outgoing tokens, a list through TokenLink::next
    };
    struct TokenLink {
        uint32_t token;
        uint32_t next;
    };
    // A transition past a state's first, found by its state and token; a free slot has no target.
    struct Slot {
        uint64_t key;
        uint32_t target;
    };

    static uint64_t key_of(uint32_t state, uint32_t token) { return (static_cast<uint64_t>(state) << 32) | token; }
    // Fibonacci hashing: the top bits of the product depend on every bit of the key.
    size_t slot_of(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

    void add_transition(uint32_t state, uint32_t token, uint32_t target);
    // The target of the state's transition on the token, which exists.
    uint32_t& target(uint32_t state, uint32_t token);
    uint32_t add_state(uint32_t length, uint32_t link, uint32_t first_end);
    void insert_slot(uint64_t key, uint32_t target);
    void reset_slots(size_t capacity);

    std::vector<State> m_states;
    std::vector<TokenLink> m_tokens;
    std::vector<uint32_t> m_start_targets;
    std::vector<Slot> m_slots;
    size_t m_slot_count { 0 };
    size_t m_mask { 0 };
    unsigned m_shift { 63 };
};

}
