#pragma once

#include "docx/parts/Docx.h"
#include "rendering/EditSummary.h"

#include <cstdint>

namespace quarvel::rendering {

class CanvasSink;
struct DocumentLayout;
struct LayoutContext;

enum class EditOutcome : uint8_t {
    Applied,
    // Fonts changed this frame: the summary is back in the layout, the update stops.
    Deferred,
};

// Applies a pending edit summary of the open document to the stages of its package, block by
// block: the blocks are styled again from the document (keeping their block ids), labels
// that changed are renumbered, and the blocks are framed and shaped again in place (a large
// edit's blocks styled, labelled, framed and shaped on the shaping threads, with the stages
// one thread would leave). The
// package is left at Shaped at most, with the pages of before kept for the next pagination to
// take up, and the canvas's pages released. What cannot be patched (a location that does not
// resolve, an index out of range, lists that do not add up to the document) cuts the package
// back to Numbered, or to Empty when the styled copy could not be patched: the update then
// builds the rest in full.
// What became of an edit's summary given to a layout.
enum class EditTaken : uint8_t {
    // Its blocks wait for the next update to patch them.
    Pending,
    // Nothing of the layout held: it is built again from scratch.
    Reset,
};

class EditApplier {
public:
    // Takes an edit's summary when the edit is made, under the document's write lock: the
    // stages it made stale go (every stage for styles or sections, from the framed stage on
    // for page setup or pagination, the styled copy taking the model's page setup), and its
    // blocks wait, joined with those of edits not laid out yet, for the next update.
    static EditTaken take(DocumentLayout& layout, docx::Docx const& model, EditSummary summary);
    static EditOutcome apply(LayoutContext& context, DocumentLayout& layout, docx::Docx const& document, EditSummary summary, CanvasSink& canvas, float twips_per_unit, uint16_t font_set_key);
    // A patch that takes out this many blocks (an undo of a large paste) gives back the room
    // of the stages' lists they stood in, as the end of a large paste does.
    static constexpr size_t removed_worth_releasing = 4096;

private:
    static void patch(LayoutContext& context, DocumentLayout& layout, docx::Docx const& document, EditSummary const& summary, CanvasSink& canvas, float twips_per_unit, uint16_t font_set_key);
};

}
