#include "rendering/EditApplier.h"

#include "docx/parts/Sections.h"
#include "docx/style/StylePass.h"
#include "rendering/BodyPosition.h"
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/StoryElements.h"
#include "rendering/framing/Framer.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/ShapingThreads.h"
#include "stdx/TailAside.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>

namespace quarvel::rendering {

namespace {

// The edits of one story's top-level blocks: removals at old indices, insertions and changes
// at new ones.
struct StoryEdits {
    Story story;
    std::vector<uint64_t> removed;
    std::vector<uint64_t> inserted;
    std::vector<uint64_t> changed;
    // Changed blocks where only one paragraph changed: the child indices down to it.
    std::map<uint64_t, std::vector<uint64_t>> within {};
    // Changed blocks of which only that paragraph was framed again (sorted): it alone is
    // shaped again.
    std::vector<uint64_t> paragraph_only {};

    bool empty() const { return removed.empty() && inserted.empty() && changed.empty(); }

    // Removals last first, insertions and changes first first, each index once; a block both
    // inserted and changed is inserted.
    void normalise()
    {
        auto unique_sorted = [](std::vector<uint64_t>& list) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        };
        unique_sorted(removed);
        std::reverse(removed.begin(), removed.end());
        unique_sorted(inserted);
        unique_sorted(changed);
        std::erase_if(changed, [&](uint64_t index) { return std::binary_search(inserted.begin(), inserted.end(), index); });
        std::erase_if(within, [&](auto const& entry) { return !std::binary_search(changed.begin(), changed.end(), entry.first); });
        std::erase_if(paragraph_only, [&](uint64_t index) { return !within.contains(index); });
    }

    bool is_paragraph_only(uint64_t index) const { return std::binary_search(paragraph_only.begin(), paragraph_only.end(), index); }

    // Records where a change fell in a changed block: two changes in one block, or one of
    // the whole block, change the whole block.
    void note_within(uint64_t index, std::vector<uint64_t> const& path, bool first_change)
    {
        if (first_change && !path.empty())
            within.emplace(index, path);
        else if (auto found = within.find(index); found != within.end() && found->second != path)
            within.erase(found);
    }

    std::vector<uint64_t> const* within_of(uint64_t index) const
    {
        auto found = within.find(index);
        return found == within.end() ? nullptr : &found->second;
    }

    // Insertions and changes merged in index order, so that a block is framed and shaped
    // when every block before it is final.
    template<typename Visit>
    void for_each_new(Visit&& visit) const
    {
        size_t i = 0;
        size_t c = 0;
        while (i < inserted.size() || c < changed.size()) {
            if (c >= changed.size() || (i < inserted.size() && inserted[i] < changed[c]))
                visit(inserted[i++], BlockPlacement::Insert);
            else
                visit(changed[c++], BlockPlacement::Replace);
        }
    }

    uint64_t first() const
    {
        uint64_t first = UINT64_MAX;
        for (auto const* list : { &removed, &inserted, &changed }) {
            for (auto index : *list)
                first = std::min(first, index);
        }
        return first;
    }

    uint64_t last() const
    {
        uint64_t last = 0;
        for (auto const* list : { &removed, &inserted, &changed }) {
            for (auto index : *list)
                last = std::max(last, index);
        }
        return last;
    }

    // The lists fit the story's block counts before and after the edit.
    bool fits(uint64_t old_count, uint64_t new_count) const
    {
        auto below = [](std::vector<uint64_t> const& list, uint64_t count) {
            return std::all_of(list.begin(), list.end(), [&](uint64_t index) { return index < count; });
        };
        return below(removed, old_count) && below(inserted, new_count) && below(changed, new_count) && old_count - removed.size() + inserted.size() == new_count;
    }
};

// A summary read against the open document: the body's edits, those of each header or footer
// part, and the notes and comments to copy again.
struct Plan {
    StoryEdits body;
    std::vector<StoryEdits> parts;
    std::vector<Story> notes;
    // A note or comment was added or removed: the note separators and numbers of the whole
    // document may change.
    bool notes_added_or_removed { false };
    // The edited body blocks held endnotes or hold some now.
    bool endnotes_edited { false };
    // The body blocks a paste's later pieces put in after this edit's.
    uint64_t blocks_to_come { 0 };
};

enum class ListKind : uint8_t {
    Removed,
    Inserted,
    Changed,
};

std::vector<uint64_t>& list_of(StoryEdits& edits, ListKind kind)
{
    switch (kind) {
    case ListKind::Removed:
        return edits.removed;
    case ListKind::Inserted:
        return edits.inserted;
    case ListKind::Changed:
        break;
    }
    return edits.changed;
}

// The room made ahead for a paste's later blocks, at most (far below what a list can count).
constexpr uint64_t most_blocks_to_come = uint64_t(1) << 26;

// Nothing when a location does not resolve: a note or comment id that is not a number, a
// header or footer without a relationship id.
std::optional<Plan> make_plan(EditSummary const& summary, docx::Docx const& document)
{
    Plan plan;
    plan.body.story = Story::body();
    plan.blocks_to_come = std::min(summary.blocks_to_come, most_blocks_to_come);
    // The changed blocks listed so far, by story: a summary may list every inserted block as
    // changed too.
    std::map<size_t, std::unordered_set<uint64_t>> changed_seen;
    auto add = [&](BlockLocation const& location, ListKind kind) {
        auto reference = BlockReference::from_location(location);
        if (!reference)
            return false;
        Story const& story = reference->story;
        // `part`: the place among the plan's parts, SIZE_MAX for the body.
        auto add_to = [&](StoryEdits& edits, size_t part) {
            auto& list = list_of(edits, kind);
            if (kind == ListKind::Changed)
                edits.note_within(reference->index, location.within, changed_seen[part].insert(reference->index).second);
            list.push_back(reference->index);
        };
        switch (story.kind) {
        case StoryKind::Body:
            add_to(plan.body, SIZE_MAX);
            return true;
        case StoryKind::Header:
        case StoryKind::Footer: {
            if (story.part_id.empty())
                return false;
            auto found = std::find_if(plan.parts.begin(), plan.parts.end(), [&](StoryEdits const& edits) { return edits.story == story; });
            if (found == plan.parts.end()) {
                plan.parts.push_back(StoryEdits { story, {}, {}, {}, {}, {} });
                found = plan.parts.end() - 1;
            }
            add_to(*found, static_cast<size_t>(found - plan.parts.begin()));
            return true;
        }
        case StoryKind::Footnote:
        case StoryKind::Endnote:
        case StoryKind::Comment:
            break;
        }
        // A note or comment is framed and shaped with the body block that refers to it.
        if (kind != ListKind::Changed)
            plan.notes_added_or_removed = true;
        if (std::find(plan.notes.begin(), plan.notes.end(), story) == plan.notes.end())
            plan.notes.push_back(story);
        if (auto holder = find_note_reference_path(document.document.body.children, story.kind, story.id)) {
            plan.body.note_within(holder->index, {}, false);
            plan.body.changed.push_back(holder->index);
        }
        return true;
    };
    for (auto const& location : summary.removed) {
        if (!add(location, ListKind::Removed))
            return std::nullopt;
    }
    for (auto const& location : summary.inserted) {
        if (!add(location, ListKind::Inserted))
            return std::nullopt;
    }
    for (auto const& location : summary.changed) {
        if (!add(location, ListKind::Changed))
            return std::nullopt;
    }
    plan.body.normalise();
    for (auto& part : plan.parts)
        part.normalise();
    return plan;
}

// The indices of the body's section-ending blocks, for the section of any block.
class SectionMap {
public:
    explicit SectionMap(std::span<docx::Element const> body)
    {
        for (uint64_t i = 0; i < body.size(); ++i) {
            if (docx::ends_section(body[i]))
                m_ends.push_back(i);
        }
    }

