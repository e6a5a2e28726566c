#include "rendering/EditSummary.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace quarvel::rendering {

namespace {

using StoryKey = std::pair<StoryKind, std::string>;

StoryKey key_of(BlockLocation const& location)
{
    return { location.story, location.story_id };
}

// The indices of one story's blocks in one list, sorted, each once.
std::vector<uint64_t> story_indices(std::vector<BlockLocation> const& list, StoryKey const& key)
{
    std::vector<uint64_t> found;
    for (auto const& location : list) {
        if (key_of(location) == key)
            found.push_back(location.index);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool sorted_holds(std::vector<uint64_t> const& sorted, uint64_t index)
{
    return std::binary_search(sorted.begin(), sorted.end(), index);
}

// Where the block at `index` of one side stands on the other, when `gone` (sorted) left this
// side and `come` (sorted) came to the other: the blocks that stay keep their order.
uint64_t index_across(uint64_t index, std::vector<uint64_t> const& gone, std::vector<uint64_t> const& come)
{
    uint64_t rank = index - static_cast<uint64_t>(std::lower_bound(gone.begin(), gone.end(), index) - gone.begin());
    uint64_t position = rank;
    for (uint64_t taken : come) {
        if (taken > position)
            break;
        ++position;
    }
    return position;
}

BlockLocation moved_to(BlockLocation location, uint64_t index)
{
    location.index = index;
    return location;
}

// Each block once: two changes of one block at different places change the whole block.
void merge_repeats(std::vector<BlockLocation>& list)
{
    auto order = [](BlockLocation const& a, BlockLocation const& b) { return std::tie(a.story, a.story_id, a.index) < std::tie(b.story, b.story_id, b.index); };
    std::stable_sort(list.begin(), list.end(), order);
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (kept > 0 && !order(list[kept - 1], list[i])) {
            if (list[kept - 1].within != list[i].within)
                list[kept - 1].within.clear();
            continue;
        }
        if (kept != i)
            list[kept] = std::move(list[i]);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

}

EditSummary EditSummary::then(EditSummary const& later) const
{
    EditSummary joined;
    joined.styles_or_anywhere = styles_or_anywhere || later.styles_or_anywhere;
    joined.sections_changed = sections_changed || later.sections_changed;
    joined.page_setup_changed = page_setup_changed || later.page_setup_changed;
    joined.pagination_changed = pagination_changed || later.pagination_changed;
    joined.ends_large_paste = ends_large_paste || later.ends_large_paste;
    joined.blocks_to_come = later.blocks_to_come;

    std::set<StoryKey> stories;
    for (auto const* list : { &removed, &inserted, &changed, &later.removed, &later.inserted, &later.changed }) {
        for (auto const& location : *list)
            stories.insert(key_of(location));
    }
    // Three block sequences: before this edit, between the two, after `later`.
    for (auto const& key : stories) {
        auto const removed_first = story_indices(removed, key);
        auto const inserted_first = story_indices(inserted, key);
        auto const removed_later = story_indices(later.removed, key);
        auto const inserted_later = story_indices(later.inserted, key);

        for (auto const& location : removed) {
            if (key_of(location) == key)
                joined.removed.push_back(location);
        }
        // A block `later` removed that this edit had not put in stood there before it.
        for (auto const& location : later.removed) {
            if (key_of(location) == key && !sorted_holds(inserted_first, location.index))
                joined.removed.push_back(moved_to(location, index_across(location.index, inserted_first, removed_first)));
        }
        for (auto const& location : later.inserted) {
            if (key_of(location) == key)
                joined.inserted.push_back(location);
        }
        for (auto const& location : later.changed) {
            if (key_of(location) == key)
                joined.changed.push_back(location);
        }
        // What this edit put in or changed, where `later` left it, unless `later` removed it.
        for (auto const* list : { &inserted, &changed }) {
            for (auto const& location : *list) {
                if (key_of(location) != key || sorted_holds(removed_later, location.index))
                    continue;
                auto& into = list == &inserted ? joined.inserted : joined.changed;
                into.push_back(moved_to(location, index_across(location.index, removed_later, inserted_later)));
            }
        }
    }
    // Many edits before one update (typing in a document not shown) name each block once.
    merge_repeats(joined.removed);
    merge_repeats(joined.inserted);
    merge_repeats(joined.changed);
    return joined;
}

}
