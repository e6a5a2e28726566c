#include "rendering/DormantPages.h"

#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutUpdate.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/typesetting/PageSharing.h"

#include <limits>
#include <utility>

namespace quarvel::rendering {

namespace {

// The framed block a dormant paragraph was shaped from, by its node's index among all
// sections' nodes, and its section; where that index no longer holds it (a page of before
// an edit read before it was laid out again) it is looked for by its block id.
FramedBlock const* framed_block_of(Shaped const& shaped, uint64_t index, docx::BlockId block_id, uint64_t& section_index)
{
    auto const& sections = shaped.framed.sections;
    auto holds = [&](FramedBlock const& block) {
        auto const* paragraph = block.as_paragraph();
        return paragraph && paragraph->block_id == block_id;
    };
    uint64_t first = 0;
    for (size_t s = 0; s < sections.size(); ++s) {
        auto const& body = sections[s].body;
        if (index < first + body.size()) {
            if (holds(body[index - first])) {
                section_index = s;
                return &body[index - first];
            }
            break;
        }
        first += body.size();
    }
    for (size_t s = 0; s < sections.size(); ++s) {
        for (auto const& block : sections[s].body) {
            if (holds(block)) {
                section_index = s;
                return &block;
            }
        }
    }
    return nullptr;
}

// The layout's dormant paragraphs shaped again for the readers of its pages, with the fonts
// they were shaped with; the pages hold it weakly, the layout strongly.
class LayoutWaker final : public PageWaker {
public:
    DocumentLayout const* layout { nullptr };
    std::weak_ptr<FontSetSlot> slot;
    float pixels_per_point { 1 };
    bool show_formatting_marks { false };

    std::shared_ptr<ShapedParagraph const> wake(DormantParagraph const& dormant, uint64_t first_node) const override
    {
        auto const* shaped = layout ? layout->package.shaped() : nullptr;
        auto const fonts = slot.lock();
        if (!shaped || !fonts)
            return nullptr;
        uint64_t section_index = 0;
        auto const* block = framed_block_of(*shaped, first_node + dormant.node, dormant.block_id, section_index);
        if (!block)
            return nullptr;
        // Shaped for this reader alone, on whichever thread reads: past the text cache.
        TextCache::Uncached const uncached;
        Shaper shaper(*fonts, pixels_per_point, show_formatting_marks);
        return shaper.wake(dormant, *block, section_index).shared_paragraph();
    }
    void detach() override { layout = nullptr; }
};

}

size_t DormantPages::sleep(DocumentLayout& layout, size_t index, LayoutContext const& context, float frame_pixels_per_point)
{
    auto* paginated = layout.package.paginated();
    if (!paginated || index >= paginated->pages.size() || index >= paginated->starts.size())
        return 0;
    float pixels_per_point = 1;
    auto slot = LayoutUpdate::frame_slot(context, frame_pixels_per_point, pixels_per_point);
    if (!slot)
        return 0;
    wake_with(layout, slot, pixels_per_point, context.show_formatting_marks);

    PageStart const& start = paginated->starts[index];
    PaginatedPage& page = paginated->pages.in_place(index);
    page.sleep_tried = true;
    size_t slept = 0;
    for_each_page_original(page, start, paginated->shaped.sections, [&](LayoutNode& node, LayoutNode& original, uint64_t at) {
        auto const* placed = node.as_placed();
        if (!placed || !placed->shaped || at - start.node > std::numeric_limits<uint32_t>::max())
            return;
        auto record = LayoutNode::dormant_of(*placed->shaped);
        if (!record)
            return;
        // The record goes only when nothing but the page and the stage hold it.
        // Read without a copy: the stage's node shares its record with the page.
        bool const shared = std::as_const(original).as_paragraph() == placed->shaped.get();
        auto const* asleep = original.as_dormant();
        if (shared ? placed->shaped.use_count() != 2 : !(asleep && asleep->block_id == record->block_id && placed->shaped.use_count() == 1))
            return;
        record->top = placed->top;
        record->placed_before = placed->space_before;
        record->node = static_cast<uint32_t>(at - start.node);
        if (shared)
            original.go_dormant();
        node = LayoutNode(std::move(*record));
        ++slept;
    });
    if (slept > 0) {
        page.dormant += static_cast<uint32_t>(slept);
        page.first_node = start.node;
        page.waker = layout.waker.get();
    }
    return slept;
}

void DormantPages::wake_with(DocumentLayout& layout, std::shared_ptr<FontSetSlot> const& slot, float pixels_per_point, bool show_formatting_marks)
{
    if (!layout.waker.get())
        layout.waker.set(std::make_shared<LayoutWaker>());
    auto& waker = static_cast<LayoutWaker&>(*layout.waker.get());
    waker.layout = &layout;
    waker.slot = slot;
    waker.pixels_per_point = pixels_per_point;
    waker.show_formatting_marks = show_formatting_marks;
}

size_t DormantPages::wake(DocumentLayout& layout, size_t index)
{
    auto* paginated = layout.package.paginated();
    if (!paginated || index >= paginated->pages.size() || index >= paginated->starts.size())
        return 0;
    PaginatedPage& page = paginated->pages.in_place(index);
    auto const held = page.waker.lock();
    auto* waker = held && held.get() == layout.waker.get().get() ? static_cast<LayoutWaker*>(layout.waker.get().get()) : nullptr;
    auto const fonts = waker ? waker->slot.lock() : nullptr;
    if (page.dormant == 0 || !fonts)
        return 0;
    waker->layout = &layout;
    Shaper shaper(*fonts, waker->pixels_per_point, waker->show_formatting_marks);
    size_t woke = 0;
    for_each_page_original(page, paginated->starts[index], paginated->shaped.sections, [&](LayoutNode& node, LayoutNode& original, uint64_t at) {
        auto const* dormant = node.as_dormant();
        if (!dormant)
            return;
        uint64_t section_index = 0;
        auto const* block = framed_block_of(paginated->shaped, at, dormant->block_id, section_index);
        if (!block)
            return;
        LayoutNode awake = shaper.wake(*dormant, *block, section_index);
        auto* held = std::get_if<std::shared_ptr<ShapedParagraph>>(&awake.payload);
        if (!held)
            return;
        // The stage's node shares the record again, as it did before it slept.
        if (auto const* asleep = original.as_dormant(); asleep && asleep->block_id == dormant->block_id)
            original.payload = *held;
        node = LayoutNode(PlacedParagraph { std::move(*held), dormant->top, dormant->placed_before });
        ++woke;
    });
    page.dormant -= static_cast<uint32_t>(std::min<size_t>(woke, page.dormant));
    page.sleep_tried = false;
    return woke;
}

void DormantPages::adopt(DocumentLayout& layout)
{
    auto* paginated = layout.package.paginated();
    auto* waker = static_cast<LayoutWaker*>(layout.waker.get().get());
    if (!paginated || !waker)
        return;
    waker->layout = &layout;
    for (size_t index = 0; index < paginated->pages.size(); ++index) {
        auto const& page = paginated->pages[index];
        if (page.dormant > 0 && page.waker.expired())
            paginated->pages.in_place(index).waker = layout.waker.get();
    }
}

}
