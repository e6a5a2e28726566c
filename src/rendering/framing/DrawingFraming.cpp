#include "rendering/framing/Framer.h"

#include "docx/core/ElementList.h"
#include "docx/core/GenericElement.h"
#include "docx/core/KeptAttributes.h"
#include "docx/elements/a/Pictures.h"
#include "docx/elements/wp/Drawings.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Relationships.h"
#include "docx/parts/PictureLookup.h"
#include "rendering/RecordValues.h"
#include "stdx/Hex.h"
#include "stdx/SipHash.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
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

// The sides text goes on beside a drawing, from its wrap element's wrapText: 0 both, 1 left,
// 2 right, 3 the wider.
uint8_t wrap_sides(docx::Element const& wrap)
{
    auto const* attributes = wrap.kept_attributes();
    auto const text = attributes ? attributes->find("wrapText") : std::nullopt;
    if (text == "left")
        return 1;
    if (text == "right")
        return 2;
    if (text == "largest")
        return 3;
    return 0;
}

// The outline text goes round (wp:wrapPolygon: wp:start then wp:lineTo points, 21600 to the
// drawing's side), as fractions of the drawing's box; empty when there is none or it is
// unusable. A hostile polygon is cut at a few hundred points and kept near the box.
std::vector<std::pair<float, float>> wrap_outline(docx::Element const& wrap)
{
    constexpr size_t max_points = 512;
    std::vector<std::pair<float, float>> points;
    for (auto const& child : values::children(wrap)) {
        auto const* polygon = child.generic();
        if (!polygon || polygon->name != "wp:wrapPolygon")
            continue;
        for (auto const& point : polygon->children) {
            auto const* vertex = point.generic();
            if (!vertex || (vertex->name != "wp:start" && vertex->name != "wp:lineTo") || points.size() >= max_points)
                continue;
            auto x = values::stored_number(vertex->attribute("x"));
            auto y = values::stored_number(vertex->attribute("y"));
            if (!x || !y)
                continue;
            points.emplace_back(std::clamp(float(*x) / 21600.0f, -1.0f, 2.0f), std::clamp(float(*y) / 21600.0f, -1.0f, 2.0f));
        }
        break;
    }
    if (points.size() < 3)
        points.clear();
    return points;
}

// The content of a drawing's graphic (wp:inline or wp:anchor, a:graphic, a:graphicData, its
// first child), or null.
docx::Element const* graphic_content(docx::Element const& drawing)
{
    auto frames = values::children(drawing);
    if (frames.empty())
        return nullptr;
    for (auto const& graphic : values::children(frames.front())) {
        if (!graphic.is(docx::Kind::AGraphic))
            continue;
        for (auto const& data : values::children(graphic)) {
            auto content = values::children(data);
            return content.empty() ? nullptr : &content.front();
        }
    }
    return nullptr;
}

}

bool Framer::shows_placeholder(docx::Element const& drawing)
{
    auto const* content = graphic_content(drawing);
    return content && placeholder_label(*content);
}

