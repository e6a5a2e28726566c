#pragma once

#include "docx/core/Measures.h"
#include "docx/core/ShapeRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// EMU per point (12700) and per twip (635).
inline constexpr int64_t emu_per_point = 12700;

// A frame's size in EMU.
struct EmuSize {
    uint64_t cx { 0 };
    uint64_t cy { 0 };
    bool operator==(EmuSize const&) const = default;
};

// The size of a drawing frame (wp:extent), cx and cy in EMU.
struct WpExtent final : TypedContainer<WpExtent> {
    Typed<uint64_t> cx;
    Typed<uint64_t> cy;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("cx", self.cx);
        visit("cy", self.cy);
    }

    static WpExtent make(uint64_t width, uint64_t height)
    {
        WpExtent extent;
        extent.set_size(width, height);
        return extent;
    }
    // Width and height; 0 when absent or not a number.
    EmuSize size() const { return EmuSize { cx.value_or(0), cy.value_or(0) }; }
    void set_size(uint64_t width, uint64_t height)
    {
        cx.set(width);
        cy.set(height);
    }
};

// How far a frame's effects (shadow, glow) reach past its extent on each side
// (wp:effectExtent), in EMU, signed.
struct WpEffectExtent final : TypedContainer<WpEffectExtent> {
    Typed<Coordinate> l;
    Typed<Coordinate> t;
    Typed<Coordinate> r;
    Typed<Coordinate> b;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("l", self.l);
        visit("t", self.t);
        visit("r", self.r);
        visit("b", self.b);
    }

    // The sides; 0 when absent or not a coordinate.
    int64_t left() const { return l.value_or(Coordinate {}).value; }
    int64_t top() const { return t.value_or(Coordinate {}).value; }
    int64_t right() const { return r.value_or(Coordinate {}).value; }
    int64_t bottom() const { return b.value_or(Coordinate {}).value; }
};

// The point a frame is placed at when its anchor says so (wp:simplePos), x and y in EMU.
struct WpSimplePos final : TypedContainer<WpSimplePos> {
    Typed<Coordinate> x;
    Typed<Coordinate> y;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("x", self.x);
        visit("y", self.y);
    }

    int64_t x_emu() const { return x.value_or(Coordinate {}).value; }
    int64_t y_emu() const { return y.value_or(Coordinate {}).value; }
};

// The position of a floating drawing on one axis (wp:positionH, wp:positionV): relativeFrom
// typed, the offset (wp:posOffset) or alignment (wp:align) kept as the children they are.
template<typename Record, typename RelativeFrom>
struct AnchorPosition : TypedContainer<Record> {
    Typed<RelativeFrom> relative_from_word;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("relativeFrom", self.relative_from_word);
    }

    // The offset in EMU from the first wp:posOffset child; nothing when there is none or its
    // text is not a coordinate.
    std::optional<int64_t> offset() const { return position_offset(this->children); }
    // The word of the first wp:align child (escaped form), when there is one.
    std::optional<std::string> alignment() const { return position_alignment(this->children); }
    // Replaces the position by an offset.
    void set_offset(int64_t emu) { set_position_offset(this->children, emu); }
    void set_relative_from(RelativeFrom word) { relative_from_word.set(word); }
};

std::optional<int64_t> position_offset(std::span<Element const> children);
std::optional<std::string> position_alignment(std::span<Element const> children);
void set_position_offset(ElementList& children, int64_t emu);

// The horizontal position of a floating drawing (wp:positionH).
struct WpPositionH final : AnchorPosition<WpPositionH, ST_RelFromH> {
    // What the position is measured from; column when relativeFrom is absent or a word this
    // reader does not know (which is still written back as read).
    ST_RelFromH relative_from() const { return relative_from_word.value_or(ST_RelFromH::Column); }
};

// The vertical position of a floating drawing (wp:positionV).
struct WpPositionV final : AnchorPosition<WpPositionV, ST_RelFromV> {
    // What the position is measured from; paragraph when relativeFrom is absent or a word
    // this reader does not know.
    ST_RelFromV relative_from() const { return relative_from_word.value_or(ST_RelFromV::Paragraph); }
};

// What the inline and the floating drawing frame (wp:inline, wp:anchor) share: every
// attribute and every child kept, the typed children found by kind (the last one when a
// file repeats it).
template<typename Record>
struct DrawingFrame : TypedContainer<Record> {
    WpExtent const* extent() const { return this->template last<WpExtent>(); }
    WpEffectExtent const* effect_extent() const { return this->template last<WpEffectExtent>(); }
    WpDocPr const* doc_pr() const { return this->template last<WpDocPr>(); }
    // The a:graphic that holds the picture or shape.
    Element const* graphic() const { return last_child(this->children, Kind::AGraphic); }
    // The size the layout gives the frame; 0 by 0 without an extent.
    EmuSize extent_emu() const
    {
        auto const* size = extent();
        return size ? size->size() : EmuSize {};
    }
    // Sets the size, adding an extent in its place when the frame has none.
    void set_extent(uint64_t cx, uint64_t cy) { this->template ensure<WpExtent>().set_size(cx, cy); }
};

// A drawing frame that stands in the line of text (wp:inline).
struct WpInline final : DrawingFrame<WpInline> {
    // A frame of that size holding `graphic` (an a:graphic), as an import builds it.
    static WpInline make(uint64_t cx, uint64_t cy, Element graphic)
    {
        WpInline frame;
        frame.children.push_back(Element::make<WpExtent>(WpExtent::make(cx, cy)));
        frame.children.push_back(std::move(graphic));
        return frame;
    }
};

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
struct WpAnchor final : DrawingFrame<WpAnchor> {
    WpSimplePos const* simple_pos() const { return last<WpSimplePos>(); }
    // The positions; one held in alternate content (mc:AlternateContent) is found there,
    // the fallback branch before the others.
    WpPositionH const* position_h() const;
    WpPositionV const* position_v() const;
    WpCNvGraphicFramePr const* c_nv_graphic_frame_pr() const { return last<WpCNvGraphicFramePr>(); }
    Wp14SizeRelH const* size_rel_h() const { return last<Wp14SizeRelH>(); }
    Wp14SizeRelV const* size_rel_v() const { return last<Wp14SizeRelV>(); }
    // The wrap element in effect (the last), and its kind.
    Element const* wrap_element() const;
    WrapKind wrap() const;
    // The drawing goes behind the text (behindDoc).
    bool behind_doc() const;
    // The frame is placed at its simple position rather than by its positions (simplePos).
    bool uses_simple_pos() const;
};

// Whether an xsd:boolean attribute text says true ("1", "true"; "on" as Word also reads it).
bool boolean_is_true(std::string_view);

}