    // Sections that end after the blocks at these indices (ascending).
    static SectionMap of_ends(std::vector<uint64_t> ends)
    {
        SectionMap map;
        map.m_ends = std::move(ends);
        return map;
    }

    bool ends_at(uint64_t index) const { return std::binary_search(m_ends.begin(), m_ends.end(), index); }

    uint64_t section_of(uint64_t index) const { return static_cast<uint64_t>(std::lower_bound(m_ends.begin(), m_ends.end(), index) - m_ends.begin()); }

    // The number of blocks in each of `count` sections (the last takes the rest).
    std::vector<uint64_t> sizes(uint64_t block_count, size_t count) const
    {
        std::vector<uint64_t> sizes(count, 0);
        for (uint64_t i = 0, s = 0; i < block_count; ++i) {
            if (s < count)
                ++sizes[s];
            if (s < m_ends.size() && m_ends[s] == i && s + 1 < count)
                ++s;
        }
        return sizes;
    }

private:
    SectionMap() = default;

    std::vector<uint64_t> m_ends;
};

// The sections of the styled body: those the framed stage stands in when the edit only
// changed blocks, none of which began or stopped ending a section, else read from the body.
SectionMap section_map(std::span<docx::Element const> body, Framed const* framed, StoryEdits const& edits)
{
    if (!framed || framed->sections.empty())
        return SectionMap(body);
    std::vector<uint64_t> ends;
    ends.reserve(framed->sections.size() - 1);
    uint64_t count = 0;
    for (size_t s = 0; s < framed->sections.size(); ++s) {
        uint64_t const size = framed->sections[s].body.size();
        if (size == 0)
            return SectionMap(body);
        count += size;
        if (s + 1 < framed->sections.size())
            ends.push_back(count - 1);
    }
    if (count + edits.inserted.size() != body.size() + edits.removed.size())
        return SectionMap(body);
    if (!edits.removed.empty() || !edits.inserted.empty()) {
        // Blocks taken out or put in that end a section move the sections: all are read again.
        std::vector<uint64_t> const removed(edits.removed.rbegin(), edits.removed.rend());
        for (uint64_t index : removed) {
            if (index >= count || std::binary_search(ends.begin(), ends.end(), index))
                return SectionMap(body);
        }
        for (uint64_t index : edits.inserted) {
            if (index >= body.size() || docx::ends_section(body[index]))
                return SectionMap(body);
        }
        // The others' ends move with the blocks before them (none of them was taken out).
        MovedIndices moves(removed, edits.inserted);
        for (auto& end : ends)
            end = *moves.after(end);
    }
    auto map = SectionMap::of_ends(std::move(ends));
    for (auto index : edits.changed) {
        if (index >= body.size() || docx::ends_section(body[index]) != map.ends_at(index))
            return SectionMap(body);
    }
    return map;
}

// While a run of new blocks goes in one after another, the blocks after the run stand aside
// and come back once: each moves twice, not once per block put in. `locate` gives the list
// that holds a block's index as it stands and the place there (its end when the index lies
// one past it), or no list. Blocks come in order.
template<typename List>
class RunAside {
public:
    using Locate = std::function<std::pair<List*, size_t>(uint64_t index)>;

    explicit RunAside(Locate locate)
        : m_locate(std::move(locate))
    {
    }
    RunAside(RunAside const&) = delete;
    RunAside& operator=(RunAside const&) = delete;

