/*
 * Holds the stage moves of a layout package, whose variant contains one record with the earlier
 * stages nested inside it. Readers look from the latest stage inward, so a record is found however
 * deeply it is wrapped. Going back, the take functions unwrap one layer per call and drop what was
 * built on it; going forward, the setters take the earlier record out and wrap it in the next.
 * Stage comparisons rest on the variant's alternatives standing in the same order as the
 * LayoutStage values.
 */
#include "rendering/LayoutPackage.h"

#include "rendering/DocumentLayout.h"
#include "rendering/LayoutUpdate.h"
#include "rendering/fonts/FontSet.h"
#include "stdx/Panic.h"

namespace quarvel::rendering {

// Asks the next stage first, which asks the one after it in turn: on a Shaped package the calls
// run up to paginated(), which finds nothing, and the answer comes back as
// shaped.framed.numbered.styled.
Styled const* LayoutPackage::styled() const
{
    if (auto const* numbered_record = numbered())
        return &numbered_record->styled;
    return std::get_if<Styled>(&m_state);
}

Numbered const* LayoutPackage::numbered() const
{
    if (auto const* framed_record = framed())
        return &framed_record->numbered;
    return std::get_if<Numbered>(&m_state);
}

Framed const* LayoutPackage::framed() const
{
    if (auto const* shaped_record = shaped())
        return &shaped_record->framed;
    return std::get_if<Framed>(&m_state);
}

Shaped const* LayoutPackage::shaped() const
{
    if (auto const* paginated_record = paginated())
        return &paginated_record->shaped;
    return std::get_if<Shaped>(&m_state);
}

Paginated const* LayoutPackage::paginated() const
{
    return std::get_if<Paginated>(&m_state);
}

void LayoutPackage::update_until_paginated(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, size_t max_texture_side)
{
    // A pending edit keeps the loop going even when pages exist, since they predate that edit. The
    // package may still lack pages after the third frame.
    for (int frame = 0; frame < 3 && (layout.package.stage() != LayoutStage::Paginated || layout.edit_summary); ++frame) {
        FontSet::prepare_frame(context, 1.0f, max_texture_side);
        update(context, layout, document, canvas, 1.0f, 1.0f);
    }
}

void LayoutPackage::update(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, float zoom, float pixels_per_point)
{
    LayoutUpdate::run(context, layout, document, canvas, zoom, pixels_per_point);
}

std::optional<Shaped> LayoutPackage::take_shaped()
{
    if (stage() < LayoutStage::Shaped)
        return std::nullopt;
    // Moving the state into a local leaves the package Empty at once; the pages, if there were
    // any, are destroyed with that local on return.
    State state = std::exchange(m_state, std::monostate {});
    if (auto* paginated_record = std::get_if<Paginated>(&state))
        return std::move(paginated_record->shaped);
    return std::move(std::get<Shaped>(state));
}

std::optional<Framed> LayoutPackage::take_framed()
{
    if (stage() < LayoutStage::Framed)
        return std::nullopt;
    // The stage check guarantees that the inner call returns a record, so its optional can be
    // dereferenced unchecked.
    if (stage() > LayoutStage::Framed)
        return std::move(take_shaped()->framed);
    State state = std::exchange(m_state, std::monostate {});
    return std::move(std::get<Framed>(state));
}

std::optional<Numbered> LayoutPackage::take_numbered()
{
    if (stage() < LayoutStage::Numbered)
        return std::nullopt;
    if (stage() > LayoutStage::Numbered)
        return std::move(take_framed()->numbered);
    State state = std::exchange(m_state, std::monostate {});
    return std::move(std::get<Numbered>(state));
}

std::optional<Styled> LayoutPackage::take_styled()
{
    if (stage() < LayoutStage::Styled)
        return std::nullopt;
    if (stage() > LayoutStage::Styled)
        return std::move(take_numbered()->styled);
    State state = std::exchange(m_state, std::monostate {});
    return std::move(std::get<Styled>(state));
}

void LayoutPackage::invalidate_numbered()
{
    if (stage() <= LayoutStage::Styled)
        return;
    // Past the guard the stage is at least Numbered, so the take cannot come back empty.
    auto styled_record = take_styled();
    m_state = std::move(*styled_record);
}

void LayoutPackage::invalidate_framed()
{
    if (stage() <= LayoutStage::Numbered)
        return;
    auto numbered_record = take_numbered();
    m_state = std::move(*numbered_record);
}

void LayoutPackage::invalidate_shaped()
{
    if (stage() <= LayoutStage::Framed)
        return;
    auto framed_record = take_framed();
    m_state = std::move(*framed_record);
}

void LayoutPackage::invalidate_paginated()
{
    if (stage() <= LayoutStage::Shaped)
        return;
    auto shaped_record = take_shaped();
    m_state = std::move(*shaped_record);
}

void LayoutPackage::clear_stages()
{
    m_state = std::monostate {};
}

// Moves blocks to new storage, so pointers to them taken earlier no longer hold. With 5 blocks in
// room for 8, the body is rebuilt with room reserved for 5.
void LayoutPackage::release_slack()
{
    if (auto* styled_record = styled()) {
        auto& body = styled_record->document.document.body.children;
        if (body.capacity() > body.size()) {
            docx::ElementList exact;
            exact.reserve(body.size());
            for (auto& block : body)
                exact.push_back(std::move(block));
            body = std::move(exact);
        }
    }
    if (auto* framed_record = framed()) {
        for (auto& section : framed_record->sections)
            section.body.shrink_to_fit();
    }
    if (auto* shaped_record = shaped()) {
        for (auto& section : shaped_record->sections)
            section.body.shrink_to_fit();
    }
}

void LayoutPackage::set_styled(Styled styled_record)
{
    // Destroys the old record, with every stage nested in it, before the new one moves in.
    m_state = std::monostate {};
    m_state = std::move(styled_record);
}

void LayoutPackage::set_numbered(ListLabels labels)
{
    // Also works from a later stage: on a Shaped package this discards the framed and shaped data
    // and leaves it Numbered.
    auto styled_record = take_styled();
    if (!styled_record)
        stdx::panic("Cannot set numbered without styled");
    m_state = Numbered { std::move(*styled_record), std::move(labels) };
}

void LayoutPackage::set_framed(std::vector<FramedSection> sections, bool even_and_odd_headers)
{
    auto numbered_record = take_numbered();
    if (!numbered_record)
        stdx::panic("Cannot set framed without numbered");
    m_state = Framed { std::move(*numbered_record), std::move(sections), even_and_odd_headers };
}

// LayoutUpdate::run compares shaped_at with the time of the last atlas rebuild and drops shaping
// that is older, so the time passed must be from before shaping began.
void LayoutPackage::set_shaped(std::vector<ShapedSection> sections, MonotonicTime shaped_at)
{
    auto framed_record = take_framed();
    if (!framed_record)
        stdx::panic("Cannot set shaped without framed");
    m_state = Shaped { std::move(*framed_record), std::move(sections), shaped_at };
}

void LayoutPackage::set_paginated(PageList pages, std::vector<PageStart> starts)
{
    auto shaped_record = take_shaped();
    if (!shaped_record)
        stdx::panic("Cannot set paginated without shaped");
    m_state = Paginated { std::move(*shaped_record), std::move(pages), std::move(starts) };
}

std::optional<Paginated> LayoutPackage::take_paginated()
{
    if (stage() != LayoutStage::Paginated)
        return std::nullopt;
    // The record must leave the variant first: assigning its nested shaped record straight to
    // m_state would destroy the source during the assignment.
    Paginated paginated_record = std::move(std::get<Paginated>(m_state));
    m_state = std::move(paginated_record.shaped);
    // Its shaped member has been moved back into the package, so callers may use only the pages
    // and starts.
    return paginated_record;
}

}
