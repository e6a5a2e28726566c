#include "rendering/LayoutUpdate.h"

#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/DormantPages.h"
#include "rendering/EditApplier.h"
#include "rendering/EmbeddedFonts.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/PageFields.h"
#include "rendering/StylePass.h"
#include "rendering/framing/Framer.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/typesetting/RenderedPage.h"
#include "rendering/typesetting/Paginator.h"
#include "stdx/StartupMarks.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace quarvel::rendering {

namespace {

enum class Progress : uint8_t {
    Complete,
    Stopped,
};

struct Scale {
    float twips_per_unit;
    uint16_t font_set_key;
};

// The slot of the frame's density and its pixels per point, read under its mutex.
std::shared_ptr<FontSetSlot> frame_slot(LayoutContext const& context, uint16_t key, float& pixels_per_point)
{
    auto slot = context.font_set(key);
    if (!slot)
        return nullptr;
    std::lock_guard lock(slot->mutex);
    pixels_per_point = slot->font_set->pixels_per_point();
    return slot;
}

// Steps 3 to 9: pending edits, then every missing stage.
Progress build_stages(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, Scale scale)
{
    LayoutPackage& package = layout.package;
    if (auto summary = std::exchange(layout.edit_summary, std::nullopt)) {
        if (EditApplier::apply(context, layout, document, std::move(*summary), canvas, scale.twips_per_unit, scale.font_set_key) == EditOutcome::Deferred)
            return Progress::Stopped;
    }

    if (package.stage() == LayoutStage::Empty) {
        if (!layout.embedded_fonts)
            layout.embedded_fonts = EmbeddedFonts::read(document);
        auto embedded = EmbeddedFonts::register_files(context, layout.embedded_fonts);
        Styled styled = StylePass::apply(document, StylePass::PlainParagraphs::LetGo);
        styled.embedded_fonts = std::move(embedded);
        package.set_styled(std::move(styled));
        stdx::startup_mark("styled");
    }
    if (package.stage() == LayoutStage::Styled) {
        package.set_numbered(NumberingPass::labels(*package.styled(), context));
        stdx::startup_mark("numbered");
    }
    // Pages of before can be taken up only after an edit patched the stages below them. Else
    // none comes back: they go before the stages are made again, not once the new pages are
    // made, so that a long document does not hold its old pages and the shaped records they
    // share beside the new stages.
    if (package.stage() < LayoutStage::Shaped) {
        layout.page_reuse.reset();
        if (!layout.rendered_pages.empty()) {
            layout.rendered_pages = {};
            layout.page_origins = {};
            canvas.let_pages_go();
        }
    }
    if (package.stage() == LayoutStage::Numbered) {
        StyledBody body(package.numbered()->styled, document, shaping_threads(context.shaping_threads));
        auto framed = Framer::frame(*package.numbered(), context, context.show_formatting_marks, scale.twips_per_unit, &body, shaping_threads(context.shaping_threads));
        if (body.stale()) {
            // The copy is out of step with the document: styled from it anew, next time.
            package.clear_stages();
            return Progress::Stopped;
        }
        package.set_framed(std::move(framed.sections), framed.even_and_odd_headers);
        stdx::startup_mark("framed");
    }
    if (context.fonts_changed) {
        stdx::startup_mark("fonts loaded, shaping waits for the next frame");
        canvas.rebuild_items();
        return Progress::Stopped;
    }
    if (package.stage() == LayoutStage::Framed) {
        float pixels_per_point = 1;
        auto slot = frame_slot(context, scale.font_set_key, pixels_per_point);
        if (!slot)
            return Progress::Stopped;
        Shaper shaper(*slot, pixels_per_point, context.show_formatting_marks, shaping_threads(context.shaping_threads));
        size_t body_blocks = 0;
        for (auto const& section : package.framed()->sections)
            body_blocks += section.body.size();
        bool const sleeping = layout.sleeping_from_blocks > 0 && body_blocks >= layout.sleeping_from_blocks;
        // A stretch's records are what the shaping holds awake.
        if (sleeping)
            shaper.sleep_past(std::max<size_t>(layout.sleeping_from_blocks / 4, 1));
        MonotonicTime shaped_at = monotonic_now();
        auto sections = shaper.shape_sections(package.framed()->sections);
        layout.shaping.add(shaper.counts());
        package.set_shaped(std::move(sections), shaped_at);
        if (sleeping)
            DormantPages::wake_with(layout, slot, pixels_per_point, context.show_formatting_marks);
        stdx::startup_mark("shaped");
    }
    if (package.stage() == LayoutStage::Shaped) {
        float pixels_per_point = 1;
        auto slot = frame_slot(context, scale.font_set_key, pixels_per_point);
        if (!slot)
            return Progress::Stopped;
        // The rendered pages of before go with the pages that are laid out anew, before the new
        // ones are made; those of pages taken over are handed over again.
        bool const reusing = layout.page_reuse.has_value();
        if (reusing)
            layout.page_reuse->rendered = std::move(layout.rendered_pages);
        auto pagination = Paginator::paginate_with_starts(*package.shaped(), *slot, pixels_per_point, context.show_formatting_marks, std::exchange(layout.page_reuse, std::nullopt));
        if (reusing)
            layout.rendered_pages = std::move(pagination.rendered_before);
        layout.page_origins = std::move(pagination.reused_from);
        package.set_paginated(std::move(pagination.pages), std::move(pagination.starts));
        DormantPages::adopt(layout);
        stdx::startup_mark("paginated");
    }
    return Progress::Complete;
}

// One block holding page-number fields: where it stands in the framed stage and its element.
struct HoldingBlock {
    BlockReference reference;
    docx::Element const* element;
};

// Every framed list holding a block with a field, in every section that framed it; nothing
// when a field's block cannot be found there.
std::optional<std::vector<HoldingBlock>> holding_blocks(std::vector<PageField> const& fields, Framed const& framed)
{
    docx::Docx const& document = framed.numbered.styled.document;
    std::vector<HoldingBlock> blocks;
    auto add = [&](BlockReference reference, docx::Element const* element) {
        for (auto const& block : blocks) {
            if (block.reference.story == reference.story && block.reference.section_i == reference.section_i && block.reference.index == reference.index)
                return true;
        }
        if (reference.story.kind != StoryKind::Body) {
            auto const* list = framed.story_blocks(reference.story, reference.section_i);
            if (!list || reference.index >= list->size())
                return false;
        }
        blocks.push_back(HoldingBlock { std::move(reference), element });
        return true;
    };
    for (auto const& field : fields) {
        auto const& path = field.path;
        auto const* element = PageFields::holding_block(path, document);
        if (!element)
            return std::nullopt;
        uint64_t const index = path.indices.front();
        switch (path.story) {
        case FieldStory::Body:
            if (!add(BlockReference { Story::body(), path.section_i, index }, element))
                return std::nullopt;
            break;
        case FieldStory::Footnote:
        case FieldStory::Endnote: {
            Story story = path.story == FieldStory::Footnote ? Story::footnote(path.note_id) : Story::endnote(path.note_id);
            if (!add(BlockReference { std::move(story), 0, index }, element))
                return std::nullopt;
            break;
        }
        case FieldStory::Header:
        case FieldStory::Footer: {
            // Each section frames the parts it shows for itself; a part shown as two kinds in
            // one section is not simple.
            bool const header = path.story == FieldStory::Header;
            for (uint64_t s = 0; s < framed.sections.size(); ++s) {
                auto const& ids = header ? framed.sections[s].header_ids : framed.sections[s].footer_ids;
                auto const shown = std::count(ids.begin(), ids.end(), path.part_id);
                if (shown > 1)
                    return std::nullopt;
                if (shown == 0)
                    continue;
                Story story = header ? Story::header_part(path.part_id) : Story::footer_part(path.part_id);
                if (!add(BlockReference { std::move(story), s, index }, element))
                    return std::nullopt;
            }
            break;
        }
        }
    }
    return blocks;
}

}

