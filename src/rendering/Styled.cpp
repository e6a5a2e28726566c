#include "rendering/Styled.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/table/Tbl.h"
#include "docx/style/StylePass.h"
#include "rendering/StoryElements.h"
#include "rendering/StylePass.h"
#include "rendering/shaping/ShapingThreads.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quarvel::rendering {

KeptStylePass::KeptStylePass() = default;
KeptStylePass::KeptStylePass(KeptStylePass const&) { }
KeptStylePass::KeptStylePass(KeptStylePass&& other) noexcept
    : m_pass(std::move(other.m_pass))
{
}
KeptStylePass::~KeptStylePass() = default;

KeptStylePass& KeptStylePass::operator=(KeptStylePass const&)
{
    m_pass.reset();
    return *this;
}

KeptStylePass& KeptStylePass::operator=(KeptStylePass&& other) noexcept
{
    m_pass = std::move(other.m_pass);
    return *this;
}

docx::StylePass& KeptStylePass::over(docx::Docx const& document)
{
    if (!m_pass)
        m_pass = std::make_unique<docx::StylePass>(document);
    return *m_pass;
}

docx::StylePass& Styled::style_pass()
{
    docx::StylePass& pass = kept_pass.over(document);
    pass.share_through(pool.get());
    return pass;
}

namespace {

// A copy of an element with the block ids of the original, run through the style pass (as
// part of `table` when it stands in one); its properties come from the pass's pool.
docx::Element copy_styled(docx::StylePass& pass, docx::Element const& source, docx::Tbl const* table = nullptr)
{
    // Nothing else is carved between the copy's pieces: the stage keeps them all.
    docx::Element copy = [&] {
        docx::SharingCopies sharing(pass.pool());
        return source.clone();
    }();
    keep_block_ids(source, copy);
    if (table)
        pass.apply_in_table(copy, *table);
    else
        pass.apply(copy);
    return copy;
}

// The id of a note or comment reference, with its story kind in `kind`.
std::optional<int64_t> reference_id_and_kind(docx::Element const& element, StoryKind& kind)
{
    if (auto const* reference = element.as<docx::FootnoteReference>()) {
        kind = StoryKind::Footnote;
        return reference->id();
    }
    if (auto const* reference = element.as<docx::EndnoteReference>()) {
        kind = StoryKind::Endnote;
        return reference->id();
    }
    if (auto const* reference = element.as<docx::CommentReference>()) {
        kind = StoryKind::Comment;
        return reference->id();
    }
    return std::nullopt;
}

// The notes and comments an element refers to, at any depth, in order.
std::vector<Story> referenced_notes(docx::Element const& root)
{
    std::vector<Story> stories;
    std::vector<docx::Element const*> stack { &root };
    while (!stack.empty()) {
        docx::Element const* element = stack.back();
        stack.pop_back();
        StoryKind kind = StoryKind::Body;
        if (auto id = reference_id_and_kind(*element, kind)) {
            Story story { kind, 0, {}, *id };
            if (std::find(stories.begin(), stories.end(), story) == stories.end())
                stories.push_back(std::move(story));
        }
        if (auto children = element->children()) {
            for (size_t i = children->size(); i-- > 0;)
                stack.push_back(&(*children)[i]);
        }
    }
    return stories;
}

}

// The open document's block at `reference` and its story in the styled copy, when both resolve
// and the copy has the place for it.
static std::pair<docx::Element const*, docx::ElementList*> block_and_place(docx::Docx const& open, docx::Docx& document, BlockReference const& reference, BlockPlacement placement)
{
    auto const* source = story_elements(open, reference.story);
    auto* target = story_elements(document, reference.story);
    if (!source || !target || reference.index >= source->size())
        return {};
    uint64_t const limit = placement == BlockPlacement::Insert ? target->size() + 1 : target->size();
    if (reference.index >= limit)
        return {};
    return { &(*source)[reference.index], target };
}

bool Styled::restyle_block(docx::StylePass& pass, docx::Docx const& open, BlockReference const& reference, BlockPlacement placement)
{
    auto const* block = block_and_place(open, document, reference, placement).first;
    if (!block)
        return false;
    return put_block(pass, open, reference, placement, styled_copy(pass, *block));
}

Styled::BlockCopy Styled::styled_copy(docx::StylePass& pass, docx::Element const& source)
{
    return BlockCopy { copy_styled(pass, source), referenced_notes(source) };
}

docx::Element Styled::styled_element(docx::StylePass& pass, docx::Element const& source)
{
    return copy_styled(pass, source);
}

