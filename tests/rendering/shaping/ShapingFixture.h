#pragma once

#include "rendering/LayoutContext.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/ShapedSection.h"
#include "rendering/typesetting/PageLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace quarvel::rendering::test {

// A slot of the test library's font set ("mono", "serif", "sans").
std::shared_ptr<FontSetSlot> test_slot(float pixels_per_point = 1);

// The slot a layout update would shape with for a context (its registered fonts).
std::shared_ptr<FontSetSlot> context_slot(LayoutContext&, float pixels_per_point = 1);

// A paragraph between x0 and x1 of one segment per text, in "mono" at 10 units, never wrapping.
FramedParagraph mono_paragraph(std::vector<std::string> const& segments, float x0 = 100, float x1 = 500);

// A framed note (or comment content) of one paragraph of that text.
std::vector<FramedBlock> text_blocks(std::string const& text);

// Every section shaped.
std::vector<ShapedSection> shape_sections(std::vector<FramedSection> const&, FontSetSlot&, float pixels_per_point = 1);

// Each section's body placed on one page of the section's geometry, node after node without
// splitting (the page grows as long as it must), and the pages rendered.
std::vector<PageLayout> galley_pages(std::vector<ShapedSection>&, std::vector<FramedSection> const&);

// The texts of the lines of a paragraph's items, in order.
std::vector<std::string> item_texts(ShapedParagraph const&);

}
