#include "rendering/NumberingPass.h"

#include "rendering/LayoutContext.h"
#include "rendering/NumberingState.h"
#include "rendering/ParagraphWalk.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/text/FontChoice.h"

#include "docx/core/TextSink.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Sections.h"

#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

namespace quarvel::rendering {

namespace {

// Whether a paragraph holds only its mark and a section break: markers and empty runs aside,
// nothing. Word shows such a paragraph as the break alone, without a list label, and its list
// does not count it.
bool holds_only_a_section_break(docx::P const& paragraph)
{
    using docx::Kind;
    for (auto const& child : paragraph.children) {
        switch (child.kind()) {
        case Kind::BookmarkStart:
        case Kind::BookmarkEnd:
        case Kind::ProofErr:
        case Kind::CommentRangeStart:
        case Kind::CommentRangeEnd:
            continue;
        case Kind::R:
            for (auto const& content : child.as<docx::R>()->children) {
                if (!content.is(Kind::RPr) && !content.is(Kind::LastRenderedPageBreak))
                    return false;
            }
            continue;
        default:
            return false;
        }
    }
    return true;
}

// The properties of a paragraph that numbering labels and counts, or null.
inline docx::PPr const* numbered_properties(docx::P const& paragraph)
{
    docx::PPr const* properties = paragraph.ppr();
    if (!properties || !properties->num_pr())
        return nullptr;
    if (properties->sect_pr() && holds_only_a_section_break(paragraph))
        return nullptr;
    return properties;
}

// Labels go in this many at a time: the changes waiting hold a whole style each.
constexpr size_t labels_a_batch = 65'536;

// Labels the numbered paragraphs of one story with counters of its own; the state is made at
// the first of them and restarted for every later story. Labelling a story again also takes
// the labels off its paragraphs that are no longer numbered, and with `changed` tells whether
// a label came out otherwise.
class StoryNumbering {
public:
    StoryNumbering(docx::Docx const& document, FontChooser& fonts, ListLabels& labels, bool again, bool* changed = nullptr)
        : m_document(document)
        , m_fonts(fonts)
        , m_labels(labels)
        , m_again(again)
        , m_changed(changed)
    {
    }

    void label(std::span<docx::Element const> story)
    {
        if (m_state && m_counted)
            m_state->restart();
        m_counted = false;
        for_each_paragraph(story, [&](docx::P const& paragraph) {
            docx::PPr const* properties = numbered_properties(paragraph);
            std::optional<RunStyle> label;
            if (properties) {
                if (!m_state)
                    m_state.emplace(m_document, m_fonts);
                m_counted = true;
                label = m_state->label(*properties);
            }
            if (label || m_again)
                m_changes.push_back(ListLabels::Change { paragraph.block_id, std::move(label) });
            if (m_changes.size() >= labels_a_batch)
                apply();
        });
        apply();
    }

private:
    void apply()
    {
        // A story holds a block id once: each change is compared with the label before it.
        if (m_changed) {
            for (auto& change : m_changes) {
                auto const was = m_labels.find(change.id);
                if (was.has_value() != change.label.has_value() || (was && !was->is(*change.label)))
                    *m_changed = true;
            }
        }
        m_labels.apply(std::exchange(m_changes, {}));
    }

