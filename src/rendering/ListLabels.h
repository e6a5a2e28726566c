#pragma once

#include "docx/core/BlockId.h"
#include "rendering/text/RunStyle.h"
#include "stdx/SmallString.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

// The list labels of numbered paragraphs, by block id, in a list sorted by id: each label its
// text, and its look shared with every label that looks the same (a long list has a few
// looks and a label apiece). Changes go in together, in one pass over the list.
class ListLabels {
public:
    // A label as kept: its look (a style with no text) and its text, read until the labels
    // change.
    struct Label {
        RunStyle const& look;
        std::string_view text;

        // The label as one style, its text in it.
        RunStyle style() const;
        // Whether the style is this label (its text set aside while its look is compared).
        bool is(RunStyle& style) const;
    };

    // A label to set, or with none to take off.
    struct Change {
        docx::BlockId id;
        std::optional<RunStyle> label;
    };

    std::optional<Label> find(docx::BlockId) const;
    size_t size() const { return m_entries.size(); }

    // Sets and takes off labels; of two changes of one id the later holds.
    void apply(std::vector<Change> changes);

    // The labels in order of their ids.
    template<typename Visit>
    void for_each(Visit&& visit) const
    {
        for (auto const& entry : m_entries)
            visit(entry.id, Label { m_looks[entry.look], entry.text.view() });
    }

    bool operator==(ListLabels const&) const;

private:
    struct Entry {
        docx::BlockId id;
        uint32_t look;
        stdx::SmallString text;
    };

    uint32_t look_of(RunStyle&& style);
    std::vector<Entry>::const_iterator entry_of(docx::BlockId) const;

    std::vector<Entry> m_entries;
    // Looks by a hash of their fields; equal looks are one.
    std::vector<RunStyle> m_looks;
    std::unordered_multimap<size_t, uint32_t> m_look_index;
};

}
