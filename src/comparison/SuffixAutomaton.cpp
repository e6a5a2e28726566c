#include "comparison/SuffixAutomaton.h"

#include <bit>

namespace quarvel::comparison {

uint32_t SuffixAutomaton::add_state(uint32_t length, uint32_t link, uint32_t first_end)
{
    m_states.push_back(State { length, link, first_end, none });
    return static_cast<uint32_t>(m_states.size() - 1);
}

void SuffixAutomaton::add_transition(uint32_t state, uint32_t token, uint32_t target)
{
    m_tokens.push_back(TokenLink { token, m_states[state].first_token });
    m_states[state].first_token = static_cast<uint32_t>(m_tokens.size() - 1);
    uint64_t key = key_of(state, token);
    size_t slot = slot_of(key);
    while (m_slots[slot].target != none)
        slot = (slot + 1) & m_mask;
    m_slots[slot] = Slot { key, target };
}

SuffixAutomaton::Slot& SuffixAutomaton::transition(uint32_t state, uint32_t token)
{
    uint64_t key = key_of(state, token);
    size_t slot = slot_of(key);
    while (m_slots[slot].key != key || m_slots[slot].target == none)
        slot = (slot + 1) & m_mask;
    return m_slots[slot];
}

void SuffixAutomaton::build(std::span<uint32_t const> text)
{
    m_states.clear();
    m_tokens.clear();
    // At most 2n states and 3n transitions; the table stays at most half full.
    size_t capacity = std::bit_ceil(6 * text.size() + 16);
    m_slots.assign(capacity, Slot { 0, none });
    m_mask = capacity - 1;
    m_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
    m_states.reserve(2 * text.size() + 1);
    m_tokens.reserve(3 * text.size() + 1);

    add_state(0, none, 0);
    uint32_t last = start;
    for (size_t position = 0; position < text.size(); ++position) {
        uint32_t token = text[position];
        uint32_t current = add_state(m_states[last].length + 1, none, static_cast<uint32_t>(position));
        uint32_t p = last;
        uint32_t q = none;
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
        uint32_t clone = add_state(m_states[p].length + 1, m_states[q].link, m_states[q].first_end);
        for (uint32_t link = m_states[q].first_token; link != none; link = m_tokens[link].next) {
            uint32_t outgoing = m_tokens[link].token;
            add_transition(clone, outgoing, next(q, outgoing));
        }
        for (; p != none; p = m_states[p].link) {
            Slot& slot = transition(p, token);
            if (slot.target != q)
                break;
            slot.target = clone;
        }
        m_states[q].link = clone;
        m_states[current].link = clone;
    }
}

}