    // Before the block at `index` of the list as it stands is put in or replaced.
    void before(uint64_t index, BlockPlacement placement)
    {
        if (m_tail.active() && (index > m_end || placement == BlockPlacement::Replace))
            m_tail.restore();
        if (m_tail.active() || placement != BlockPlacement::Insert)
            return;
        auto [list, offset] = m_locate(index);
        if (list && m_tail.set_aside(*list, offset))
            m_end = index;
    }
    // After a block was put in at `index`.
    void inserted(uint64_t index)
    {
        if (m_tail.active() && index == m_end)
            ++m_end;
    }

private:
    Locate m_locate;
    stdx::TailAside<List> m_tail;
    // The index the blocks set aside start at.
    uint64_t m_end { 0 };
};

// Edits that put in fewer blocks let the bodies grow as they go in.
constexpr size_t reserve_from = 256;

// Edits of fewer blocks style them on one thread.
constexpr size_t style_apart_from = 256;

// The styled copies of a large edit's blocks that are styled whole (those inserted, and
// those changed where not only one paragraph changed), in order, made on several threads,
// each with a style pass of its own over the styled copy that shares its pool. Nothing for a
// small edit.
class StyledApart {
public:
    StyledApart(Styled& styled, std::span<docx::Element const> source, StoryEdits const& edits, size_t threads)
    {
        edits.for_each_new([&](uint64_t index, BlockPlacement placement) {
            if ((placement == BlockPlacement::Insert || !edits.within_of(index)) && index < source.size())
                m_indices.push_back(index);
        });
        if (m_indices.size() < style_apart_from || threads < 2) {
            m_indices.clear();
            return;
        }
        m_copies.resize(m_indices.size());
        std::vector<std::optional<docx::StylePass>> passes(threads);
        for_each_index_in_parallel(m_indices.size(), threads, [&](size_t k, size_t thread) {
            auto& pass = passes[thread];
            if (!pass) {
                pass.emplace(styled.document);
                pass->share_through(styled.pool.get());
            }
            m_copies[k].emplace(Styled::styled_copy(*pass, source[m_indices[k]]));
        });
    }

