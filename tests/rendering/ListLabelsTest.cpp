#include "rendering/ListLabels.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace quarvel::rendering {

namespace {

RunStyle label_style(std::string text, int look)
{
    RunStyle style { FontFamily::noto(), 10.0f + static_cast<float>(look % 3), std::move(text) };
    style.bold = look % 2 == 1;
    style.label_alignment = static_cast<uint8_t>(look % 3);
    return style;
}

// The labels as a map of whole styles, in order of ids.
std::map<docx::BlockId, RunStyle> as_map(ListLabels const& labels)
{
    std::map<docx::BlockId, RunStyle> map;
    docx::BlockId previous = 0;
    bool first = true;
    labels.for_each([&](docx::BlockId id, ListLabels::Label const& label) {
        EXPECT_TRUE(first || previous < id) << id;
        first = false;
        previous = id;
        map.emplace(id, label.style());
    });
    return map;
}

}

// Batches of changes (labels set at the end, in the middle and on labels there, taken off,
// two changes of one id in a batch) leave the labels a map of whole styles would hold, each
// found by its id with its own text and look.
TEST(ListLabels, ChangesInBatchesLeaveWhatAMapOfTheLabelsHolds)
{
    std::mt19937 random(7);
    ListLabels labels;
    std::map<docx::BlockId, RunStyle> expected;
    docx::BlockId next_new = 1000;
    for (int batch = 0; batch < 60; ++batch) {
        std::vector<ListLabels::Change> changes;
        std::vector<std::pair<docx::BlockId, std::optional<RunStyle>>> applied;
        int const count = 1 + static_cast<int>(random() % 200);
        for (int k = 0; k < count; ++k) {
            unsigned const what = random() % 4;
            docx::BlockId id = 0;
            if (what == 0)
                id = next_new++;
            else
                id = static_cast<docx::BlockId>(random() % next_new);
            std::optional<RunStyle> label;
            if (what != 3)
                label = label_style(std::to_string(batch) + "." + std::to_string(k) + (k % 5 == 0 ? std::string(40, 'x') : std::string()), static_cast<int>(random() % 5));
            changes.push_back({ id, label });
            applied.emplace_back(id, std::move(label));
        }
        labels.apply(std::move(changes));
        for (auto& [id, label] : applied) {
            if (label)
                expected.insert_or_assign(id, std::move(*label));
            else
                expected.erase(id);
        }
        ASSERT_EQ(labels.size(), expected.size()) << batch;
        ASSERT_EQ(as_map(labels), expected) << batch;
    }
    for (docx::BlockId id = 0; id < next_new; ++id) {
        auto const found = labels.find(id);
        auto const wanted = expected.find(id);
        ASSERT_EQ(found.has_value(), wanted != expected.end()) << id;
        if (!found)
            continue;
        EXPECT_EQ(found->text, wanted->second.text);
        EXPECT_TRUE(found->look.text.empty());
        RunStyle style = wanted->second;
        EXPECT_TRUE(found->is(style)) << id;
        EXPECT_EQ(style, wanted->second) << "the style compared is given back whole";
        style.bold = !style.bold;
        EXPECT_FALSE(found->is(style)) << id;
    }
    // Equal labels compare equal however their looks were pooled.
    ListLabels copy;
    std::vector<ListLabels::Change> all;
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        all.push_back({ it->first, it->second });
    copy.apply(std::move(all));
    EXPECT_EQ(copy, labels);
    copy.apply({ { expected.begin()->first, std::nullopt } });
    EXPECT_FALSE(copy == labels);
}

}
