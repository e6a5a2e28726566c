#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::rendering {

// The story a top-level block belongs to.
enum class StoryKind : uint8_t {
    Body,
    Header,
    Footer,
    Footnote,
    Endnote,
    Comment,
};

struct BlockLocation {
    StoryKind story { StoryKind::Body };
    std::string story_id; // header/footer relationship id, note or comment id
    uint64_t section_i { 0 };
    uint64_t index { 0 };  // position among the story's top-level elements
    // Child indices from that block down to the one paragraph a change touched, when it
    // touched no other part of the block; empty for the whole block.
    std::vector<uint64_t> within {};

    bool operator==(BlockLocation const&) const = default;
};

// What an edit did to a document, as the editor saw it: the top-level blocks it removed (old
// indices), inserted (new indices) or changed, and what it changed besides them. The layout
// works out from it which of its stages still hold (EditApplier::take).
struct EditSummary {
    std::vector<BlockLocation> removed;
    std::vector<BlockLocation> inserted;
    std::vector<BlockLocation> changed;
    // Styles changed (a style named, a style added), or the edit reached blocks the lists do
    // not name (a batch, positions from outside).
    bool styles_or_anywhere { false };
    // Sections began or ended.
    bool sections_changed { false };
    // Section properties or settings changed.
    bool page_setup_changed { false };
    // Pages may break elsewhere or change their furniture: a page or section break, a note, a
    // comment, a header or a footer.
    bool pagination_changed { false };
    // The edit ends a paste that went in pieces: the stages' block lists give back the room
    // they grew by.
    bool ends_large_paste { false };
    // A paste going in pieces: about the blocks its later pieces put in after this edit's, for
    // the stages' block lists to make room for them at once rather than move as they grow.
    uint64_t blocks_to_come { 0 };

    // Nothing of a layout made before the edit holds.
    bool lays_out_everything() const { return styles_or_anywhere || sections_changed; }

    // One summary for this edit followed by `later`, whose indices count the blocks as this
    // one left them: removals at the indices before this edit, insertions and changes at those
    // after `later`.
    EditSummary then(EditSummary const& later) const;
};

// Where blocks stand after an edit took out those at `removed` (their indices as they stood)
// and put in those at `inserted` (as they stand), both ascending: each insertion goes in before
// the block standing at its index once those before it are in. Asked of ascending indices.
class MovedIndices {
public:
    MovedIndices(std::span<uint64_t const> removed, std::span<uint64_t const> inserted)
        : m_removed(removed)
        , m_inserted(inserted)
    {
    }

    // Where the block that stood at `before` stands now; nothing when it was taken out.
    std::optional<uint64_t> after(uint64_t before)
    {
        while (m_gone < m_removed.size() && m_removed[m_gone] < before)
            ++m_gone;
        if (m_gone < m_removed.size() && m_removed[m_gone] == before)
            return std::nullopt;
        uint64_t const left = before - m_gone;
        while (m_put_in < m_inserted.size() && m_inserted[m_put_in] <= left + m_put_in)
            ++m_put_in;
        return left + m_put_in;
    }

private:
    std::span<uint64_t const> m_removed;
    std::span<uint64_t const> m_inserted;
    size_t m_gone { 0 };
    size_t m_put_in { 0 };
};

}
