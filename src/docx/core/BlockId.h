#pragma once

#include <cstdint>

namespace quarvel::docx {

// Runtime id of a block (paragraph, content control, table, row, cell); never read from or
// written to a file.
using BlockId = uint32_t;

// Draws the next id from the process-wide counter (the first is 666; wraps after 2^32).
BlockId next_block_id();
// How many ids this thread has drawn.
uint64_t block_ids_drawn_on_this_thread();

// A block's id as its record holds it: drawn when the record comes into being and drawn
// afresh when the record is copied; moving keeps it. As the first field of a block record,
// it is drawn before the ids of the blocks inside, so a copy draws its ids in document order.
class BlockIdentity {
public:
    BlockIdentity()
        : m_id(next_block_id())
    {
    }
    BlockIdentity(BlockIdentity const&)
        : m_id(next_block_id())
    {
    }
    BlockIdentity& operator=(BlockIdentity const&)
    {
        m_id = next_block_id();
        return *this;
    }
    BlockIdentity(BlockIdentity&&) = default;
    BlockIdentity& operator=(BlockIdentity&&) = default;

    // A new id for a record that becomes a new block in place.
    void renew() { m_id = next_block_id(); }
    // The id of another block, for a copy that stands for the same block (a styled copy of
    // the document that the layout reports against the model).
    void keep_id_of(BlockIdentity const& other) { m_id = other.m_id; }

    BlockId value() const { return m_id; }
    operator BlockId() const { return m_id; }

private:
    BlockId m_id;
};

}