    docx::Docx const& m_document;
    FontChooser& m_fonts;
    ListLabels& m_labels;
    bool m_again;
    bool* m_changed;
    std::vector<ListLabels::Change> m_changes;
    std::optional<NumberingState> m_state;
    // Whether the story labelled last moved the counters.
    bool m_counted { false };
};

}

ListLabels NumberingPass::labels(Styled const& styled, LayoutContext& context)
{
    docx::Docx const& document = styled.document;
    ListLabels labels;
    if (!document.numbering.holds_anything())
        return labels;
    FontChooser fonts(context, document.theme, &styled.embedded_fonts);
    // Indexed on the first numbered paragraph: most documents have none.
    StoryNumbering numbering(document, fonts, labels, false);
    numbering.label(document.document.body.children);
    for (auto const& [id, part] : document.document.relationships.parts) {
        if (auto const* root = part ? docx::as_part_root(*part) : nullptr)
            numbering.label(root->children);
    }
    // The notes of a kind are one story, as are the comments.
    numbering.label(document.footnotes.children);
    numbering.label(document.endnotes.children);
    numbering.label(document.comments.children);
    return labels;
}

bool NumberingPass::relabel_story(Styled const& styled, LayoutContext& context, ListLabels& labels, StoryKind kind, std::string_view part_id)
{
    docx::Docx const& document = styled.document;
    if (!document.numbering.holds_anything())
        return false;
    std::span<docx::Element const> story;
    switch (kind) {
    case StoryKind::Body:
        return false;
    case StoryKind::Header:
    case StoryKind::Footer: {
        auto const* element = document.header_footer(part_id);
        auto const* root = element ? docx::as_part_root(*element) : nullptr;
        if (!root)
            return false;
        story = root->children;
        break;
    }
    case StoryKind::Footnote:
        story = document.footnotes.children;
        break;
    case StoryKind::Endnote:
        story = document.endnotes.children;
        break;
    case StoryKind::Comment:
        story = document.comments.children;
        break;
    }
    FontChooser fonts(context, document.theme, &styled.embedded_fonts);
    bool changed = false;
    StoryNumbering numbering(document, fonts, labels, true, &changed);
    numbering.label(story);
    return changed;
}

std::string NumberingPass::label_inputs(docx::Element const& block)
{
    std::string inputs;
    for_each_paragraph(std::span<docx::Element const>(&block, 1), [&](docx::P const& paragraph) {
        docx::PPr const* properties = paragraph.ppr();
        if (!properties || !properties->num_pr())
            return;
        inputs += std::to_string(paragraph.block_id);
        inputs.push_back(numbered_properties(paragraph) ? '+' : '-');
        docx::TextSink sink;
        (void)properties->write(sink);
        inputs += sink.take_buffer();
        inputs.push_back('\n');
    });
    return inputs;
}

std::vector<BlockLocation> NumberingPass::relabel(Styled const& styled, LayoutContext& context, ListLabels& labels, uint64_t first)
{
    std::vector<BlockLocation> relabelled;
    docx::Docx const& document = styled.document;
    if (!document.numbering.holds_anything())
        return relabelled;
    FontChooser fonts(context, document.theme, &styled.embedded_fonts);
    NumberingState state(document, fonts);
    auto const& body = document.document.body.children;
    // The counters go through every numbered paragraph in order; the labels from block
    // `first` on are given their texts and looks after, many on several threads.
    // A label's numbers are kept as its levels' values and definitions, up to its own, one
    // after another for all labels: most labels are of the first levels.
    struct Numbered {
        uint64_t index;
        uint64_t section;
        docx::P const* paragraph;
        // Where its levels start in `levels`; none without a label.
        std::optional<size_t> first_level;
        uint8_t level { 0 };
        docx::Lvl const* look { nullptr };
    };
    std::vector<Numbered> numbered;
    std::vector<std::pair<uint64_t, docx::Lvl const*>> levels;
    uint64_t section = 0;
    for (uint64_t index = 0; index < body.size(); ++index) {
        for_each_paragraph(std::span<docx::Element const>(&body[index], 1), [&](docx::P const& paragraph) {
            docx::PPr const* properties = paragraph.ppr();
            if (!properties || !properties->num_pr())
                return;
            auto numbers = numbered_properties(paragraph) ? state.next_label_numbers(*properties) : std::nullopt;
            if (index < first)
                return;
            Numbered& entry = numbered.emplace_back(Numbered { index, section, &paragraph, std::nullopt });
            if (!numbers)
                return;
            entry.first_level = levels.size();
            entry.level = numbers->level;
            entry.look = numbers->look;
            for (size_t i = 0; i <= numbers->level; ++i)
                levels.emplace_back(numbers->values[i], numbers->levels[i]);
        });
        if (docx::ends_section(body[index]))
            ++section;
    }
    constexpr size_t parallel_from = 256;
    size_t const threads = numbered.size() >= parallel_from ? shaping_threads(context.shaping_threads) : 1;
    std::vector<std::optional<RunStyle>> styles(numbered.size());
    std::mutex font_lookups;
    std::vector<std::optional<FontChooser>> choosers(threads);
    for_each_index_in_parallel(numbered.size(), threads, [&](size_t k, size_t thread) {
        Numbered const& entry = numbered[k];
        if (!entry.first_level)
            return;
        NumberingState::LabelNumbers numbers;
        numbers.level = entry.level;
        numbers.look = entry.look;
        for (size_t i = 0; i <= entry.level; ++i)
            std::tie(numbers.values[i], numbers.levels[i]) = levels[*entry.first_level + i];
        auto text = NumberingState::label_text_of(numbers);
        if (!text)
            return;
        FontChooser* chooser = &fonts;
        if (threads > 1) {
            auto& own = choosers[thread];
            if (!own) {
                own.emplace(context, document.theme, &styled.embedded_fonts);
                own->share_lookups(font_lookups);
            }
            chooser = &*own;
        }
        styles[k] = state.label_style(std::move(*text), *numbered[k].paragraph->ppr(), *chooser);
    });
    // The labels that are new or differ go in a batch at a time: a paste puts in many.
    std::vector<ListLabels::Change> changes;
    for (size_t k = 0; k < numbered.size();) {
        uint64_t const index = numbered[k].index;
        bool changed = false;
        for (; k < numbered.size() && numbered[k].index == index; ++k) {
            auto& label = styles[k];
            docx::BlockId const id = numbered[k].paragraph->block_id;
            auto const found = labels.find(id);
            if (!label) {
                if (found) {
                    changes.push_back(ListLabels::Change { id, std::nullopt });
                    changed = true;
                }
                continue;
            }
            if (found && found->is(*label))
                continue;
            changed |= found.has_value();
            changes.push_back(ListLabels::Change { id, std::move(label) });
            if (changes.size() >= labels_a_batch)
                labels.apply(std::exchange(changes, {}));
        }
        if (changed)
            relabelled.push_back(BlockLocation { StoryKind::Body, {}, numbered[k - 1].section, index });
    }
    labels.apply(std::move(changes));
    return relabelled;
}

}
