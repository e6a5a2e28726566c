#pragma once

#include "rendering/EditSummary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::rendering {

// Whether a page is the first of its section.
enum class SectionPage : uint8_t {
    Later,
    First,
};

// A story of the document: the body, a header or footer (shown on a page, or by the
// relationship id of its part), or the footnote, endnote or comment with a w:id.
struct Story {
    StoryKind kind { StoryKind::Body };
    // A header or footer by the page (from 1) that shows it; 0 when `part_id` names it.
    uint32_t page { 0 };
    std::string part_id;
    // The w:id of a note or a comment.
    int64_t id { 0 };
    // Whether that page opens its section (page 1 always does).
    SectionPage section_page { SectionPage::Later };

    static Story body() { return Story {}; }
    static Story header_on_page(uint32_t page, SectionPage place = SectionPage::Later) { return Story { StoryKind::Header, page, {}, 0, place }; }
    static Story footer_on_page(uint32_t page, SectionPage place = SectionPage::Later) { return Story { StoryKind::Footer, page, {}, 0, place }; }
    static Story header_part(std::string id) { return Story { StoryKind::Header, 0, std::move(id), 0 }; }
    static Story footer_part(std::string id) { return Story { StoryKind::Footer, 0, std::move(id), 0 }; }
    static Story footnote(int64_t id) { return Story { StoryKind::Footnote, 0, {}, id }; }
    static Story endnote(int64_t id) { return Story { StoryKind::Endnote, 0, {}, id }; }
    static Story comment(int64_t id) { return Story { StoryKind::Comment, 0, {}, id }; }

    bool operator==(Story const&) const = default;
};

// One top-level block of a story: its section and its index in the story (for the body,
// counted across sections).
struct BlockReference {
    Story story;
    uint64_t section_i { 0 };
    uint64_t index { 0 };

    // The reference of an edit summary's location; nothing when a note or comment id does
    // not read as a number.
    static std::optional<BlockReference> from_location(BlockLocation const&);
};

}
