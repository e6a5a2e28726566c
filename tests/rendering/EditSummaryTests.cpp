#include "rendering/EditSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace quarvel::rendering {

namespace {

BlockLocation summary_body_block(uint64_t index)
{
    return BlockLocation { StoryKind::Body, "", 0, index };
}

std::vector<uint64_t> sorted_indices(std::vector<BlockLocation> const& list)
{
    std::vector<uint64_t> indices;
    for (auto const& location : list)
        indices.push_back(location.index);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}

// Two edits joined name the blocks as the first found them (removals) and as the second left
// them (insertions, changes): a split then a join, an insertion the second edit removes, and
// edits far apart whose blocks move with the other's insertions.
TEST(EditSummary, TwoEditsJoinAsOne)
{
    struct Case {
        char const* name;
        EditSummary first;
        EditSummary later;
        std::vector<uint64_t> removed;
        std::vector<uint64_t> inserted;
        std::vector<uint64_t> changed;
    };
    std::vector<Case> const cases {
        // p0 p1 p2 p3: p1 split (p1 p1' at 1, 2), then p2 joined to p1' (S1 index 3 removed).
        { "split then join", { {}, { summary_body_block(2) }, { summary_body_block(1), summary_body_block(2) } }, { { summary_body_block(3) }, {}, { summary_body_block(2) } }, { 2 }, { 2 }, { 1, 2 } },
        // A paragraph put in at 1, then removed again, with typing at 0.
        { "inserted then removed", { {}, { summary_body_block(1) }, { summary_body_block(0), summary_body_block(1) } }, { { summary_body_block(1) }, {}, { summary_body_block(0) } }, {}, {}, { 0 } },
        // Typing at 5, then two paragraphs put in at 1 and 2: the typed block stands at 7.
        { "typing then insertions before it", { {}, {}, { summary_body_block(5) } }, { {}, { summary_body_block(1), summary_body_block(2) }, { summary_body_block(0) } }, {}, { 1, 2 }, { 0, 7 } },
        // Two blocks removed at 2 and 3, then typing at 4 (old 6).
        { "removals then typing after them", { { summary_body_block(2), summary_body_block(3) }, {}, { summary_body_block(1) } }, { {}, {}, { summary_body_block(4) } }, { 2, 3 }, {}, { 1, 4 } },
        // A paragraph put in at 3, then the blocks at 1 (old 1) and 4 (old 3) removed.
        { "insertion then removals around it", { {}, { summary_body_block(3) }, {} }, { { summary_body_block(1), summary_body_block(4) }, {}, {} }, { 1, 3 }, { 2 }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const joined = c.first.then(c.later);
        EXPECT_EQ(sorted_indices(joined.removed), c.removed);
        EXPECT_EQ(sorted_indices(joined.inserted), c.inserted);
        EXPECT_EQ(sorted_indices(joined.changed), c.changed);
    }
}

// Stories are joined each on its own, and what either edit did besides its blocks holds for both.
TEST(EditSummary, StoriesAndReachJoinEachOnItsOwn)
{
    EditSummary first { {}, { summary_body_block(1) }, {} };
    first.pagination_changed = true;
    first.blocks_to_come = 9;
    BlockLocation header { StoryKind::Header, "rId7", 0, 0 };
    EditSummary later { {}, {}, { header, summary_body_block(0) } };
    later.page_setup_changed = true;
    later.blocks_to_come = 4;
    auto const joined = first.then(later);
    // The blocks a paste puts in after both are those after the later one.
    EXPECT_EQ(joined.blocks_to_come, 4u);
    EXPECT_EQ(sorted_indices(joined.inserted), (std::vector<uint64_t> { 1 }));
    ASSERT_EQ(joined.changed.size(), 2u);
    EXPECT_TRUE(std::find(joined.changed.begin(), joined.changed.end(), header) != joined.changed.end());
    EXPECT_TRUE(joined.pagination_changed && joined.page_setup_changed);
    EXPECT_FALSE(joined.lays_out_everything());
}

// Edits joined before one update (typing in a document not shown) name each block once: the
// summary does not grow with the keys typed; a second place in the block makes it whole.
TEST(EditSummary, RepeatedEditsOfOneBlockNameItOnce)
{
    BlockLocation typed = summary_body_block(3);
    typed.within = { 0, 1 };
    EditSummary joined { {}, {}, { typed } };
    for (int key = 0; key < 100; ++key)
        joined = joined.then(EditSummary { {}, {}, { typed } });
    ASSERT_EQ(joined.changed.size(), 1u);
    EXPECT_EQ(joined.changed.front(), typed);
    BlockLocation elsewhere = summary_body_block(3);
    elsewhere.within = { 0, 2 };
    joined = joined.then(EditSummary { {}, {}, { elsewhere } });
    ASSERT_EQ(joined.changed.size(), 1u);
    EXPECT_TRUE(joined.changed.front().within.empty());
}

}