bool Framer::holds_picture(std::span<docx::Element const> elements, int depth)
{
    if (depth > 12)
        return false;
    for (auto const& element : elements) {
        if (auto const* picture = element.as<docx::PicPic>()) {
            auto const* fill = picture->blip_fill();
            if (fill && fill->blip() && fill->blip()->embed())
                return true;
        }
        if (auto const* generic = element.generic(); generic && generic->name == "v:imagedata" && (generic->attribute("r:id") || generic->attribute("r:pict")))
            return true;
        if (holds_picture(values::children(element), depth + 1))
            return true;
    }
    return false;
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
    if (m_picture_owner && m_picture_lock && m_picture_owner != this) {
        std::lock_guard lock(*m_picture_lock);
        return m_picture_owner->picture(entry);
    }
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
    float const width = rect.x1 - rect.x0;
    float const height = std::max(0.0f, rect.y1 - rect.y0);

    // The area the horizontal position is measured from: the page, its margins, or the column
    // (the area the paragraph stands in, a table cell's included).
    SectionGeometry const& page = m_geometry;
    float area_left = rect.x0;
    float area_right = rect.x0 + (page.content.x1 - page.content.x0);
    switch (position_h ? position_h->relative_from() : docx::ST_RelFromH::Column) {
    case docx::ST_RelFromH::Page:
    case docx::ST_RelFromH::InsideMargin:
    case docx::ST_RelFromH::OutsideMargin:
        area_left = 0;
        area_right = page.page_width;
        break;
    case docx::ST_RelFromH::Margin:
        area_left = page.content.x0;
        area_right = page.content.x1;
        break;
    case docx::ST_RelFromH::LeftMargin:
        area_left = 0;
        area_right = page.content.x0;
        break;
    case docx::ST_RelFromH::RightMargin:
        area_left = page.content.x1;
        area_right = page.page_width;
        break;
    default:
        break;
    }
    float x = area_left + h;
    if (auto align = position_h ? position_h->alignment() : std::nullopt) {
        if (*align == "center")
            x = (area_left + area_right - width) * 0.5f;
        else if (*align == "right" || *align == "outside")
            x = area_right - width;
        else
            x = area_left;
    }
    // A drawing placed off the page is brought back onto it.
    if (!std::isfinite(x))
        x = area_left;
    if (width <= page.page_width)
        x = std::clamp(x, 0.0f, page.page_width - width);

    FloatPlacement placement;
    placement.width = width;
    placement.height = height;
    placement.behind = anchor.behind_doc();
    if (auto align = position_v ? position_v->alignment() : std::nullopt)
        placement.vertical_align = *align == "center" ? 2 : (*align == "bottom" || *align == "outside") ? 3 : 1;
    auto const wrap_kind = anchor.wrap();
    switch (wrap_kind) {
    case docx::WrapKind::Square:
    case docx::WrapKind::Tight:
    case docx::WrapKind::Through:
        // Text goes beside the drawing where a line has room for it: about an inch.
        placement.wrap = 1;
        placement.least_room = units(1440);
        break;
    case docx::WrapKind::TopAndBottom:
        placement.wrap = 2;
        break;
    default:
        placement.wrap = 0;
        break;
    }
    if (placement.wrap != 0) {
        auto distance = [&](std::string_view name) {
            auto text = anchor.attribute(name);
            int64_t value = 0;
            if (text)
                std::from_chars(text->data(), text->data() + text->size(), value);
            return std::clamp(units(static_cast<double>(value) / 635.0), 0.0f, page.page_height);
        };
        placement.distance_top = distance("distT");
        placement.distance_bottom = distance("distB");
        placement.distance_left = std::min(distance("distL"), page.page_width);
        placement.distance_right = std::min(distance("distR"), page.page_width);
        if (auto const* wrap = anchor.wrap_element()) {
            placement.sides = wrap_sides(*wrap);
            if (wrap_kind == docx::WrapKind::Tight || wrap_kind == docx::WrapKind::Through)
                placement.outline = wrap_outline(*wrap);
        }
    }

    // The content stands at its size from (x, 0); pagination moves it to its place.
    FramedRect const anchored { x, 0, x + width, height };
    FramedBox box;
    OffTheGrid const off(*this);
    box.children = frame_elements(anchored, children, relationships);
    box.offset_y = std::isfinite(v) ? v : 0.0f;
    box.x0 = x;
    box.x1 = x + width;
    box.in_flow = false;
    box.vertical_reference = vertical_reference(position_v);
    box.placement = stdx::SharedConst<FloatPlacement>::make(std::move(placement));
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
    ParagraphFormat centred;
    centred.justification = 1;
    centred.wrap_width = rect.x1 - rect.x0;
    paragraph.format_held = shared_format(std::move(centred));
    RunStyle style = plain_style(std::string(label));
    style.color = placeholder_line;
    paragraph.open_segment().append_run(style.text, style.to_format(m_dark_mode));
    box.children.push_back(FramedBlock::paragraph(std::move(paragraph)));
    return FramedBlock::box(FramedBlockKind::Group, std::move(box));
}

FramedImage Framer::frame_picture(FramedRect rect, docx::PicPic const& picture, docx::Relationships const& relationships)
{
    auto const* fill = picture.blip_fill();
    auto const* blip = fill ? fill->blip() : nullptr;
    return picture_image(rect, blip ? blip->embed() : std::nullopt, relationships);
}

FramedImage Framer::picture_image(FramedRect rect, std::optional<std::string_view> relationship_id, docx::Relationships const& relationships)
{
    // A picture that cannot be read keeps its place without bytes: the painter shows a
    // placeholder of its size.
    FramedImage image;
    image.rect = rect;
    if (!relationship_id)
        return image;
    // A picture is found in the part that holds its drawing and never outside the package;
    // linked pictures are not fetched.
    docx::PictureLookup const lookup(m_document);
    auto entry = lookup.entry_of(picture_host(relationships), *relationship_id);
    if (entry.is_error())
        return image;
    auto const& found = this->picture(entry.value());
    image.uri = found.uri;
    image.bytes = found.bytes;
    return image;
}