    // The copy of the block at new index `index`, asked for in order; none when it was not
    // made.
    std::optional<Styled::BlockCopy> take(uint64_t index)
    {
        while (m_next < m_indices.size() && m_indices[m_next] < index)
            ++m_next;
        if (m_next >= m_indices.size() || m_indices[m_next] != index || !m_copies[m_next])
            return std::nullopt;
        return std::exchange(m_copies[m_next], std::nullopt);
    }

private:
    std::vector<uint64_t> m_indices;
    std::vector<std::optional<Styled::BlockCopy>> m_copies;
    size_t m_next { 0 };
};

// Patches the styled copy; false when a block cannot be found in either document.
bool patch_styled(Styled& styled, docx::Docx const& document, Plan& plan, bool& labels_touched, size_t threads, uint64_t& styled_apart)
{
    docx::StylePass& pass = styled.style_pass();
    auto patch = [&](StoryEdits& edits, bool numbered) {
        auto const* source = story_elements(document, edits.story);
        auto* target = story_elements(styled.document, edits.story);
        if (!source || !target || !edits.fits(target->size(), source->size()))
            return false;
        StyledApart copies(styled, *source, edits, threads);
        // Blocks put in or taken out move the counters when they hold a numbered paragraph; the
        // labels of the others stay (they are kept by block id).
        auto holds_label = [](docx::Element const& block) { return !NumberingPass::label_inputs(block).empty(); };
        for (auto index : edits.removed) {
            if (numbered && !labels_touched && (index >= target->size() || holds_label((*target)[index])))
                labels_touched = true;
            if (!styled.remove_block(BlockReference { edits.story, 0, index }))
                return false;
        }
        // The body's room for this edit's blocks and a paste's later ones, made at once.
        if (uint64_t const to_come = &edits == &plan.body ? plan.blocks_to_come : 0; edits.inserted.size() + to_come >= reserve_from && !edits.inserted.empty())
            target->reserve(target->size() + edits.inserted.size() + to_come);
        bool ok = true;
        {
            RunAside<docx::ElementList> aside([target](uint64_t index) { return std::pair { target, static_cast<size_t>(index) }; });
            edits.for_each_new([&](uint64_t index, BlockPlacement placement) {
                if (!ok)
                    return;
                aside.before(index, placement);
                BlockReference const reference { edits.story, 0, index };
                // Only one paragraph changed: its label inputs stand for the block's.
                auto const* within = placement == BlockPlacement::Replace ? edits.within_of(index) : nullptr;
                if (auto* paragraph = within ? styled.paragraph_within(reference, *within) : nullptr) {
                    std::string const before = numbered ? NumberingPass::label_inputs(*paragraph) : std::string();
                    if (styled.restyle_within(pass, document, reference, *within)) {
                        if (numbered && before != NumberingPass::label_inputs(*paragraph))
                            labels_touched = true;
                        return;
                    }
                }
                // Styled whole: framed and shaped whole as well.
                edits.within.erase(index);
                std::string before;
                if (numbered && placement == BlockPlacement::Replace)
                    before = NumberingPass::label_inputs((*target)[index]);
                if (auto copy = copies.take(index)) {
                    ok = styled.put_block(pass, document, reference, placement, std::move(*copy));
                    ++styled_apart;
                }
                else
                    ok = styled.restyle_block(pass, document, reference, placement);
                if (ok && placement == BlockPlacement::Insert)
                    aside.inserted(index);
                if (ok && numbered && placement == BlockPlacement::Replace && before != NumberingPass::label_inputs((*target)[index]))
                    labels_touched = true;
                if (ok && numbered && placement == BlockPlacement::Insert && !labels_touched && (index >= target->size() || holds_label((*target)[index])))
                    labels_touched = true;
            });
        }
        return ok && target->size() == source->size();
    };
    if (!plan.body.empty() && !patch(plan.body, styled.document.numbering.holds_anything()))
        return false;
    for (auto& part : plan.parts) {
        if (!patch(part, false))
            return false;
    }
    for (auto const& story : plan.notes) {
        if (plan.notes_added_or_removed)
            styled.restyle_notes(pass, document, story.kind);
        else
            styled.restyle_note(pass, document, story);
    }
    return true;
}

// The ids of one block's footnotes and endnotes, as `note_sequence` lists them; a block that is
// not there lists one id no block has.
std::vector<int64_t> block_notes(FramedBlock const* block)
{
    if (!block)
        return { INT64_MAX };
    std::vector<int64_t> ids;
    block->for_each_footnote([&](FramedNote const& note) { ids.push_back(note.id); });
    ids.push_back(INT64_MIN);
    block->for_each_endnote([&](FramedNote const& note) { ids.push_back(note.id); });
    return ids;
}

// The ids of a framed body's footnotes in order, then those of its endnotes: their numbers
// follow from them (each kind counted on its own), whatever blocks without notes stand
// between them.
std::vector<int64_t> note_sequence(Framed const& framed)
{
    std::vector<int64_t> ids;
    std::vector<int64_t> endnotes;
    for (auto const& section : framed.sections) {
        for (auto const& block : section.body) {
            block.for_each_footnote([&](FramedNote const& note) { ids.push_back(note.id); });
            block.for_each_endnote([&](FramedNote const& note) { endnotes.push_back(note.id); });
        }
    }
    ids.push_back(INT64_MIN);
    ids.insert(ids.end(), endnotes.begin(), endnotes.end());
    return ids;
}

bool holds_endnotes(FramedBlock const* block)
{
    bool found = false;
    if (block)
        block->for_each_endnote([&](FramedNote const&) { found = true; });
    return found;
}

bool any_endnotes(Framed const& framed)
{
    for (auto const& section : framed.sections) {
        for (auto const& block : section.body) {
            if (holds_endnotes(&block))
                return true;
        }
    }
    return false;
}

bool holds_notes(FramedBlock const& block)
{
    bool found = false;
    block.for_each_footnote([&](FramedNote const&) { found = true; });
    block.for_each_endnote([&](FramedNote const&) { found = true; });
    return found;
}

FramedBlock const* body_block(Framed const& framed, uint64_t index)
{
    return body_at(framed.sections, index);
}

// Takes body blocks out, last first (body indices over all sections): a run of neighbours in
// one section goes at once, so that the blocks after it move once.
template<typename Sections>
void remove_body_runs(Sections& sections, std::vector<uint64_t> const& last_first)
{
    for (size_t i = 0; i < last_first.size();) {
        auto position = body_position(sections, last_first[i]);
        if (!position) {
            ++i;
            continue;
        }
        size_t first = position->offset;
        size_t j = i + 1;
        while (j < last_first.size() && first > 0 && last_first[j] + 1 == last_first[j - 1]) {
            --first;
            ++j;
        }
        auto& body = sections[position->section].body;
        body.erase(body.begin() + static_cast<std::ptrdiff_t>(first), body.begin() + static_cast<std::ptrdiff_t>(position->offset + 1));
        i = j;
    }
}

// A run aside over the bodies of framed or shaped sections: the blocks after the run in its
// section stand aside. A new block at the run's end goes at its section's end, as the framer
// and the shaper put a block one past a section's last.
template<typename Sections>
auto body_run_aside(Sections& sections)
{
    using Body = decltype(std::declval<typename Sections::value_type&>().body);
    return RunAside<Body>([&sections](uint64_t index) -> std::pair<Body*, size_t> {
        auto position = body_position(sections, index);
        if (!position)
            return { nullptr, 0 };
        return { &sections[position->section].body, position->offset };
    });
}

// Room in each section's body for the blocks the edit puts in, made at once: a paste's
// blocks would otherwise move with every doubling of the body they go into. The blocks a
// paste's later pieces put in (`to_come`) go where its last block went: the room for them
// is made too, so that the body does not move again, old and new held at once, with each
// piece.
template<typename Sections>
void reserve_for_insertions(Sections& sections, StoryEdits const& edits, SectionMap const& map, uint64_t to_come)
{
    if (edits.inserted.size() + to_come < reserve_from || edits.inserted.empty())
        return;
    std::vector<size_t> added(sections.size(), 0);
    for (auto index : edits.inserted) {
        if (auto const s = map.section_of(index); s < added.size())
            ++added[s];
    }
    if (auto const s = map.section_of(edits.inserted.back()); s < added.size())
        added[s] += to_come;
    for (size_t s = 0; s < sections.size(); ++s) {
        if (added[s] > 0)
            sections[s].body.reserve(sections[s].body.size() + added[s]);
    }
}

// Framers for the blocks of a large edit, one a thread.
struct ApartFramers {
    std::function<Framer()> make;
    size_t threads { 1 };
    // The blocks framed apart that went in as framed.
    uint64_t& placed;
};

// Edits of fewer blocks frame them on one framer.
constexpr size_t frame_apart_from = 256;

// The blocks of a large edit framed apart on several threads, in the order given (nothing
// for a small edit): each run of neighbours in one section on one framer, from the state the
// first block meets, which the runs after it are expected to meet too (no field open, the
// same notes before it) while they add no notes.
std::vector<Framer::FramedApart> frame_apart(Framed& framed, Framer& framer, std::span<docx::Element const> body, std::span<std::pair<uint64_t, BlockPlacement> const> blocks, SectionMap const& sections, ApartFramers const& framers)
{
    std::vector<Framer::FramedApart> apart;
    if (blocks.size() < frame_apart_from || framers.threads < 2 || !framers.make)
        return apart;
    if (std::any_of(blocks.begin(), blocks.end(), [&](auto const& block) { return block.first >= body.size(); }))
        return apart;
    // Runs: [start, end) of `blocks`.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t k = 0; k < blocks.size(); ++k) {
        bool const joins = k > 0 && k - runs.back().first < Framer::blocks_per_run && blocks[k].first == blocks[k - 1].first + 1 && sections.section_of(blocks[k].first) == sections.section_of(blocks[k - 1].first);
        if (joins)
            runs.back().second = k + 1;
        else
            runs.emplace_back(k, k + 1);
    }
    Framer::BodyEntry const first = framer.entry_at(framed, blocks.front().first);
    apart.resize(blocks.size());
    ThreadFramers thread_framers(framer, framers.make, framers.threads);
    Framed const& stage = framed;
    for_each_index_in_parallel(runs.size(), framers.threads, [&](size_t r, size_t thread) {
        Framer& own = thread_framers.on(thread);
        Framer::BodyEntry entry = first;
        if (r > 0)
            entry.in_field = false;
        for (size_t k = runs[r].first; k < runs[r].second; ++k) {
            uint64_t const index = blocks[k].first;
            apart[k] = own.frame_apart(stage, sections.section_of(index), body[index], entry);
            auto const notes = apart[k].block.note_counts();
            entry.in_field = apart[k].in_field_after;
            entry.footnotes += notes.footnotes;
            entry.endnotes += notes.endnotes;
        }
    });
    return apart;
}