bool LayoutUpdate::reframe_field_blocks(LayoutContext& context, LayoutPackage& package, std::vector<PageField> const& fields, float twips_per_unit)
{
    auto const* framed = package.framed();
    if (!framed)
        return false;
    auto blocks = holding_blocks(fields, *framed);
    if (!blocks)
        return false;
    // Headers and footers are shaped page by page as they are paginated: fields there alone
    // leave the shaped body as it is.
    bool const body_or_notes = std::any_of(blocks->begin(), blocks->end(), [](HoldingBlock const& block) {
        return block.reference.story.kind != StoryKind::Header && block.reference.story.kind != StoryKind::Footer;
    });
    if (body_or_notes)
        package.invalidate_shaped();
    else
        package.invalidate_paginated();
    Framed& stage = *package.framed();
    Styled const& styled = stage.numbered.styled;
    for (auto const& block : *blocks) {
        Framer::remove_block(block.reference, stage);
        Framer framer(stage.numbered.labels, styled.document, context, context.show_formatting_marks, twips_per_unit, &styled.embedded_fonts);
        framer.reframe_block(block.reference, stage, *block.element);
    }
    return true;
}

namespace {

bool has_page_count(std::vector<PageField> const& fields)
{
    return std::any_of(fields.begin(), fields.end(), [](PageField const& field) { return field.kind == PageFieldKind::PageCount; });
}

// Only headers and footers hold the fields written: the pages of before with those laid out
// again, when that leaves their bodies as they were.
bool relay_parts(LayoutContext& context, DocumentLayout& layout, Paginated& before, Scale scale)
{
    float pixels_per_point = 1;
    auto slot = frame_slot(context, scale.font_set_key, pixels_per_point);
    if (!slot || !Paginator::relay_headers_and_footers(before.pages, before.starts, *layout.package.shaped(), *slot, pixels_per_point, context.show_formatting_marks, shaping_threads(context.shaping_threads)))
        return false;
    layout.pages_relaid += before.pages.size();
    return true;
}

// Page-number results, written into the model and the styled copy. After the first pagination
// every field is filled; after a later one whose page count differs from the NUMPAGES results
// written, they are written again. Results that change the text are framed (only the blocks
// holding fields, when they can all be found), shaped and paginated again, at most twice, so that a count that flips between two values ends. Paths are
// found afresh before each write, so that an edit cannot make one lead to other text.
Progress fill_page_fields(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, Scale scale)
{
    LayoutPackage& package = layout.package;
    if (package.stage() != LayoutStage::Paginated)
        return Progress::Complete;
    bool const first = !layout.page_fields;
    for (int round = 0; round < 2; ++round) {
        auto const& pages = package.paginated()->pages;
        uint64_t const count = PageFields::page_count(pages);
        if (!first || round > 0) {
            if (!layout.page_fields || !has_page_count(*layout.page_fields) || layout.page_count_written == count)
                return Progress::Complete;
        }
        auto fields = PageFields::collect(document);
        auto* styled = package.styled_document();
        auto const results = PageFields::results(fields, pages);
        bool changed = PageFields::write(fields, results, document);
        if (styled) {
            // A header's or footer's PAGE field is drawn per page once its text is marked,
            // even when no result is written.
            changed |= PageFields::mark(fields, *styled);
            changed |= PageFields::write(fields, results, *styled);
        }
        layout.page_count_written = count;
        layout.page_fields = std::move(fields);
        if (!changed)
            return Progress::Complete;
        // The blocks holding fields changed (results written, marks set); the rest of the
        // framed stage stands.
        auto before = package.take_paginated();
        if (!LayoutUpdate::reframe_field_blocks(context, package, *layout.page_fields, scale.twips_per_unit))
            package.invalidate_framed();
        if (before && package.stage() == LayoutStage::Shaped && relay_parts(context, layout, *before, scale)) {
            // Every page shows other headers or footers: none is handed over as rendered.
            layout.page_origins.clear();
            package.set_paginated(std::move(before->pages), std::move(before->starts));
            continue;
        }
        // Not wanted again: a long document's old pages are not held while it is shaped and
        // paginated anew.
        before.reset();
        if (build_stages(context, layout, document, canvas, scale) == Progress::Stopped)
            return Progress::Stopped;
        if (package.stage() != LayoutStage::Paginated)
            return Progress::Complete;
    }
    return Progress::Complete;
}

}

