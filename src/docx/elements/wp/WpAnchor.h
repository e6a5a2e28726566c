#pragma once

#include "docx/elements/wp/DrawingFrame.h"

#include <cstdint>

namespace quarvel::docx {

struct WpCNvGraphicFramePr;
struct Wp14SizeRelH;
struct Wp14SizeRelV;
struct WpPositionH;
struct WpPositionV;
struct WpSimplePos;

// How text flows round a floating drawing: the wrap element it holds.
enum class WrapKind : uint8_t {
    Unspecified, // no wrap element
    None,
    Square,
    Tight,
    Through,
    TopAndBottom,
};

// A floating drawing frame (wp:anchor). Nothing of it is dropped or moved: its attributes
// (behindDoc, distances, stacking order, ids) stay as written, and every child, repeated,
// unknown or wrapped in alternate content, keeps its place.
struct WpAnchor final : OrderedKind<WpAnchor, DrawingFrame> {
    WpSimplePos const* simple_pos() const;
    // The positions; one held in alternate content (mc:AlternateContent) is found there,
    // the fallback branch before the others.
    WpPositionH const* position_h() const;
    WpPositionV const* position_v() const;
    WpCNvGraphicFramePr const* c_nv_graphic_frame_pr() const;
    Wp14SizeRelH const* size_rel_h() const;
    Wp14SizeRelV const* size_rel_v() const;

    // The wrap element in effect (the last), and its kind.
    Element const* wrap_element() const;
    WrapKind wrap() const;

    // The drawing goes behind the text (behindDoc).
    bool behind_doc() const;
    // The frame is placed at its simple position rather than by its positions (simplePos).
    bool uses_simple_pos() const;
};

}