bool Styled::put_block(docx::StylePass& pass, docx::Docx const& open, BlockReference const& reference, BlockPlacement placement, BlockCopy copy)
{
    auto const [block, target] = block_and_place(open, document, reference, placement);
    if (!block)
        return false;
    auto at = target->begin() + static_cast<std::ptrdiff_t>(reference.index);
    if (placement == BlockPlacement::Insert)
        target->insert(at, std::move(copy.copy));
    else
        *at = std::move(copy.copy);
    // A note or comment lives in its own part; the block's references bring theirs along.
    for (auto const& story : copy.notes)
        restyle_note(pass, open, story);
    return true;
}

bool Styled::restyle_within(docx::StylePass& pass, docx::Docx const& open, BlockReference const& reference, std::span<uint64_t const> within)
{
    auto const* source = story_elements(open, reference.story);
    auto* target = story_elements(document, reference.story);
    if (within.empty() || !source || !target || reference.index >= source->size() || reference.index >= target->size())
        return false;
    docx::Element const* from = &(*source)[reference.index];
    docx::Element* to = &(*target)[reference.index];
    docx::Tbl const* table = nullptr;
    for (auto index : within) {
        if (from->kind() != to->kind() || from->is(docx::Kind::P) || from->is(docx::Kind::R))
            return false;
        if (auto const* holder = to->as<docx::Tbl>())
            table = holder;
        auto from_children = from->children();
        auto* to_children = to->children_mut();
        if (!from_children || !to_children || index >= from_children->size() || index >= to_children->size())
            return false;
        from = &(*from_children)[index];
        to = &(*to_children)[index];
    }
    if (!from->is(docx::Kind::P) || !to->is(docx::Kind::P))
        return false;
    *to = copy_styled(pass, *from, table);
    for (auto const& story : referenced_notes(*from))
        restyle_note(pass, open, story);
    return true;
}

docx::Element* Styled::paragraph_within(BlockReference const& reference, std::span<uint64_t const> within)
{
    auto* target = story_elements(document, reference.story);
    if (!target || reference.index >= target->size())
        return nullptr;
    docx::Element* element = &(*target)[reference.index];
    for (auto index : within) {
        auto* children = element->children_mut();
        if (!children || index >= children->size())
            return nullptr;
        element = &(*children)[index];
    }
    return element->is(docx::Kind::P) ? element : nullptr;
}

bool Styled::remove_block(BlockReference const& reference)
{
    auto* target = story_elements(document, reference.story);
    if (!target || reference.index >= target->size())
        return false;
    target->erase(target->begin() + static_cast<std::ptrdiff_t>(reference.index));
    return true;
}

