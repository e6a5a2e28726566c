#pragma once

#include "rendering/LayoutStage.h"
#include "rendering/typesetting/Paginated.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace quarvel::rendering {

class CanvasSink;
struct DocumentLayout;
struct LayoutContext;

// A document's layout in five nested stages (styled, numbered, framed, shaped, paginated), so
// that an edit or a zoom change rebuilds only what it invalidates. Each stage record holds
// the one before; moving on moves the earlier record in, falling back keeps it.
class LayoutPackage {
public:
    LayoutStage stage() const { return static_cast<LayoutStage>(m_state.index()); }

    // The record of a stage when the package is at it or beyond; else nothing.
    Styled const* styled() const;
    Numbered const* numbered() const;
    Framed const* framed() const;
    Shaped const* shaped() const;
    Paginated const* paginated() const;
    Paginated* paginated() { return std::get_if<Paginated>(&m_state); }
    // The same records for change in place (an edit patches them).
    Styled* styled() { return const_cast<Styled*>(std::as_const(*this).styled()); }
    Numbered* numbered() { return const_cast<Numbered*>(std::as_const(*this).numbered()); }
    Framed* framed() { return const_cast<Framed*>(std::as_const(*this).framed()); }
    Shaped* shaped() { return const_cast<Shaped*>(std::as_const(*this).shaped()); }
    // Takes the pages out of a paginated package, which falls back to Shaped.
    std::optional<Paginated> take_paginated();
    // The styled copy of the document, for the page-number results the layout writes into it.
    docx::Docx* styled_document() { return styled() ? &const_cast<Styled*>(styled())->document : nullptr; }

    // Brings a document's layout and canvas up to date; once per frame, under the document's
    // write lock. Writes page numbers into the fields of `document`.
    static void update(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, float zoom, float pixels_per_point);
    // Frames of updates at zoom 1 and one pixel per point, as the application runs them, until
    // the pages are laid out, an edit waiting for them included: a font registered in one frame
    // is shaped with from the next. At most three frames.
    static void update_until_paginated(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, size_t max_texture_side);

    // Fall back to Styled, Numbered, Framed, Shaped; a package at or before the target is left
    // as it is.
    void invalidate_numbered();
    void invalidate_framed();
    void invalidate_shaped();
    void invalidate_paginated();
    // Releases every stage; the package is Empty.
    void clear_stages();
    // Gives back the room past their sizes of the styled body and the framed and shaped
    // sections' bodies (grown by doubling while blocks went in). Nothing points into them once
    // the pages are gone.
    void release_slack();

    // Stage moves. Each stops the program when the package lacks the stage before.
    void set_styled(Styled styled);
    void set_numbered(ListLabels labels);
    void set_framed(std::vector<FramedSection> sections, bool even_and_odd_headers);
    void set_shaped(std::vector<ShapedSection> sections, MonotonicTime shaped_at);
    void set_paginated(PageList pages, std::vector<PageStart> starts = {});

private:
    using State = std::variant<std::monostate, Styled, Numbered, Framed, Shaped, Paginated>;

    // The record of a stage out of the package (which is left Empty), releasing later data.
    std::optional<Styled> take_styled();
    std::optional<Numbered> take_numbered();
    std::optional<Framed> take_framed();
    std::optional<Shaped> take_shaped();

    State m_state;
};

}
