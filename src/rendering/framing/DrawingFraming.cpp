#include "rendering/framing/Framer.h"

#include "docx/core/ElementList.h"
#include "docx/core/GenericElement.h"
#include "docx/elements/a/Pictures.h"
#include "docx/elements/wp/Drawings.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Relationships.h"
#include "docx/parts/PictureLookup.h"
#include "stdx/Hex.h"
#include "stdx/SipHash.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace quarvel::rendering {

namespace {

// Pictures past this size are left out rather than read.
constexpr uint64_t max_picture_size = 64ull << 20;

constexpr uint8_t paragraph_reference = 2;
constexpr stdx::Color placeholder_fill { 0xf2, 0xf2, 0xf2, 0xff };
constexpr stdx::Color placeholder_line { 0xa6, 0xa6, 0xa6, 0xff };

// What a drawing that the layout does not draw shows in its place: charts and diagrams.
std::optional<std::string_view> placeholder_label(docx::Element const& content)
{
    auto const* generic = content.generic();
    if (!generic)
        return std::nullopt;
    std::string_view const name = generic->name.view();
    if (name == "c:chart" || name == "cx:chart")
        return "Chart";
    if (name == "dgm:relIds")
        return "Diagram";
    return std::nullopt;
}
constexpr uint8_t unknown_reference = 8;

// The vertical reference of a floating drawing: its relativeFrom word's place in the list of
// words, paragraph without one, and one past the list for a word the list lacks.
uint8_t vertical_reference(docx::WpPositionV const* position)
{
    if (!position || !position->relative_from_word.present())
        return paragraph_reference;
    auto word = position->relative_from_word.value();
    return word ? static_cast<uint8_t>(*word) : unknown_reference;
}

// An offset in EMU as a 32-bit number; 0 without one or past that range.
template<typename Position>
int64_t offset_emu(Position const* position)
{
    if (!position)
        return 0;
    auto offset = position->offset();
    if (!offset || *offset < std::numeric_limits<int32_t>::min() || *offset > std::numeric_limits<int32_t>::max())
        return 0;
    return *offset;
}

}

docx::PictureLookup::Host Framer::picture_host(docx::Relationships const& relationships) const
{
    using Host = docx::PictureLookup::Host;
    if (&relationships == &m_document.footnotes.relationships)
        return Host::footnotes();
    if (&relationships == &m_document.endnotes.relationships)
        return Host::endnotes();
    if (&relationships == &m_document.comments.relationships)
        return Host::comments();
    for (auto const& [id, part] : m_document.document.relationships.parts) {
        auto const* root = docx::as_part_root(*part);
        if (root && &root->relationships == &relationships)
            return Host::header_footer(id);
    }
    return Host::document();
}

Framer::Picture const& Framer::picture(std::string const& entry)
{
    if (auto found = m_pictures.find(entry); found != m_pictures.end())
        return found->second;
    Picture picture;
    auto const* archive_entry = m_document.archive ? m_document.archive->find(entry) : nullptr;
    if (archive_entry && archive_entry->size <= max_picture_size) {
        if (auto read = m_document.archive->read(entry); !read.is_error() && !read.value().empty()) {
            picture.bytes = std::make_shared<std::string const>(read.release_value());
            // The path and the bytes' hash name the picture: two documents share a texture
            // only for the same picture.
            stdx::SipHasher hasher;
            hasher.update(*picture.bytes);
            picture.uri = "bytes://" + entry + "#" + stdx::hex_u64(hasher.finish());
        }
    }
    return m_pictures.emplace(entry, std::move(picture)).first->second;
}

