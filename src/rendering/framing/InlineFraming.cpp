/*
 * Turns the inline content of a paragraph into text, markers and objects stored on the
 * FramedParagraph, and into blocks handed back to the caller. frame_inline picks a route by
 * element kind, and containers lead back to it through frame_inline_children, so nested wrappers
 * are handled by recursion. Runs append to the paragraph as they are met, while a returned block
 * carries what could not go into the line. Content that is counted as characters but not shown as
 * text gets empty markers from hold_places, which keeps later offsets in step with
 * docx::counted_characters. Children must therefore be framed in document order.
 */
#include "docx/core/GenericElement.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/elements/mc/AlternateContent.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/elements/run/R.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/wp/Drawings.h"
#include "docx/parts/CountedCharacters.h"
#include "docx/parts/Relationships.h"
#include "rendering/Geometry.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/Framer.h"

#include <algorithm>
#include <limits>

namespace quarvel::rendering {

namespace {

// Moves share these colors: moved-to text takes the inserted one, moved-from text the deleted one.
constexpr stdx::Color inserted_color { 0x00, 0x00, 0xff, 0xff };
constexpr stdx::Color deleted_color { 0xff, 0x00, 0x00, 0xff };

// The size of a drawing's frame (its first child, inline or anchored) in EMU.
std::optional<docx::EmuSize> drawing_extent(docx::Element const& drawing)
{
    auto children = values::children(drawing);
    if (children.empty())
        return std::nullopt;
    docx::Element const& frame = children.front();
    if (auto const* inline_frame = frame.as<docx::WpInline>())
        return inline_frame->extent_emu();
    if (auto const* anchor = frame.as<docx::WpAnchor>())
        return anchor->extent_emu();
    // With a first child of another kind there is no size, and drawing_rect then keeps the full
    // width it was given and a height of zero.
    return std::nullopt;
}

}

// Appends one empty marker per character to be held, each styled from the paragraph mark's
// properties. A count of zero leaves the paragraph untouched, so callers can pass the result of a
// subtraction unchecked.
void Framer::hold_places(FramedParagraph& paragraph, uint64_t count)
{
    if (count == 0)
        return;
    RunStyle marker = plain_style("");
    marker.apply_run_properties(m_mark_properties, m_fonts);
    marker.glyph_kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
    for (uint64_t k = 0; k < count; ++k)
        paragraph.append_run_style(marker, m_dark_mode);
}

// Wraps the blocks in a group as wide as the paragraph. Only the horizontal edges are set here,
// and an empty list still gives a group.
FramedBlock Framer::wrapper_group(FramedParagraph const& paragraph, std::vector<FramedBlock> children) const
{
    FramedBox box;
    box.children = std::move(children);
    box.x0 = paragraph.x0;
    box.x1 = paragraph.x1;
    return FramedBlock::box(FramedBlockKind::Group, std::move(box));
}

std::vector<FramedBlock> Framer::frame_inline_children(FramedParagraph& paragraph, std::span<docx::Element const> children, docx::Relationships const& relationships)
{
    std::vector<FramedBlock> blocks;
    for (auto const& child : children) {
        if (auto block = frame_inline(paragraph, child, relationships))
            blocks.push_back(std::move(*block));
    }
    return blocks;
}

// An empty result doesn't mean that nothing was shown: the content may already be in the
// paragraph, as with runs, fields and inline drawings. A returned block is still the caller's to
// place.
std::optional<FramedBlock> Framer::frame_inline(FramedParagraph& paragraph, docx::Element const& element, docx::Relationships const& relationships)
{
    // The unchecked as<>() dereferences below rely on kind() having named that very type.
    switch (element.kind()) {
    case docx::Kind::R: {
        auto const& run = *element.as<docx::R>();
        frame_run_content(run.children, paragraph, RunLook { run.rpr() }, relationships);
        return std::nullopt;
    }
    case docx::Kind::FldSimple: {
        m_in_field = true;
        auto blocks = frame_inline_children(paragraph, element.as<docx::FldSimple>()->children, relationships);
        // Blocks from inside a field are given to the paragraph here instead of being returned, so
        // the caller has nothing to place.
        for (auto& block : blocks)
            paragraph.add_object(std::move(block));
        m_in_field = false;
        return std::nullopt;
    }
    case docx::Kind::Ins:
        return frame_revision(paragraph, element.as<docx::Ins>()->children, inserted_color, false, relationships);
    case docx::Kind::Del:
        return frame_revision(paragraph, element.as<docx::Del>()->children, deleted_color, true, relationships);
    case docx::Kind::McAlternateContent:
        return frame_alternate_content(paragraph, element, relationships);
    case docx::Kind::Pict: {
        // The model counts the text of a legacy shape's text box among the paragraph's.
        hold_places(paragraph, docx::counted_characters(element));
        if (frame_vml_object(paragraph, element.as<docx::Pict>()->children, VmlObject::Picture, relationships))
            return std::nullopt;
        // A legacy shape's text box is off the grid, as a drawing's is.
        OffTheGrid const off(*this);
        return frame_group(element.as<docx::Pict>()->children, FramedRect { paragraph.x0, -infinity, paragraph.x1, infinity }, relationships);
    }
    case docx::Kind::Drawing: {
        if (frame_inline_object(paragraph, element, relationships))
            return std::nullopt;
        // An anchored drawing is one character of the paragraph's text, as an inline one is: a
        // marker holds its place, so the characters after it keep their offsets.
        hold_places(paragraph, 1);
        std::vector<FramedBlock> inner;
        inner.push_back(frame_drawing_group(element, relationships, paragraph.x0, paragraph.x1));
        return wrapper_group(paragraph, std::move(inner));
    }
    case docx::Kind::CommentRangeStart:
    case docx::Kind::CommentRangeEnd: {
        bool const start = element.is(docx::Kind::CommentRangeStart);
        auto id = start ? element.as<docx::CommentRangeStart>()->id() : element.as<docx::CommentRangeEnd>()->id();
        // A mark without an id is skipped. The offset is the length of the open segment's text so
        // far: a mark met when that text has size 12 gets 12, whatever is appended afterwards.
        if (id) {
            uint64_t const offset = paragraph.open_segment().text.size();
            FramedComment& entry = paragraph.comment_entry(*id);
            (start ? entry.range_start : entry.range_end) = offset;
        }
        return std::nullopt;
    }
    case docx::Kind::Hyperlink:
    case docx::Kind::Sdt:
        // The text of links and content controls flows with the paragraph's.
        return wrapper_group(paragraph, frame_inline_children(paragraph, values::children(element), relationships));
    default:
        break;
    }
    if (auto const* generic = element.generic()) {
        // Moves show like insertions and deletions; every other wrapper the model does not
        // know (smart tags, custom XML, text direction) lets its text flow.
        if (generic->name == "w:moveTo")
            return frame_revision(paragraph, generic->children, inserted_color, false, relationships);
        if (generic->name == "w:moveFrom")
            return frame_revision(paragraph, generic->children, deleted_color, true, relationships);
        // An embedded object shows its preview picture in the line.
        if (generic->name == "w:object" && frame_vml_object(paragraph, generic->children, VmlObject::Embedded, relationships)) {
            // Places are held only once the preview is in the line. If there is none, the children
            // flow through frame_inline_children below instead.
            hold_places(paragraph, docx::counted_characters(element));
            return std::nullopt;
        }
        return wrapper_group(paragraph, frame_inline_children(paragraph, generic->children, relationships));
    }
    // The area has no vertical limits, only the paragraph's left and right edges. An element
    // without children yields nothing.
    if (auto children = element.children())
        return frame_group(*children, FramedRect { paragraph.x0, -infinity, paragraph.x1, infinity }, relationships);
    return std::nullopt;
}

// Direct runs are framed here because frame_inline would give them a look without the color and
// strike. Other children go through frame_inline, so a deletion nested in an insertion gets its
// own red and strike.
std::optional<FramedBlock> Framer::frame_revision(FramedParagraph& paragraph, std::span<docx::Element const> children, stdx::Color color, bool strike, docx::Relationships const& relationships)
{
    std::vector<FramedBlock> kept;
    for (auto const& child : children) {
        if (auto const* run = child.as<docx::R>()) {
            frame_run_content(run->children, paragraph, RunLook { run->rpr(), color, strike }, relationships);
            continue;
        }
        if (auto block = frame_inline(paragraph, child, relationships))
            kept.push_back(std::move(*block));
    }
    return wrapper_group(paragraph, std::move(kept));
}

std::optional<FramedBlock> Framer::frame_alternate_content(FramedParagraph& paragraph, docx::Element const& element, docx::Relationships const& relationships)
{
    auto [choice, fallback] = values::alternate_branches(element);
    auto choice_content = choice ? values::children(*choice) : std::span<docx::Element const> {};
    // A chart or diagram that would show a placeholder shows the picture its fallback holds.
    bool const fallback_picture = fallback && !choice_content.empty() && choice_content.front().is(docx::Kind::Drawing)
        && shows_placeholder(choice_content.front()) && holds_picture(values::children(*fallback));
    // The model counts the characters of every branch: those of the branches not shown, and an
    // anchored drawing's one, hold their places.
    uint64_t const counted = docx::counted_characters(element);
    // An inline drawing already adds one character, so with 5 counted, 4 more are held. The min
    // keeps the unsigned subtraction from wrapping when the count is 0. An anchored drawing adds
    // none itself, so all 5 are held.
    if (!fallback_picture && !choice_content.empty() && choice_content.front().is(docx::Kind::Drawing)) {
        if (frame_inline_object(paragraph, choice_content.front(), relationships)) {
            hold_places(paragraph, counted - std::min<uint64_t>(counted, 1));
            return std::nullopt;
        }
        hold_places(paragraph, counted);
        FramedBlock block = frame_drawing_group(choice_content.front(), relationships, paragraph.x0, paragraph.x1);
        // The drawing's group ends up inside four nested paragraph-wide groups. Each pass moves
        // the block into the new group and then assigns that group back to it.
        for (int wrap = 0; wrap < 4; ++wrap) {
            std::vector<FramedBlock> inner;
            inner.push_back(std::move(block));
            block = wrapper_group(paragraph, std::move(inner));
        }
        return block;
    }
    // A first choice that is not a drawing (or none) shows what the fallback holds.
    hold_places(paragraph, counted - std::min(counted, fallback ? docx::counted_characters(*fallback) : 0));
    // The places held above leave out the fallback's own characters, since framing it adds them:
    // with 5 counted and 3 in the fallback, 2 are held. Without a fallback all 5 are held and
    // there is nothing more to show.
    if (!fallback)
        return std::nullopt;
    return wrapper_group(paragraph, frame_inline_children(paragraph, values::children(*fallback), relationships));
}

// Puts an inline drawing into the line as a single character. For an empty or anchored drawing it
// returns false before touching the paragraph, so callers can safely go on to frame it as a group.
bool Framer::frame_inline_object(FramedParagraph& paragraph, docx::Element const& drawing, docx::Relationships const& relationships)
{
    auto children = values::children(drawing);
    if (children.empty() || !children.front().is(docx::Kind::WpInline))
        return false;
    FramedRect const rect = drawing_rect(drawing, paragraph.x0, paragraph.x1);
    FramedBlock group = frame_drawing_group(drawing, relationships, rect.x0, rect.x1);
    RunFormat format = plain_style("").to_format(m_dark_mode);
    format.glyph_kind = static_cast<uint8_t>(GlyphKind::InlineObject);
    format.object_width = rect.x1 - rect.x0;
    format.object_height = rect.y1 - rect.y0;
    // U+FFFC is Unicode's object replacement character. The one added here is the one that
    // frame_alternate_content takes off its count.
    paragraph.open_segment().append_run("\uFFFC", format);
    paragraph.add_inline_object(std::move(group));
    return true;
}

// Places the drawing's top at zero and its left edge at x0. Dividing EMU by 635 gives twentieths
// of a point, so 914400 EMU, one inch, becomes 1440 before units() converts it. Negative sizes
// become zero.
FramedRect Framer::drawing_rect(docx::Element const& drawing, float x0, float x1) const
{
    FramedRect rect { x0, 0, x1, 0 };
    if (auto extent = drawing_extent(drawing)) {
        // Sizes past the page are taken as the page's: a drawing never needs more than a page.
        float const width = std::min(units(static_cast<double>(extent->cx) / 635.0), m_geometry.page_width);
        float const height = std::min(units(static_cast<double>(extent->cy) / 635.0), m_geometry.content.y1 - m_geometry.content.y0);
        rect.x1 = x0 + (width > 0 ? width : 0.0f);
        rect.y1 = height > 0 ? height : 0.0f;
    }
    return rect;
}

FramedBlock Framer::frame_drawing_group(docx::Element const& drawing, docx::Relationships const& relationships, float x0, float x1)
{
    FramedRect const rect = drawing_rect(drawing, x0, x1);
    FramedBox box;
    // The guard is a named local so that it lasts while the children are framed; a temporary would
    // end on this line.
    OffTheGrid const off(*this);
    box.children = frame_elements(rect, values::children(drawing), relationships);
    // The group spans the edges passed in, while its children were framed within the drawing's own
    // width.
    box.x0 = x0;
    box.x1 = x1;
    return FramedBlock::box(FramedBlockKind::Group, std::move(box));
}

}
