#pragma once

#include <cstdint>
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

// The top-level blocks an edit removed (old indices), inserted (new indices) or changed.
struct EditSummary {
    std::vector<BlockLocation> removed;
    std::vector<BlockLocation> inserted;
    std::vector<BlockLocation> changed;
};

}