// Frames the edited blocks again in place. Blocks after the edit whose note numbers moved
// are framed again too and listed in `body.changed`. False when the framed bodies no longer
// match the styled document's sections.
bool patch_framed(Framed& framed, Framer& framer, Styled const& styled, Plan& plan, SectionMap const& sections, ApartFramers const& framers)
{
    auto const& body = styled.document.document.body.children;
    StoryEdits& edits = plan.body;
    if (!edits.empty()) {
        // The notes counted before a block stay so while no block before it changes and none
        // moves.
        if (framed.notes_before) {
            bool kept = edits.removed.empty() && edits.inserted.empty();
            for (auto index : edits.changed)
                kept = kept && index >= framed.notes_before->body_index;
            if (!kept)
                framed.notes_before.reset();
        }
        // Typing in a table: the one paragraph is framed again where that leaves its notes,
        // comments and fields as they were, so that nothing after it moves.
        if (edits.removed.empty() && edits.inserted.empty()) {
            for (auto const& [index, within] : edits.within) {
                if (index < body.size() && framer.reframe_within(BlockReference { Story::body(), sections.section_of(index), index }, framed, body[index], within))
                    edits.paragraph_only.push_back(index);
            }
        }
        // The note numbers of the blocks after the edit move when the sequence of notes does.
        // Blocks only changed stand at the same index before and after: their own notes, the
        // same before and after, leave it as it was without a walk of the whole body (typing).
        // Blocks put in or taken out without notes move none either: the others keep their
        // order. Only when a block taken out held notes is the whole sequence compared.
        bool const changes_only = edits.removed.empty() && edits.inserted.empty();
        bool const removes_notes = std::any_of(edits.removed.begin(), edits.removed.end(), [&](uint64_t index) {
            auto const* block = body_block(framed, index);
            return !block || holds_notes(*block);
        });
        std::vector<std::vector<int64_t>> changed_before;
        std::vector<int64_t> notes_before;
        if (!removes_notes) {
            std::vector<uint64_t> const removed(edits.removed.rbegin(), edits.removed.rend());
            for (auto index : edits.changed) {
                if (edits.is_paragraph_only(index))
                    continue;
                // The changed block as it stood: its index before the blocks put in and taken out.
                uint64_t before = index - static_cast<uint64_t>(std::lower_bound(edits.inserted.begin(), edits.inserted.end(), index) - edits.inserted.begin());
                for (uint64_t gone : removed) {
                    if (gone > before)
                        break;
                    ++before;
                }
                auto const* block = body_block(framed, before);
                changed_before.push_back(block_notes(block));
                plan.endnotes_edited |= holds_endnotes(block);
            }
        } else {
            notes_before = note_sequence(framed);
        }
        // Blocks move: whether the edited ones hold endnotes is not told apart.
        if (!changes_only)
            plan.endnotes_edited = any_endnotes(framed);
        remove_body_runs(framed.sections, edits.removed);
        {
            std::vector<std::pair<uint64_t, BlockPlacement>> framed_again;
            edits.for_each_new([&](uint64_t index, BlockPlacement placement) {
                if (placement != BlockPlacement::Replace || !edits.is_paragraph_only(index))
                    framed_again.emplace_back(index, placement);
            });
            auto apart = frame_apart(framed, framer, body, framed_again, sections, framers);
            reserve_for_insertions(framed.sections, edits, sections, plan.blocks_to_come);
            auto aside = body_run_aside(framed.sections);
            for (size_t k = 0; k < framed_again.size(); ++k) {
                auto const [index, placement] = framed_again[k];
                aside.before(index, placement);
                BlockReference const reference { Story::body(), sections.section_of(index), index };
                if (placement == BlockPlacement::Replace)
                    Framer::remove_block(reference, framed);
                if (k < apart.size() && framer.place_apart(reference, framed, apart[k]))
                    ++framers.placed;
                else
                    framer.reframe_block(reference, framed, body[index]);
                plan.endnotes_edited |= holds_endnotes(body_block(framed, index));
                if (placement == BlockPlacement::Insert)
                    aside.inserted(index);
            }
        }
        bool moved = false;
        if (!removes_notes) {
            size_t before = 0;
            for (size_t i = 0; i < edits.changed.size() && !moved; ++i) {
                if (!edits.is_paragraph_only(edits.changed[i]))
                    moved = block_notes(body_block(framed, edits.changed[i])) != changed_before[before++];
            }
            for (size_t i = 0; i < edits.inserted.size() && !moved; ++i) {
                auto const* block = body_block(framed, edits.inserted[i]);
                moved = !block || holds_notes(*block);
            }
        } else {
            moved = note_sequence(framed) != notes_before;
        }
        if (moved) {
            framed.notes_before.reset();
            // From the first edited block on: a block the edit passed over (one a moved block
            // went past) renumbers too. The blocks framed above stand as framed.
            std::vector<uint64_t> renumbered;
            for (uint64_t index = edits.first(); index < body.size(); ++index) {
                if (std::binary_search(edits.inserted.begin(), edits.inserted.end(), index) || std::binary_search(edits.changed.begin(), edits.changed.end(), index))
                    continue;
                auto const* block = body_block(framed, index);
                if (block && holds_notes(*block))
                    renumbered.push_back(index);
            }
            for (auto renumber : renumbered) {
                BlockReference const reference { Story::body(), sections.section_of(renumber), renumber };
                Framer::remove_block(reference, framed);
                framer.reframe_block(reference, framed, body[renumber]);
                plan.endnotes_edited |= holds_endnotes(body_block(framed, renumber));
                if (!std::binary_search(edits.inserted.begin(), edits.inserted.end(), renumber))
                    edits.changed.push_back(renumber);
            }
            edits.normalise();
        }
    }
    // A header or footer part is framed again whole, once for the sections of each page
    // geometry that show it.
    for (auto const& part : plan.parts) {
        auto const* element = styled.document.header_footer(part.story.part_id);
        auto const* root = element ? docx::as_part_root(*element) : nullptr;
        if (!root)
            return false;
        bool const header = part.story.kind == StoryKind::Header;
        for (auto& section : framed.sections) {
            auto const& ids = header ? section.header_ids : section.footer_ids;
            for (auto kind : header_footer_kinds) {
                if (ids[static_cast<size_t>(kind)] != part.story.part_id)
                    continue;
                framer.set_geometry(section.geometry);
                (header ? section.header(kind) : section.footer(kind)) = framer.frame_part(part.story.part_id, header ? docx::Kind::Hdr : docx::Kind::Ftr);
            }
        }
    }
    // A header's or footer's notes come before every body block's.
    if (!plan.parts.empty())
        framed.notes_before.reset();
    auto const sizes = sections.sizes(body.size(), framed.sections.size());
    for (size_t s = 0; s < framed.sections.size(); ++s) {
        if (framed.sections[s].body.size() != sizes[s])
            return false;
    }
    return true;
}

