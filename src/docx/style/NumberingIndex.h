#pragma once

#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/paragraph/PPr.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace quarvel::docx {

class Docx;
class StyleSheet;

// The level definition in effect for a numbered paragraph.
struct NumberingLevel {
    // The w:lvl: the abstract definition's, or the one a level override of the instance holds.
    Lvl const* lvl { nullptr };
    // The level index asked for (for a level found through the paragraph style, its w:ilvl).
    uint64_t index { 0 };
    // The numbering instance the level was found through, after any w:numStyleLink.
    uint64_t num_id { 0 };
    uint64_t abstract_num_id { 0 };
    // The start value the instance's override of this level puts in place of w:start.
    std::optional<int64_t> start_override;
};

// The numbering of a document as one pass looks it up: instances, definitions and their
// levels indexed once, the first of each id counting, and each level found kept for the
// next lookup (one thread at a time).
class NumberingIndex {
public:
    NumberingIndex(Numbering const&, StyleSheet const&);

    // Level indexes a list has; any other means no numbering.
    static constexpr uint64_t level_count = 9;
    // w:numStyleLink chains longer than this end without a level.
    static constexpr int max_links = 16;

    // The level `index` of instance `num_id`, through the definition's w:numStyleLink and the
    // instance's level overrides; nothing for a missing instance, definition or level.
    std::optional<NumberingLevel> level(uint64_t num_id, int64_t index) const;
    // The level of a paragraph by its properties: none without w:numId or with w:numId 0; by
    // w:ilvl when present, else the level tied to the paragraph style or one of its parents.
    std::optional<NumberingLevel> paragraph_level(PPr const&) const;

private:
    struct Definition {
        AbstractNum const* record { nullptr };
        std::array<Lvl const*, level_count> levels {};
    };
    struct Instance {
        Num const* record { nullptr };
        std::array<LvlOverride const*, level_count> overrides {};
    };

    std::optional<NumberingLevel> linked_level(uint64_t num_id, uint64_t index, int links) const;
    Instance const* instance(uint64_t num_id) const;
    Definition const* definition_of(Instance const&) const;

    // A level looked up before, found or not.
    struct KnownLevel {
        bool known { false };
        std::optional<NumberingLevel> level;
    };

    StyleSheet const& m_styles;
    std::unordered_map<uint64_t, Instance> m_instances;
    std::unordered_map<uint64_t, Definition> m_definitions;
    mutable std::unordered_map<uint64_t, std::array<KnownLevel, level_count>> m_known_levels;
};

// One-off lookups for callers outside a pass (each indexes the whole document): a copy of the
// level with its w:ilvl set to the index asked for.
std::optional<Lvl> numbering_level(Docx const&, uint64_t num_id, int64_t index);
std::optional<Lvl> paragraph_numbering_level(Docx const&, PPr const&);

}