bool Styled::restyle_note(docx::StylePass& pass, docx::Docx const& open, Story const& story)
{
    auto source = note_place(const_cast<docx::Docx&>(open), story);
    if (!source)
        return false;
    docx::Element copy = copy_styled(pass, (*source->list)[source->index]);
    if (auto target = note_place(document, story)) {
        (*target->list)[target->index] = std::move(copy);
        return true;
    }
    auto* list = story.kind == StoryKind::Footnote ? &document.footnotes.children : story.kind == StoryKind::Endnote ? &document.endnotes.children : &document.comments.children;
    auto at = std::min(source->index, list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
    return true;
}

void Styled::restyle_notes(docx::StylePass& pass, docx::Docx const& open, StoryKind kind)
{
    auto list_of = [&](docx::Docx& of) -> docx::ElementList* {
        switch (kind) {
        case StoryKind::Footnote:
            return &of.footnotes.children;
        case StoryKind::Endnote:
            return &of.endnotes.children;
        case StoryKind::Comment:
            return &of.comments.children;
        default:
            return nullptr;
        }
    };
    auto const* source = list_of(const_cast<docx::Docx&>(open));
    auto* target = list_of(document);
    if (!source || !target)
        return;
    target->clear();
    target->reserve(source->size());
    for (auto const& note : *source)
        target->push_back(copy_styled(pass, note));
}

namespace {

// Runs of text, tabs and breaks, and their properties, in one hyperlink at most.
bool holds_plain_runs(std::span<docx::Element const> children, bool in_hyperlink = false)
{
    using docx::Kind;
    for (auto const& child : children) {
        switch (child.kind()) {
        case Kind::ProofErr:
        case Kind::BookmarkStart:
        case Kind::BookmarkEnd:
            continue;
        case Kind::Hyperlink:
            if (auto const nested = child.children(); in_hyperlink || !nested || !holds_plain_runs(*nested, true))
                return false;
            continue;
        case Kind::R:
            for (auto const& content : child.as<docx::R>()->children) {
                switch (content.kind()) {
                case Kind::T:
                case Kind::Tab:
                case Kind::Br:
                case Kind::LastRenderedPageBreak:
                case Kind::RPr:
                    continue;
                default:
                    return false;
                }
            }
            continue;
        default:
            return false;
        }
    }
    return true;
}

}

bool Styled::is_plain_paragraph(docx::Element const& block)
{
    auto const* paragraph = block.as<docx::P>();
    if (!paragraph || paragraph->content_let_go())
        return false;
    // The list label and its counters read the properties alone; a section's end is read with
    // the paragraph's content.
    if (auto const* properties = paragraph->ppr(); properties && properties->sect_pr())
        return false;
    return holds_plain_runs(paragraph->children);
}

namespace {

// The paragraph's id and properties in a record of their own: the copy's records lie
// together, one piece after another, and go back to the system only once all are freed.
void let_go_apart(docx::Element& block)
{
    docx::P kept(std::move(*block.as<docx::P>()));
    kept.let_content_go();
    block = docx::Element::make<docx::P>(std::move(kept));
}

}

void Styled::let_plain_paragraphs_go(std::span<uint64_t const> indices)
{
    auto& body = document.document.body.children;
    for (uint64_t index : indices) {
        if (index < body.size() && is_plain_paragraph(body[index]))
            let_go_apart(body[index]);
    }
}

namespace {

// The open document's paragraph that a paragraph of the copy stands for, or null.
docx::P const* counterpart(docx::Docx const& open, uint64_t index, docx::P const& paragraph)
{
    auto const& body = open.document.body.children;
    auto const* source = index < body.size() ? body[index].as<docx::P>() : nullptr;
    // The copy keeps the open document's block ids: another id here is another paragraph.
    return source && source->block_id == paragraph.block_id ? source : nullptr;
}

}

bool Styled::bring_back(docx::Docx const& open, uint64_t index)
{
    auto const& body = document.document.body.children;
    auto const* paragraph = index < body.size() ? body[index].as<docx::P>() : nullptr;
    if (!paragraph || !paragraph->content_let_go())
        return true;
    if (!counterpart(open, index, *paragraph))
        return false;
    return restyle_block(style_pass(), open, BlockReference { Story::body(), 0, index }, BlockPlacement::Replace);
}

StyledBody::StyledBody(Styled& styled, docx::Docx const& open, size_t threads)
    : m_styled(styled)
    , m_open(open)
    , m_threads(std::max<size_t>(threads, 1))
{
}

StyledBody::~StyledBody() = default;

docx::Element const& StyledBody::block(uint64_t index, docx::Element const& held)
{
    auto const* paragraph = held.as<docx::P>();
    if (!paragraph || !paragraph->content_let_go())
        return held;
    if (!counterpart(m_open, index, *paragraph)) {
        m_stale = true;
        return held;
    }
    if (index < m_first || index - m_first >= m_ahead.size() || !m_ahead[index - m_first])
        style_ahead(index);
    return *m_ahead[index - m_first];
}

bool StyledBody::styles_anew(uint64_t index, docx::Element const& held) const
{
    auto const* paragraph = held.as<docx::P>();
    if (!paragraph || !paragraph->content_let_go())
        return false;
    return index < m_first || index - m_first >= m_ahead.size() || !m_ahead[index - m_first];
}

void StyledBody::style_ahead(uint64_t first)
{
    // Blocks styled again at a time: each stretch starts the threads anew, which cost more than
    // styling a thousand short paragraphs; 16,384 of them keep a few megabytes of copies.
    constexpr uint64_t stretch = 16384;
    auto const& held = m_styled.document.document.body.children;
    auto const& body = m_open.document.body.children;
    uint64_t const end = std::min<uint64_t>({ held.size(), body.size(), first + stretch });
    std::vector<uint64_t> indices;
    for (uint64_t index = first; index < end; ++index) {
        auto const* paragraph = held[index].as<docx::P>();
        if (paragraph && paragraph->content_let_go() && counterpart(m_open, index, *paragraph))
            indices.push_back(index);
    }
    // The stretch before goes on the same threads (freeing may happen on any): one thread
    // would take as long to free its copies as all of them take to style the next.
    std::vector<std::optional<docx::Element>> before = std::exchange(m_ahead, {});
    m_ahead.resize(end - first);
    m_first = first;
    size_t const count = std::max(indices.size(), before.size());
    m_passes.resize(std::max(m_passes.size(), threads_for(count, m_threads)));
    docx::ArenaLane::Entered lane(m_lane);
    for_each_index_in_parallel(count, m_threads, [&](size_t k, size_t thread) {
        if (k < before.size())
            before[k].reset();
        if (k >= indices.size())
            return;
        auto& pass = m_passes[thread];
        if (!pass) {
            pass = std::make_unique<docx::StylePass>(m_styled.document);
            pass->share_through(m_styled.pool.get());
        }
        m_ahead[indices[k] - first].emplace(Styled::styled_element(*pass, body[indices[k]]));
    });
}

}