// Shapes the edited body blocks again in place, with room for a paste's blocks to come; false
// when the shaped bodies no longer match the framed ones.
bool patch_shaped(Shaped& shaped, Shaper& shaper, StoryEdits const& edits, SectionMap const& sections, uint64_t blocks_to_come)
{
    // The framed stage is final: every block shaped whole is shaped first, all at once (a
    // paste's many blocks on the shaper's threads), then put in place in body order.
    std::vector<FramedBlock const*> blocks;
    std::vector<uint64_t> section_indices;
    edits.for_each_new([&](uint64_t index, BlockPlacement placement) {
        if (placement == BlockPlacement::Replace && edits.is_paragraph_only(index))
            return;
        blocks.push_back(body_at(shaped.framed.sections, index));
        section_indices.push_back(sections.section_of(index));
    });
    if (std::find(blocks.begin(), blocks.end(), nullptr) != blocks.end())
        return false;
    // The nodes shaped again are let go first: a long paragraph is not held twice. Its place
    // stays until it is removed below (where no block moves, the indices are as before).
    if (edits.removed.empty() && edits.inserted.empty()) {
        for (auto index : edits.changed) {
            if (edits.is_paragraph_only(index))
                continue;
            if (auto* node = body_at(shaped.sections, index))
                *node = LayoutNode::empty();
        }
    }
    auto nodes = shaper.shape_each(blocks, section_indices);

    remove_body_runs(shaped.sections, edits.removed);
    reserve_for_insertions(shaped.sections, edits, sections, blocks_to_come);
    bool ok = true;
    {
        auto aside = body_run_aside(shaped.sections);
        size_t next = 0;
        edits.for_each_new([&](uint64_t index, BlockPlacement placement) {
            aside.before(index, placement);
            BlockReference const reference { Story::body(), sections.section_of(index), index };
            if (placement == BlockPlacement::Replace && edits.is_paragraph_only(index)) {
                auto const* within = edits.within_of(index);
                ok = ok && within && shaper.reshape_within(reference, shaped.sections, shaped.framed, *within);
                return;
            }
            if (placement == BlockPlacement::Replace)
                Shaped::remove_block(reference, shaped.sections);
            ok = Shaper::place_body_node(reference, shaped.sections, std::move(nodes[next++])) && ok;
            if (placement == BlockPlacement::Insert)
                aside.inserted(index);
        });
    }
    if (!ok || shaped.sections.size() != shaped.framed.sections.size())
        return false;
    for (size_t s = 0; s < shaped.sections.size(); ++s) {
        if (shaped.sections[s].body.size() != shaped.framed.sections[s].body.size())
            return false;
    }
    return true;
}