std::shared_ptr<FontSetSlot> LayoutUpdate::frame_slot(LayoutContext const& context, float pixels_per_point, float& slot_pixels_per_point)
{
    return rendering::frame_slot(context, font_set_key(sanitize_pixels_per_point(pixels_per_point)), slot_pixels_per_point);
}

float sanitize_zoom(float zoom)
{
    return zoom > 0.0f && std::isfinite(zoom) ? zoom : 1.0f;
}

void LayoutUpdate::run(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, float zoom, float pixels_per_point)
{
    float scale = sanitize_zoom(zoom) * context.base_scale;
    Scale frame { 20.0f / scale, font_set_key(sanitize_pixels_per_point(pixels_per_point)) };
    context.points_per_unit = 1.0f / scale;

    LayoutPackage& package = layout.package;
    if (package.stage() != LayoutStage::Paginated)
        canvas.clear_pages();
    if (auto const* shaped = package.shaped(); shaped && shaped->shaped_at < context.atlas_rebuilt_at)
        package.invalidate_shaped();

    if (build_stages(context, layout, document, canvas, frame) == Progress::Stopped)
        return;
    if (fill_page_fields(context, layout, document, canvas, frame) == Progress::Stopped)
        return;

    if (canvas.has_pages())
        return;
    context.page_stack_extent = { 0, 0 };
    if (package.stage() != LayoutStage::Paginated)
        return;
    // Pages taken over from the pagination of before, at the same place on the canvas, are
    // handed over as they were; the others share their paginated page, rendered from when
    // they are first read.
    auto const& paginated_pages = package.paginated()->pages;
    std::vector<SharedPage> pages(paginated_pages.size());
    float page_y = 0;
    for (size_t i = 0; i < paginated_pages.size(); ++i) {
        auto const& page = paginated_pages[i];
        int64_t const origin = i < layout.page_origins.size() ? layout.page_origins[i] : -1;
        SharedPage previous = origin >= 0 && static_cast<uint64_t>(origin) < layout.rendered_pages.size() ? layout.rendered_pages[static_cast<size_t>(origin)] : nullptr;
        if (previous && previous->page_rect.min_y == page.page_rect.min_y + page_y && previous->page_rect.max_y == page.page_rect.max_y + page_y)
            pages[i] = std::move(previous);
        else
            pages[i] = std::make_shared<RenderedPage const>(paginated_pages.shared(i), Vec2 { 0, page_y });
        float const height = page.page_rect.height();
        context.page_stack_extent[1] = page_y + height;
        page_y += height + page_gap;
    }
    layout.page_origins.clear();
    layout.rendered_pages = pages;
    stdx::startup_mark("pages handed over");
    canvas.set_pages(std::move(pages), monotonic_now());
    canvas.rebuild_items();
    stdx::startup_mark("canvas items built");
}

}
