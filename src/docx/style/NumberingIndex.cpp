/*
 * Resolves a numbering id and level index to the level in effect: from instance to abstract
 * definition, through a style link where there is one, then the instance's override. The
 * constructor indexes the records by id, level() keeps what linked_level() finds, and
 * paragraph_level() takes the index from the properties or the style chain. The index holds
 * pointers into the numbering and a reference to the style sheet, so both must outlive it
 * unchanged.
 */
#include "docx/style/NumberingIndex.h"

#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/LvlOverride.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/styles/Style.h"
#include "docx/parts/Docx.h"
#include "docx/style/StyleReference.h"
#include "docx/style/StyleSheet.h"

namespace quarvel::docx {

NumberingIndex::NumberingIndex(Numbering const& numbering, StyleSheet const& styles)
    : m_styles(styles)
{
    numbering.for_each_abstract_num([&](AbstractNum const& definition) {
        auto [entry, inserted] = m_definitions.try_emplace(definition.id());
        // A repeated id keeps its first definition whole; the later one's levels are not merged
        // in.
        if (!inserted)
            return;
        auto& levels = entry->second.levels;
        entry->second.record = &definition;
        definition.for_each_level([&](Lvl const& level) {
            // Levels 0 to 8 fit the array and higher ones are skipped; of two levels with one
            // index the first stays.
            if (level.level() < level_count && !levels[level.level()])
                levels[level.level()] = &level;
        });
    });
    numbering.for_each_num([&](Num const& instance) {
        auto [entry, inserted] = m_instances.try_emplace(instance.id());
        if (!inserted)
            return;
        entry->second.record = &instance;
        for (auto const& child : instance.children) {
            auto const* override = child.as<LvlOverride>();
            if (override && override->level() < level_count && !entry->second.overrides[override->level()])
                entry->second.overrides[override->level()] = override;
        }
    });
}

NumberingIndex::Instance const* NumberingIndex::instance(uint64_t num_id) const
{
    auto it = m_instances.find(num_id);
    return it == m_instances.end() ? nullptr : &it->second;
}

NumberingIndex::Definition const* NumberingIndex::definition_of(Instance const& instance) const
{
    auto abstract_num_id = instance.record->abstract_num_id();
    if (!abstract_num_id)
        return nullptr;
    auto it = m_definitions.find(*abstract_num_id);
    return it == m_definitions.end() ? nullptr : &it->second;
}

std::optional<NumberingLevel> NumberingIndex::level(uint64_t num_id, int64_t index) const
{
    if (index < 0 || static_cast<uint64_t>(index) >= level_count)
        return std::nullopt;
    // Failed lookups are kept too: `known` tells a level looked up and not found from one never
    // looked up.
    auto& known = m_known_levels[num_id][static_cast<size_t>(index)];
    if (!known.known) {
        known.level = linked_level(num_id, static_cast<uint64_t>(index), 0);
        known.known = true;
    }
    return known.level;
}

std::optional<NumberingLevel> NumberingIndex::linked_level(uint64_t num_id, uint64_t index, int links) const
{
    auto const* found = instance(num_id);
    if (!found)
        return std::nullopt;
    auto const* definition = definition_of(*found);
    if (!definition)
        return std::nullopt;
    if (auto link = definition->record->num_style_link()) {
        // The definition stands for a numbering style: the level is that of the instance the
        // style's paragraph properties name.
        Style const* style = m_styles.find(*link);
        PPr const* properties = style ? style->p_pr() : nullptr;
        NumPr const* reference = properties ? properties->num_pr() : nullptr;
        auto linked = reference ? reference->num_id() : std::nullopt;
        // `links` starts at 0, so at most 16 instances are visited; a style that leads back to its
        // own instance ends here instead of recursing forever.
        if (!linked || links + 1 >= max_links)
            return std::nullopt;
        // The linked instance's id and overrides go into the result, not those of the instance
        // first asked for.
        return linked_level(*linked, index, links + 1);
    }
    NumberingLevel result;
    result.lvl = definition->levels[index];
    result.index = index;
    result.num_id = num_id;
    result.abstract_num_id = definition->record->id();
    // With a start of 5 and no w:lvl, the definition's level stays and start_override is 5; a
    // w:lvl replaces that level, or fills a slot the definition left empty.
    if (auto const* override = found->overrides[index]) {
        result.start_override = override->start_override();
        if (auto const* level = override->lvl())
            result.lvl = level;
    }
    if (!result.lvl)
        return std::nullopt;
    return result;
}

std::optional<NumberingLevel> NumberingIndex::paragraph_level(PPr const& properties) const
{
    NumPr const* reference = properties.num_pr();
    auto num_id = reference ? reference->num_id() : std::nullopt;
    if (!num_id || *num_id == 0)
        return std::nullopt;
    // A w:ilvl that is present is final: 9 gives nothing and does not fall back to the style.
    if (auto index = reference->ilvl())
        return level(*num_id, *index);
    PStyle const* paragraph_style = properties.p_style();
    if (!paragraph_style)
        return std::nullopt;
    auto const* found = instance(*num_id);
    auto const* definition = found ? definition_of(*found) : nullptr;
    if (!definition)
        return std::nullopt;
    auto ids = m_styles.chain(style_id_of(paragraph_style->val));
    // The paragraph's own style first, then its parents.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        // Styles are the outer loop, so the nearest style wins over the lowest level: with level 0
        // tied to a parent and level 2 to the paragraph's own style, level 2 is returned.
        for (auto const& child : definition->record->children) {
            auto const* level = child.as<Lvl>();
            if (level && level->level() < level_count && level->p_style() == *id)
                return NumberingLevel { level, level->level(), *num_id, definition->record->id(), std::nullopt };
        }
    }
    return std::nullopt;
}

static std::optional<Lvl> copy_with_index(std::optional<NumberingLevel> const& found)
{
    if (!found)
        return std::nullopt;
    Lvl copy = *found->lvl;
    // An override's w:lvl may carry another w:ilvl than the override itself, so the index looked
    // up is written in.
    copy.ilvl.set(found->index);
    return copy;
}

std::optional<Lvl> numbering_level(Docx const& docx, uint64_t num_id, int64_t index)
{
    StyleSheet styles(docx.styles);
    return copy_with_index(NumberingIndex(docx.numbering, styles).level(num_id, index));
}

std::optional<Lvl> paragraph_numbering_level(Docx const& docx, PPr const& properties)
{
    StyleSheet styles(docx.styles);
    // The index is gone after this statement, but `lvl` points at the document's own record, which
    // the copy below reads.
    auto found = NumberingIndex(docx.numbering, styles).paragraph_level(properties);
    if (!found)
        return std::nullopt;
    return *found->lvl;
}

}