// A paragraph of many lines edited alone: its properties and the rows of its lines before the
// edit, to find the first line the edit changed. Rows of pieces the edit left are shared, not
// laid out again, so an unchanged line holds the very row it held.
struct RowsBefore {
    uint64_t index { 0 };
    ShapedParagraph properties;
    std::vector<std::shared_ptr<LaidOutText const>> rows;
    std::vector<float> xs;
};

constexpr size_t many_lines = 256;

std::optional<RowsBefore> paragraph_rows_before(Shaped const& shaped, StoryEdits const& edits)
{
    if (!edits.removed.empty() || !edits.inserted.empty() || edits.changed.size() != 1 || edits.within_of(edits.changed.front()))
        return std::nullopt;
    auto const* node = body_at(shaped.sections, edits.changed.front());
    auto const* paragraph = node ? node->as_paragraph() : nullptr;
    if (!paragraph || paragraph->items.size() < many_lines || paragraph->keep_lines() || paragraph->keep_next())
        return std::nullopt;
    RowsBefore before { edits.changed.front(), paragraph->clone_properties(), {}, {} };
    before.rows.reserve(paragraph->items.size());
    before.xs.reserve(paragraph->items.size());
    for (auto const& item : paragraph->items) {
        auto const* line = item.as_line();
        before.rows.push_back(line ? line->row_text : nullptr);
        before.xs.push_back(line ? line->x : 0.0f);
    }
    return before;
}

bool same_paragraph_properties(ShapedParagraph const& a, ShapedParagraph const& b)
{
    return a.block_id == b.block_id && a.space_before == b.space_before && a.joined_above == b.joined_above && a.joined_below == b.joined_below && a.is_split == b.is_split
        && a.same_look(b);
}

// The first item of the paragraph shaped again that differs from before: the items before it
// are lines of the same rows at the same places, holding nothing else. Nothing when the
// paragraph's properties changed.
std::optional<uint64_t> first_changed_item(Shaped const& shaped, RowsBefore const& before)
{
    auto const* node = body_at(shaped.sections, before.index);
    auto const* paragraph = node ? node->as_paragraph() : nullptr;
    if (!paragraph || !same_paragraph_properties(*paragraph, before.properties))
        return std::nullopt;
    size_t const count = std::min(paragraph->items.size(), before.rows.size());
    size_t i = 0;
    for (; i < count; ++i) {
        auto const* line = paragraph->items[i].as_line();
        if (!line || !line->row_text || line->row_text != before.rows[i] || line->x != before.xs[i] || line->closes_segment || !line->bare())
            break;
    }
    return i;
}

void cut_back(LayoutPackage& package, LayoutStage stage)
{
    if (stage == LayoutStage::Empty)
        package.clear_stages();
    else if (stage == LayoutStage::Numbered)
        package.invalidate_framed();
    else if (stage == LayoutStage::Framed)
        package.invalidate_shaped();
}

}

namespace {

// The section properties and settings live outside the blocks that a summary names: the styled
// copy takes the model's again, so that framing reads the new ones.
void copy_page_setup(docx::Docx const& model, docx::Docx* styled)
{
    if (!styled)
        return;
    auto const sections = docx::document_sections(model);
    if (docx::document_sections(*styled).size() != sections.size())
        return;
    for (uint64_t n = 0; n < sections.size(); ++n)
        docx::section_properties_at(*styled, n) = docx::SectPr(*sections[n]);
    styled->settings = docx::Settings(model.settings);
}

}

EditTaken EditApplier::take(DocumentLayout& layout, docx::Docx const& model, EditSummary summary)
{
    LayoutPackage& package = layout.package;
    if (summary.lays_out_everything()) {
        package.clear_stages();
        layout.edit_summary.reset();
        layout.page_fields.reset();
        return EditTaken::Reset;
    }
    if (summary.page_setup_changed || summary.pagination_changed) {
        // Back to Numbered: the later stages go with the framed one.
        package.invalidate_framed();
        if (summary.page_setup_changed)
            copy_page_setup(model, package.styled_document());
    }
    // The summary waiting (several edits in one frame) names blocks as they were before this
    // edit.
    if (layout.edit_summary)
        summary = layout.edit_summary->then(summary);
    layout.edit_summary = std::move(summary);
    return EditTaken::Pending;
}

EditOutcome EditApplier::apply(LayoutContext& context, DocumentLayout& layout, docx::Docx const& document, EditSummary summary, CanvasSink& canvas, float twips_per_unit, uint16_t font_set_key)
{
    if (context.fonts_changed) {
        layout.edit_summary = std::move(summary);
        return EditOutcome::Deferred;
    }
    patch(context, layout, document, summary, canvas, twips_per_unit, font_set_key);
    // The patch let the pages go.
    if ((summary.ends_large_paste || summary.removed.size() >= removed_worth_releasing) && layout.package.stage() <= LayoutStage::Shaped)
        layout.package.release_slack();
    layout.edit_kept = layout.package.stage();
    return EditOutcome::Applied;
}

