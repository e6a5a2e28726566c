#pragma once

#include "docx/parts/Docx.h"
#include "docx/style/NumberingIndex.h"
#include "docx/style/StyleSheet.h"
#include "rendering/text/RunStyle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quarvel::rendering {

class FontChooser;

// The counters of one numbering pass over a document: nine per abstract definition, shared by
// every instance that names it, with the start values and start overrides applied so far.
// Paragraphs are labelled in document order; a new pass starts from zero.
class NumberingState {
public:
    NumberingState(docx::Docx const&, FontChooser&);

    // The label of a paragraph by its (styled) properties, or nothing; advances the counters.
    // The label is the level text with its numbers and a tab, drawn in the reference colour
    // with the level's run properties over the paragraph mark's and the document defaults.
    std::optional<RunStyle> label(docx::PPr const&);
    // The same in two steps: the text, which advances the counters (paragraphs in document
    // order), then the look, which leaves them (any order, on several threads, each with a
    // chooser of its own).
    struct LabelText {
        std::string text;
        docx::Lvl const* level { nullptr };
    };
    std::optional<LabelText> next_label_text(docx::PPr const&);
    RunStyle label_style(LabelText, docx::PPr const&, FontChooser&) const;
    // The text's step in two: the numbers, which advance the counters (paragraphs in document
    // order), then the text written from them (any order, on several threads).
    struct LabelNumbers {
        std::array<uint64_t, docx::NumberingIndex::level_count> values {};
        // The definitions of the levels up to the label's, the label's last (its text).
        std::array<docx::Lvl const*, docx::NumberingIndex::level_count> levels {};
        uint8_t level { 0 };
        // The level the paragraph was found at (the label's look), when not the last above.
        docx::Lvl const* look { nullptr };
    };
    std::optional<LabelNumbers> next_label_numbers(docx::PPr const&);
    static std::optional<LabelText> label_text_of(LabelNumbers const&);

    // The text of level `level` of instance `num_id` (abstract definition `abstract_id`):
    // "%1" to "%9" replaced by the numbers of the levels up to it, then a tab, a space or
    // nothing as w:suff asks; nothing without the level or its w:lvlText. Applies start values
    // and start overrides.
    std::optional<std::string> label_text(uint64_t abstract_id, uint64_t num_id, uint64_t level);

    // Starts the counters of every list again from zero, for a story of its own.
    void restart();

    static constexpr size_t level_count = docx::NumberingIndex::level_count;

private:
    // The counters of level `level` of instance `num_id` (abstract definition `abstract_id`)
    // and the levels up to it, with start values and start overrides applied; nothing
    // without the level or its w:lvlText.
    std::optional<LabelNumbers> label_numbers(uint64_t abstract_id, uint64_t num_id, uint64_t level);

    // Whether numbering a paragraph at level `numbered` restarts the deeper `level`: always,
    // unless the level's w:lvlRestart names a level (counted from 1) it waits for, or 0 for
    // never.
    bool restarts_after(uint64_t num_id, uint64_t level, uint64_t numbered) const;

    struct Counters {
        std::array<uint64_t, level_count> values {};
        std::array<bool, level_count> started {};
    };

    // What labelling reads of level `level` of an instance, read once a pass: its definition
    // (none when it has none), its w:start and the instance's start override.
    struct LevelStarts {
        bool known { false };
        docx::Lvl const* lvl { nullptr };
        std::optional<int64_t> start;
        std::optional<int64_t> start_override;
    };
    LevelStarts const& level_starts(uint64_t num_id, uint64_t level);

    docx::StyleSheet m_styles;
    docx::NumberingIndex m_numbering;
    std::unordered_map<uint64_t, std::array<LevelStarts, level_count>> m_level_starts;
    FontChooser& m_fonts;
    std::unordered_map<uint64_t, Counters> m_counters;
    std::unordered_map<uint64_t, std::array<bool, level_count>> m_overridden;
    // The first instance of each id.
    std::unordered_map<uint64_t, docx::Num const*> m_instances;
};

// The label alignment (`LabelAlignment`) of a level's w:lvlJc: left and start labels begin at
// the number position, centred ones straddle it, right and end ones end there.
uint8_t label_alignment(docx::ST_Jc);

// A list number written in a level's number format: Roman numerals, letters, decimal with a
// leading zero, dashes, nothing, or decimal for every other format. Numbers a format cannot
// write (Roman 0 or 4000 and more, letters for 0 or past 780) are written in decimal.
std::string format_list_number(uint64_t number, std::optional<docx::ST_NumberFormat>);

}