FramedBlock Framer::frame_anchor(FramedRect rect, docx::WpAnchor const& anchor, std::span<docx::Element const> children, docx::Relationships const& relationships)
{
    auto const* position_h = anchor.position_h();
    auto const* position_v = anchor.position_v();
    float const h = units(static_cast<double>(offset_emu(position_h)) / 635.0);
    float const v = units(static_cast<double>(offset_emu(position_v)) / 635.0);
    bool const page_h = position_h && position_h->relative_from_word.value() == docx::ST_RelFromH::Page;
    bool const page_v = position_v && position_v->relative_from_word.value() == docx::ST_RelFromV::Page;
    float const x = page_h ? h : h + rect.x0;
    float const offset_y = page_v ? v : v + rect.y0;
    float const width = rect.x1 - rect.x0;
    FramedRect const anchored { x, rect.y0 + offset_y, x + width, rect.y1 + offset_y };

    FramedBox box;
    box.children = frame_elements(anchored, children, relationships);
    box.offset_y = offset_y;
    box.x0 = x;
    box.x1 = x + width;
    box.in_flow = false;
    box.vertical_reference = vertical_reference(position_v);
    return FramedBlock::box(FramedBlockKind::Group, std::move(box));
}

FramedBlock Framer::frame_graphic_data(FramedRect rect, std::span<docx::Element const> children, docx::Relationships const& relationships)
{
    if (children.empty())
        return FramedBlock::empty();
    docx::Element const& first = children.front();
    FramedBox wrapper;
    wrapper.x0 = rect.x0;
    wrapper.x1 = rect.x1;
    if (auto const* picture = first.as<docx::PicPic>()) {
        wrapper.children.push_back(FramedBlock::image(frame_picture(rect, *picture, relationships)));
        return FramedBlock::box(FramedBlockKind::Group, std::move(wrapper));
    }
    if (auto label = placeholder_label(first))
        return placeholder(rect, *label);
    if (first.is(docx::Kind::WpsWsp)) {
        auto shape_children = first.children();
        wrapper.children.push_back(frame_group(shape_children ? *shape_children : std::span<docx::Element const> {}, rect, relationships));
        return FramedBlock::box(FramedBlockKind::Group, std::move(wrapper));
    }
    // Group shapes, canvases and the like hold text boxes too: their content is kept as a
    // group rather than lost.
    return frame_group(children, rect, relationships);
}

FramedBlock Framer::placeholder(FramedRect rect, std::string_view label)
{
    FramedBox box;
    box.x0 = rect.x0;
    box.x1 = rect.x1;
    float const height = std::max(0.0f, rect.y1 - rect.y0);
    box.min_height = height;
    box.max_height = height;
    box.fill = placeholder_fill;
    FramedBorder const line { units(10), placeholder_line };
    box.border_top = box.border_right = box.border_bottom = box.border_left = line;
    // Centred in its height.
    box.vertical_alignment = 1;
    FramedParagraph paragraph;
    paragraph.x0 = rect.x0;
    paragraph.x1 = rect.x1;
    paragraph.justification = 1;
    RunStyle style = plain_style(std::string(label));
    style.color = placeholder_line;
    paragraph.open_segment().append_run(style.text, style.to_format());
    paragraph.segments.back().wrap_width = rect.x1 - rect.x0;
    box.children.push_back(FramedBlock::paragraph(std::move(paragraph)));
    return FramedBlock::box(FramedBlockKind::Group, std::move(box));
}

FramedImage Framer::frame_picture(FramedRect rect, docx::PicPic const& picture, docx::Relationships const& relationships)
{
    // A picture that cannot be read keeps its place without bytes: the painter shows a
    // placeholder of its size.
    FramedImage image;
    image.rect = rect;
    auto const* fill = picture.blip_fill();
    auto const* blip = fill ? fill->blip() : nullptr;
    if (!blip || !blip->embed())
        return image;
    // A picture is found in the part that holds its drawing and never outside the package;
    // linked pictures are not fetched.
    docx::PictureLookup const lookup(m_document);
    auto entry = lookup.entry_of(picture_host(relationships), *blip->embed());
    if (entry.is_error())
        return image;
    auto const& found = this->picture(entry.value());
    image.uri = found.uri;
    image.bytes = found.bytes;
    return image;
}

}