void EditApplier::patch(LayoutContext& context, DocumentLayout& layout, docx::Docx const& document, EditSummary const& summary, CanvasSink& canvas, float twips_per_unit, uint16_t font_set_key)
{
    LayoutPackage& package = layout.package;
    layout.page_reuse.reset();
    // The pages of before that pagination does not take over go as it lays out the new ones.
    canvas.let_pages_go();
    if (package.stage() == LayoutStage::Empty)
        return;

    auto plan = make_plan(summary, document);
    bool labels_touched = false;
    if (!plan || !patch_styled(*package.styled(), document, *plan, labels_touched, shaping_threads(context.shaping_threads), layout.blocks_styled_apart)) {
        cut_back(package, LayoutStage::Empty);
        return;
    }
    Styled& styled = *package.styled();
    SectionMap const sections = section_map(styled.document.document.body.children, package.framed(), plan->body);

    if (auto* numbered = package.numbered(); numbered && labels_touched) {
        ++layout.body_relabels;
        auto relabelled = NumberingPass::relabel(styled, context, numbered->labels, plan->body.first());
        bool kept = true;
        for (auto const& location : relabelled) {
            // Another paragraph of the block may show the new label: the whole block changed.
            plan->body.within.erase(location.index);
            plan->body.changed.push_back(location.index);
            kept = kept && styled.bring_back(document, location.index);
        }
        if (!kept) {
            cut_back(package, LayoutStage::Empty);
            return;
        }
        plan->body.normalise();
    }
    if (auto* numbered = package.numbered()) {
        // A header or footer part is framed again whole; a note's new labels can renumber
        // the notes after it, whose body blocks are not framed again here.
        for (auto const& part : plan->parts)
            NumberingPass::relabel_story(styled, context, numbered->labels, part.story.kind, part.story.part_id);
        bool notes_relabelled = false;
        for (auto kind : { StoryKind::Footnote, StoryKind::Endnote, StoryKind::Comment }) {
            bool const edited = std::any_of(plan->notes.begin(), plan->notes.end(), [&](Story const& story) { return story.kind == kind; });
            if (edited && NumberingPass::relabel_story(styled, context, numbered->labels, kind, {}))
                notes_relabelled = true;
        }
        if (notes_relabelled) {
            cut_back(package, LayoutStage::Numbered);
            return;
        }
    }

    if (plan->notes_added_or_removed) {
        cut_back(package, LayoutStage::Numbered);
        return;
    }
    if (auto* framed = package.framed()) {
        auto make_framer = [&] { return Framer(framed->numbered.labels, styled.document, context, context.show_formatting_marks, twips_per_unit, &styled.embedded_fonts); };
        Framer framer = make_framer();
        ApartFramers const framers { make_framer, shaping_threads(context.shaping_threads), layout.blocks_framed_apart };
        bool const patched = patch_framed(*framed, framer, styled, *plan, sections, framers);
        layout.note_count_blocks += framer.blocks_counted();
        if (!patched) {
            cut_back(package, LayoutStage::Numbered);
            return;
        }
        styled.let_plain_paragraphs_go(plan->body.inserted);
        styled.let_plain_paragraphs_go(plan->body.changed);
    }

    std::optional<uint64_t> edited_item;
    uint64_t edited_items_before = 0;
    if (auto* shaped = package.shaped(); shaped && !plan->body.empty()) {
        auto slot = context.font_set(font_set_key);
        if (!slot) {
            cut_back(package, LayoutStage::Framed);
            return;
        }
        float pixels_per_point = 1;
        {
            std::lock_guard lock(slot->mutex);
            pixels_per_point = slot->font_set->pixels_per_point();
        }
        Shaper shaper(*slot, pixels_per_point, context.show_formatting_marks, shaping_threads(context.shaping_threads));
        auto const before = paragraph_rows_before(*shaped, plan->body);
        bool const patched = patch_shaped(*shaped, shaper, plan->body, sections, plan->blocks_to_come);
        layout.shaping.add(shaper.counts());
        if (!patched) {
            cut_back(package, LayoutStage::Framed);
            return;
        }
        shaped->shaped_at = monotonic_now();
        if (before) {
            edited_item = first_changed_item(*shaped, *before);
            if (auto const* node = body_at(shaped->sections, before->index))
                edited_items_before = std::min<uint64_t>(before->rows.size(), node->as_paragraph() ? node->as_paragraph()->items.size() : 0);
        }
    }

    if (auto previous = package.take_paginated(); previous && plan->parts.empty() && !plan->body.empty()) {
        // Headers and footers show on every page: an edit of one lays out every page anew.
        auto const& edits = plan->body;
        int64_t const delta = static_cast<int64_t>(edits.inserted.size()) - static_cast<int64_t>(edits.removed.size());
        uint64_t tail = 0;
        if (!edits.inserted.empty())
            tail = std::max(tail, edits.inserted.back() + 1);
        if (!edits.changed.empty())
            tail = std::max(tail, edits.changed.back() + 1);
        if (!edits.removed.empty())
            tail = std::max<uint64_t>(tail, static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(edits.removed.front()) + 1 + delta)));
        tail = std::max<uint64_t>(tail, static_cast<uint64_t>(std::max<int64_t>(0, delta)));
        layout.page_reuse = PageReuse { std::move(previous->pages), std::move(previous->starts), edits.first(), tail, delta, plan->endnotes_edited };
        // One paragraph of a table's row shaped again alone: the rows around it stand.
        if (edits.removed.empty() && edits.inserted.empty() && edits.changed.size() == 1 && edits.is_paragraph_only(edits.changed.front())) {
            if (auto const* within = edits.within_of(edits.changed.front()); within && !within->empty()) {
                layout.page_reuse->edited_child = within->front();
                layout.page_reuse->edited_within = *within;
            }
        }
        if (edited_item && edits.first() == edits.changed.front()) {
            layout.page_reuse->edited_item = edited_item;
            layout.page_reuse->edited_items_before = edited_items_before;
        }
    }
}

}
