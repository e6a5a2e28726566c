/*
 * Builds the suffix automaton token by token, adding one state per token and sometimes a clone,
 * and files each transition in one of three stores: the start array, a state's inline pair or the
 * hash table. `add_transition` picks the store, and `target` has to look in the same one. `build`
 * empties what the previous text left before it adds the start state, so the order of its first
 * steps matters.
 */
#include "comparison/SuffixAutomaton.h"

#include <bit>

namespace quarvel::comparison {

uint32_t SuffixAutomaton::add_state(uint32_t length, uint32_t link, uint32_t first_end)
{
    m_states.push_back(State { length, link, first_end, 0, 0, none, none });
    return static_cast<uint32_t>(m_states.size() - 1);
}

void SuffixAutomaton::reset_slots(size_t capacity)
{
    // The capacity must be a power of two above 1, since the mask and the shift both come from it:
    // 256 slots give mask 255 and shift 56, so a hash keeps its top 8 bits.
    m_slots.assign(capacity, Slot { 0, none });
    m_slot_count = 0;
    m_mask = capacity - 1;
    m_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
}

void SuffixAutomaton::insert_slot(uint64_t key, uint32_t target)
{
    // At most half the slots are taken, so a probe for a missing key meets a free one and ends.
    if (2 * (m_slot_count + 1) > m_slots.size()) {
        std::vector<Slot> old = std::move(m_slots);
        reset_slots(2 * old.size());
        for (Slot const& entry : old) {
            if (entry.target != none)
                insert_slot(entry.key, entry.target);
        }
    }
    size_t slot = slot_of(key);
    while (m_slots[slot].target != none)
        slot = (slot + 1) & m_mask;
    m_slots[slot] = Slot { key, target };
    ++m_slot_count;
}

void SuffixAutomaton::add_transition(uint32_t state, uint32_t token, uint32_t target)
{
    // Listed for every state whatever the store, as cloning a state and clearing the start state
    // both walk this list.
    m_tokens.push_back(TokenLink { token, m_states[state].first_token });
    m_states[state].first_token = static_cast<uint32_t>(m_tokens.size() - 1);
    State& from = m_states[state];
    if (state == start)
        m_start_targets[token] = target;
    else if (from.degree == 0)
        from.inline_token = token, from.inline_target = target;
    else
        insert_slot(key_of(state, token), target);
    ++from.degree;
}

uint32_t& SuffixAutomaton::target(uint32_t state, uint32_t token)
{
    // The transition must exist: the probe below passes over free slots and would not end for a
    // missing key.
    if (state == start)
        return m_start_targets[token];
    State& from = m_states[state];
    if (from.inline_token == token)
        return from.inline_target;
    uint64_t key = key_of(state, token);
    size_t slot = slot_of(key);
    while (m_slots[slot].key != key || m_slots[slot].target == none)
        slot = (slot + 1) & m_mask;
    return m_slots[slot].target;
}

void SuffixAutomaton::build(std::span<uint32_t const> text, uint32_t token_bound)
{
    // The start state's transitions of the previous text are cleared one by one.
    if (!m_states.empty()) {
        // Reads the previous text's states and token links, so it must run before they are
        // cleared.
        for (uint32_t link = m_states[start].first_token; link != none; link = m_tokens[link].next)
            m_start_targets[m_tokens[link].token] = none;
    }
    if (m_start_targets.size() < token_bound)
        m_start_targets.resize(token_bound, none);
    m_states.clear();
    m_tokens.clear();
    // Room for half a transition per token besides the inline ones (text needs less); the
    // table grows past that.
    size_t capacity = std::bit_ceil(text.size() + 64);
    if (m_slots.size() != capacity || m_slot_count != 0)
        reset_slots(capacity);
    m_states.reserve(2 * text.size() + 1);
    m_tokens.reserve(3 * text.size() + 1);

    add_state(0, none, 0);
    uint32_t last = start;
    for (size_t position = 0; position < text.size(); ++position) {
        uint32_t token = text[position];
        uint32_t current = add_state(m_states[last].length + 1, none, static_cast<uint32_t>(position));
        uint32_t p = last;
        uint32_t q = none;
        // Each suffix of the text so far that can't yet be followed by the token gets a transition
        // to the new state.
        for (; p != none; p = m_states[p].link) {
            q = next(p, token);
            if (q != none)
                break;
            add_transition(p, token, current);
        }
        last = current;
        if (p == none) {
            m_states[current].link = start;
            continue;
        }
        if (m_states[p].length + 1 == m_states[q].length) {
            m_states[current].link = q;
            continue;
        }
        // State q also reads longer runs that don't end here, so the clone takes over the shorter
        // ones. For tokens a b b, the last b leads from the start (length 0) to the state of "ab"
        // (length 2); a clone of length 1 takes "b".
        uint32_t clone = add_state(m_states[p].length + 1, m_states[q].link, m_states[q].first_end);
        for (uint32_t link = m_states[q].first_token; link != none; link = m_tokens[link].next) {
            uint32_t outgoing = m_tokens[link].token;
            add_transition(clone, outgoing, next(q, outgoing));
        }
        // Shorter suffixes that already lead elsewhere are right as they are, so the walk stops at
        // the first.
        for (; p != none; p = m_states[p].link) {
            uint32_t& to = target(p, token);
            if (to != q)
                break;
            to = clone;
        }
        m_states[q].link = clone;
        m_states[current].link = clone;
    }
}

}