namespace {

// A length of a VML style ("451.5pt", "2in", "3.2cm", "12mm", "96px", or a bare number of
// pixels) in points.
std::optional<double> vml_points(std::string_view value)
{
    size_t digits = 0;
    while (digits < value.size() && (std::isdigit(static_cast<unsigned char>(value[digits])) || value[digits] == '.' || value[digits] == '-'))
        ++digits;
    double number = 0;
    auto result = std::from_chars(value.data(), value.data() + digits, number);
    if (result.ec != std::errc() || !std::isfinite(number))
        return std::nullopt;
    std::string_view const unit = value.substr(digits);
    if (unit == "pt")
        return number;
    if (unit == "in")
        return number * 72;
    if (unit == "cm")
        return number * 72 / 2.54;
    if (unit == "mm")
        return number * 72 / 25.4;
    if (unit == "px" || unit.empty())
        return number * 0.75;
    return std::nullopt;
}

// The value of one property of a VML style ("width:451.5pt;height:210pt").
std::optional<std::string_view> style_property(std::string_view style, std::string_view name)
{
    while (!style.empty()) {
        size_t const end = style.find(';');
        std::string_view item = style.substr(0, end);
        style = end == std::string_view::npos ? std::string_view {} : style.substr(end + 1);
        size_t const colon = item.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view key = item.substr(0, colon);
        while (!key.empty() && key.front() == ' ')
            key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        if (key == name) {
            std::string_view value = item.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> attribute_of(docx::Element const& element, std::string_view name)
{
    if (auto const* generic = element.generic())
        return generic->attribute(name);
    if (auto const* shape = element.as<docx::VShape>())
        return shape->attribute(name);
    return std::nullopt;
}

}

bool Framer::frame_vml_object(FramedParagraph& paragraph, std::span<docx::Element const> children, VmlObject what, docx::Relationships const& relationships)
{
    // The first shape that stands in the line with a size: a picture, or an object's preview.
    // Groups, text boxes and absolutely placed shapes are left to the group framing.
    for (auto const& child : children) {
        auto const* generic = child.generic();
        bool const shape = child.is(docx::Kind::VShape) || (generic && (generic->name == "v:rect" || generic->name == "v:image"));
        if (!shape)
            continue;
        auto const style = attribute_of(child, "style");
        if (!style || style_property(*style, "position") == "absolute")
            return false;
        auto const parts = child.children();
        docx::GenericElement const* imagedata = nullptr;
        for (auto const& part : parts ? *parts : std::span<docx::Element const> {}) {
            auto const* part_generic = part.generic();
            if (part.is(docx::Kind::VTextbox))
                return false;
            if (part_generic && part_generic->name == "v:imagedata" && !imagedata)
                imagedata = part_generic;
        }
        if (!imagedata && what == VmlObject::Picture)
            return false;
        auto const width = style_property(*style, "width");
        auto const height = style_property(*style, "height");
        auto const width_points = width ? vml_points(*width) : std::nullopt;
        auto const height_points = height ? vml_points(*height) : std::nullopt;
        if (!width_points || !height_points)
            return false;
        float const w = std::clamp(units(*width_points * 20), 0.0f, m_geometry.page_width);
        float const h = std::clamp(units(*height_points * 20), 0.0f, m_geometry.content.y1 - m_geometry.content.y0);
        FramedRect const rect { paragraph.x0, 0, paragraph.x0 + w, h };
        // Its picture (an object's preview among them), else a labelled place of its size.
        std::optional<FramedBlock> content;
        if (imagedata) {
            auto id = imagedata->attribute("r:id");
            content = FramedBlock::image(picture_image(rect, id ? id : imagedata->attribute("r:pict"), relationships));
        } else {
            content = placeholder(rect, "Object");
        }
        FramedBox group;
        group.x0 = rect.x0;
        group.x1 = rect.x1;
        group.children.push_back(std::move(*content));
        RunFormat format = plain_style("").to_format(m_dark_mode);
        format.glyph_kind = static_cast<uint8_t>(GlyphKind::InlineObject);
        format.object_width = w;
        format.object_height = h;
        // The model counts no character for a legacy object: it takes no position.
        format.no_position = true;
        paragraph.open_segment().append_run("\uFFFC", format);
        paragraph.add_inline_object(FramedBlock::box(FramedBlockKind::Group, std::move(group)));
        return true;
    }
    return false;
}

}
