#include "rendering/shaping/Shaper.h"

#include "rendering/BodyPosition.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/Framed.h"
#include "rendering/shaping/Shaped.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/text/RowPlacement.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace quarvel::rendering {

namespace {

// Justification codes beyond the last the text layout knows lay out as left-aligned text.
Justification justification_of(uint8_t code)
{
    if (code > static_cast<uint8_t>(Justification::Right))
        return Justification::Left;
    return static_cast<Justification>(code);
}

Rect rect_of(FramedRect const& rect)
{
    return Rect { rect.x0, rect.y0, rect.x1, rect.y1 };
}

bool on_character_boundary(std::string_view text, uint64_t offset)
{
    if (offset > text.size())
        return false;
    return offset == text.size() || (static_cast<uint8_t>(text[offset]) & 0xC0) != 0x80;
}

// The characters of a line that references count: every glyph but the paragraph mark and the
// empty markers, which stand for no character of the text.
uint64_t counted_characters(ShapedLine const& line)
{
    if (!line.row_text || line.row_text->rows.empty())
        return 0;
    uint64_t count = 0;
    for (auto const& glyph : line.row_text->rows.front().glyphs) {
        if (glyph.kind != static_cast<uint8_t>(GlyphKind::ParagraphMark) && glyph.kind != static_cast<uint8_t>(GlyphKind::EmptyMarker))
            ++count;
    }
    return count;
}

// Measures a paragraph while its lines are at hand (and in the cache); the copies pagination
// works on take the measures along.
void measure(ShapedParagraph const& paragraph)
{
    paragraph.horizontal_extent();
    paragraph.height();
}

// A paragraph measured, its lines' glyphs shed when the slot sheds them.
void finish(ShapedParagraph& paragraph, FontSetSlot const& slot)
{
    if (slot.shed_glyphs) {
        for (auto& item : paragraph.items) {
            // Rows a long paragraph's pieces kept from before come shed already.
            if (auto* line = item.as_line(); line && line->row_text && line->row_text->source() && !line->row_text->glyphs_shed)
                line->row_text = TextCache::shed_glyphs(line->row_text);
        }
    }
    measure(paragraph);
}

// The lines of a shaped paragraph and where each segment's lines begin, for hanging notes
// and comments on the line that holds their reference.
class LineFinder {
public:
    explicit LineFinder(ShapedParagraph& paragraph)
        : m_paragraph(paragraph)
    {
    }

    void add_segment(size_t first_line_item) { m_segment_starts.push_back(first_line_item); }

    struct Found {
        ShapedLine* line { nullptr };
        uint64_t count { 0 };
    };

    // Counting from the first line of the reference's segment, the line where the count reaches
    // the offset; the paragraph's last line when it never does. A paragraph without lines gets
    // an empty one to hold them.
    Found find(uint64_t segment, uint64_t offset)
    {
        auto& items = m_paragraph.items;
        uint64_t count = 0;
        size_t const start = segment < m_segment_starts.size() ? m_segment_starts[segment] : items.size();
        for (size_t i = start; i < items.size(); ++i) {
            auto* line = items[i].as_line();
            if (!line)
                continue;
            count += counted_characters(*line);
            if (count >= offset)
                return Found { line, count };
        }
        for (size_t i = items.size(); i-- > 0;) {
            if (auto* line = items[i].as_line())
                return Found { line, count };
        }
        items.emplace_back(ShapedLine {});
        return Found { items.back().as_line(), count };
    }

private:
    ShapedParagraph& m_paragraph;
    std::vector<size_t> m_segment_starts;
};

}

float line_origin(FramedParagraph const& paragraph)
{
    ParagraphFormat const& format = paragraph.format();
    switch (justification_of(format.justification)) {
    case Justification::Center:
        return (paragraph.x0 + format.indent_left + paragraph.x1 - format.indent_right) * 0.5f;
    case Justification::Right:
        return paragraph.x1 - format.indent_right;
    default:
        return paragraph.x0 + format.indent_left;
    }
}

void substitute_page_number(std::string& text, std::vector<TextSection>& sections, uint64_t page_number)
{
    char digits[24];
    auto const written = std::to_chars(digits, digits + sizeof digits, page_number);
    std::string_view const number(digits, static_cast<size_t>(written.ptr - digits));
    std::vector<TextSection> out;
    out.reserve(sections.size());
    // How many bytes the text has lost so far; negative when it has grown.
    int64_t shift = 0;
    for (auto& section : sections) {
        section.byte_start = static_cast<uint64_t>(static_cast<int64_t>(section.byte_start) - shift);
        section.byte_end = static_cast<uint64_t>(static_cast<int64_t>(section.byte_end) - shift);
        uint64_t const start = section.byte_start;
        uint64_t const end = section.byte_end;
        if (!section.format->page_field || start > end || !on_character_boundary(text, start) || !on_character_boundary(text, end)) {
            out.push_back(std::move(section));
            continue;
        }
        // The number stands in the places of the result's characters, as the model counts
        // them: digits past those continue the last (or take none), markers hold the rest.
        uint64_t const counted = stdx::count_code_points(std::string_view(text).substr(start, end - start));
        text.replace(start, end - start, number);
        shift += static_cast<int64_t>(end - start) - static_cast<int64_t>(number.size());
        auto const placed = static_cast<uint32_t>(std::min<uint64_t>(counted, number.size()));
        auto const number_end = static_cast<uint32_t>(start + number.size());
        TextSection head = section;
        head.byte_end = static_cast<uint32_t>(start + placed);
        if (placed > 0)
            out.push_back(head);
        if (placed < number.size()) {
            TextSection tail = section;
            tail.byte_start = head.byte_end;
            tail.byte_end = number_end;
            tail.leading_space = placed > 0 ? 0 : section.leading_space;
            (placed > 0 ? tail.format.edit().continues_character : tail.format.edit().no_position) = true;
            out.push_back(std::move(tail));
        }
        for (uint64_t k = number.size(); k < counted; ++k) {
            TextSection marker = section;
            marker.byte_start = number_end;
            marker.byte_end = number_end;
            marker.leading_space = 0;
            RunFormat& format = marker.format.edit();
            format.page_field = false;
            format.glyph_kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
            out.push_back(std::move(marker));
        }
    }
    sections = std::move(out);
}

Shaper::Shaper(FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks, size_t threads)
    : m_slot(slot)
    , m_pixels_per_point(pixels_per_point)
    , m_formatting_marks(show_formatting_marks ? 1 : 0)
    , m_threads(std::max<size_t>(threads, 1))
{
}

std::vector<LayoutNode> Shaper::shape_each(std::span<FramedBlock const* const> blocks, std::span<uint64_t const> section_indices)
{
    std::vector<LayoutNode> nodes;
    nodes.reserve(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        nodes.push_back(LayoutNode::empty());
    // What the threads take: whole blocks, and the rows of a long table one by one (a table
    // is one block, and a long one would keep a single thread busy after the rest are done).
    constexpr size_t rows_apart_from = 32;
    constexpr size_t whole_block = SIZE_MAX;
    struct Work {
        // A whole block's index; for a row, its table's among `tables_apart`.
        size_t block;
        size_t row;
    };
    std::vector<Work> work;
    work.reserve(blocks.size());
    // The tables shaped a row at a time, each with its block and its rows; a body of short
    // paragraphs holds none, and no list a block long is made for it.
    struct TableApart {
        size_t block;
        std::vector<LayoutNode> rows;
    };
    std::vector<TableApart> tables_apart;
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto const* box = blocks[i]->kind == FramedBlockKind::Table ? blocks[i]->as_box() : nullptr;
        if (!box || box->children.size() < rows_apart_from) {
            work.push_back(Work { i, whole_block });
            continue;
        }
        auto& table = tables_apart.emplace_back(TableApart { i, {} });
        table.rows.reserve(box->children.size());
        for (size_t r = 0; r < box->children.size(); ++r) {
            table.rows.push_back(LayoutNode::empty());
            work.push_back(Work { tables_apart.size() - 1, r });
        }
    }
    // A row's work names its table among those shaped apart.
    auto block_index = [&](Work const& item) { return item.row == whole_block ? item.block : tables_apart[item.block].block; };
    // Fewer blocks than this cost less shaped on one thread than the threads cost to start.
    constexpr size_t parallel_from = 64;
    size_t const threads = threads_for(work.size(), work.size() >= parallel_from ? m_threads : 1);
    auto options_of = [&](size_t i) { return ShapeOptions { i < section_indices.size() ? section_indices[i] : 0, PageNumbers::AsFramed, 0 }; };
    if (threads == 1) {
        for (size_t i = 0; i < blocks.size(); ++i)
            nodes[i] = shape_block(*blocks[i], options_of(i));
        if (!blocks.empty())
            m_counts.threads = std::max<size_t>(m_counts.threads, 1);
        return nodes;
    }
    // Each thread shapes with a shaper of its own and lays out the texts no other thread of
    // the list is laying out; the text cache is locked only to be read and written.
    std::vector<Shaper> shapers;
    shapers.reserve(threads);
    for (size_t t = 0; t < threads; ++t)
        shapers.emplace_back(m_slot, m_pixels_per_point, m_formatting_marks != 0, 1);
    // The texts of the list's paragraphs, those in tables and other boxes too, known before
    // the threads start: a text met again on another thread is laid out once, and its rows
    // are the cache's, not a copy that only the stage holds.
    // Their keys only: a whole body's inputs held through the pass are part of its peak.
    // Hashed on the threads too, each item's keys written at its place in one list.
    auto block_of = [&](Work const& item) -> FramedBlock const& {
        return item.row == whole_block ? *blocks[item.block] : blocks[tables_apart[item.block].block]->as_box()->children[item.row];
    };
    // Each item's segments are counted first: a list of its own for each of a million
    // paragraphs would cost more than their keys.
    std::vector<uint64_t> known_at(work.size() + 1, 0);
    for_each_index_in_parallel(work.size(), threads, [&](size_t k, size_t) {
        uint64_t segments = 0;
        block_of(work[k]).for_each_paragraph([&](FramedParagraph const& paragraph) { segments += paragraph.segments.size(); });
        known_at[k + 1] = segments;
    });
    for (size_t k = 0; k < work.size(); ++k)
        known_at[k + 1] += known_at[k];
    std::vector<uint64_t> known(known_at.back(), 0);
    if (m_slot.keying == TextCacheKeying::Hash) {
        for_each_index_in_parallel(work.size(), threads, [&](size_t k, size_t) {
            uint64_t at = known_at[k];
            block_of(work[k]).for_each_paragraph([&](FramedParagraph const& paragraph) {
                for (auto const& segment : paragraph.segments)
                    known[at++] = TextCache::key(text_inputs(paragraph, segment));
            });
        });
    }
    known_at = {};
    TextCache::Sharing sharing(m_slot, threads, known);
    known = {};
    size_t const worked = for_each_index_in_parallel(work.size(), threads, [&](size_t k, size_t thread) {
        TextCache::Sharing::Joined const joined(sharing, thread);
        auto const [index, row] = work[k];
        if (row == whole_block)
            nodes[index] = shapers[thread].shape_block(*blocks[index], options_of(index));
        else {
            auto& shaped_row = tables_apart[index].rows[row];
            shaped_row = shapers[thread].shape_block(block_of(work[k]), options_of(block_index(work[k])));
            // Measured here rather than when the table settles its row spans.
            shaped_row.height();
        }
    });
    sharing.apply(m_slot);
    // The tables shaped a row at a time are put together as one shaping of the table would.
    for (auto& table : tables_apart) {
        ++m_counts.blocks;
        ShapedContainer container = bare_container(*blocks[table.block]->as_box());
        container.children = std::move(table.rows);
        nodes[table.block] = settled(std::move(container), FramedBlockKind::Table);
    }
    for (auto const& shaper : shapers)
        m_counts.blocks += shaper.m_counts.blocks;
    m_counts.threads = std::max(m_counts.threads, worked);
    return nodes;
}

std::vector<ShapedSection> Shaper::shape_sections(std::span<FramedSection const> sections)
{
    std::vector<ShapedSection> shaped(sections.size());
    std::vector<FramedBlock const*> blocks;
    std::vector<uint64_t> section_indices;
    for (size_t section_index = 0; section_index < sections.size(); ++section_index) {
        FramedSection const& section = sections[section_index];
        ShapedSection& into = shaped[section_index];
        SectionGeometry const& geometry = section.geometry;
        into.page_rect = Rect { 0, 0, geometry.page_width, geometry.page_height };
        into.content_rect = rect_of(geometry.content);
        into.header_distance = geometry.header_distance;
        into.footer_distance = geometry.footer_distance;
        into.top_fixed = geometry.top_fixed;
        into.bottom_fixed = geometry.bottom_fixed;
        into.section_index = section_index;
        into.title_page = section.title_page;
        into.starts_new_page = section.new_page;
        into.start_parity = section.start_parity;
        for (auto const& column : section.columns)
            into.columns.emplace_back(column.x0, column.x1);
        into.column_separator = section.column_separator;
        ShapeOptions const options { section_index, PageNumbers::AsFramed, 0 };
        if (section.footnote_separator)
            into.footnote_separator = shape_note(*section.footnote_separator, options);
        if (section.endnote_separator)
            into.endnote_separator = shape_note(*section.endnote_separator, options);
        for (auto const& block : section.body) {
            blocks.push_back(&block);
            section_indices.push_back(section_index);
        }
    }
    // Every section's body in one list: a document of many short sections is shaped on the
    // threads too.
    std::vector<LayoutNode> nodes;
    if (m_sleep_stretch == 0 || blocks.size() <= m_sleep_stretch) {
        nodes = shape_each(blocks, section_indices);
    } else {
        nodes.reserve(blocks.size());
        for (size_t from = 0; from < blocks.size(); from += m_sleep_stretch) {
            size_t const count = std::min(m_sleep_stretch, blocks.size() - from);
            auto stretch = shape_each(std::span(blocks).subspan(from, count), std::span(section_indices).subspan(from, count));
            // Those pagination would shape again where it reads them stay awake: the first of a
            // section, those of sections in columns, those whose neighbours change them.
            for_each_index_in_parallel(stretch.size(), threads_for(stretch.size(), m_threads), [&](size_t k, size_t) {
                size_t const at = from + k;
                uint64_t const s = section_indices[at];
                if (at == 0 || section_indices[at - 1] != s || sections[s].columns.size() > 1)
                    return;
                if (auto const* paragraph = stretch[k].as_paragraph(); paragraph && paragraph->look().flows_as_it_stands())
                    stretch[k].go_dormant();
            });
            std::move(stretch.begin(), stretch.end(), std::back_inserter(nodes));
        }
    }
    blocks = {};
    section_indices = {};
    // One section takes the list as it is: a copy would hold a long body's nodes twice.
    if (sections.size() == 1) {
        shaped.front().body = std::move(nodes);
        return shaped;
    }
    size_t next = 0;
    for (size_t section_index = 0; section_index < sections.size(); ++section_index) {
        auto& body = shaped[section_index].body;
        size_t const count = sections[section_index].body.size();
        body.reserve(count);
        for (size_t k = 0; k < count; ++k)
            body.push_back(std::move(nodes[next++]));
    }
    return shaped;
}

void Shaper::shape_blocks(std::vector<FramedBlock> const& blocks, ShapeOptions const& options, std::vector<LayoutNode>& output)
{
    output.reserve(output.size() + blocks.size());
    for (auto const& block : blocks)
        output.push_back(shape_block(block, options));
}

LayoutNode Shaper::shape_block(FramedBlock const& block, ShapeOptions const& options)
{
    ++m_counts.blocks;
    switch (block.kind) {
    case FramedBlockKind::Paragraph:
        return LayoutNode(shape_paragraph(*block.as_paragraph(), options));
    case FramedBlockKind::Table:
    case FramedBlockKind::Row:
    case FramedBlockKind::Cell:
    case FramedBlockKind::Group: {
        return settled(shape_container(*block.as_box(), options), block.kind);
    }
    case FramedBlockKind::Image: {
        auto const& image = *block.as_image();
        return LayoutNode(ShapedImage { image.uri.str(), image.bytes, rect_of(image.rect) });
    }
    case FramedBlockKind::List: {
        // A plain list of blocks: no edges, margins or borders of its own; its content takes
        // its space like any other.
        ShapedContainer container;
        container.v_reference = vertical_reference_paragraph;
        shape_blocks(*block.child_blocks(), options, container.children);
        return LayoutNode(std::move(container));
    }
    case FramedBlockKind::Run:
        // Framing puts no text outside paragraphs; should it ever, the block shows nothing
        // rather than stopping the program.
    case FramedBlockKind::Empty:
        break;
    }
    return LayoutNode::empty();
}

LayoutNode Shaper::wake(DormantParagraph const& dormant, FramedBlock const& block, uint64_t section_index)
{
    LayoutNode node = shape_block(block, ShapeOptions { section_index, PageNumbers::AsFramed, 0 });
    if (auto* paragraph = node.as_paragraph()) {
        paragraph->space_before = dormant.space_before;
        if (dormant.look)
            paragraph->set_look(dormant.look);
    }
    return node;
}

LayoutNode Shaper::settled(ShapedContainer&& container, FramedBlockKind kind)
{
    container.kind = kind;
    if (kind == FramedBlockKind::Table)
        container.settle_row_spans();
    else if (kind == FramedBlockKind::Cell)
        settle_cell(container);
    // Measured while its content is at hand, as paragraphs are.
    container.horizontal_extent();
    return LayoutNode(std::move(container));
}

ShapedContainer Shaper::shape_container(FramedBox const& box, ShapeOptions const& options)
{
    ShapedContainer container = bare_container(box);
    shape_blocks(box.children, options, container.children);
    return container;
}

ShapedContainer Shaper::bare_container(FramedBox const& box)
{
    ShapedContainer container;
    container.fill = box.fill;
    container.min_height = box.min_height;
    container.max_height = box.max_height;
    container.offset_y = box.offset_y;
    container.border_top = box.border_top;
    container.border_right = box.border_right;
    container.border_bottom = box.border_bottom;
    container.border_left = box.border_left;
    container.block_id = box.block_id;
    container.margin_top = box.margin_top;
    container.margin_right = box.margin_right;
    container.margin_bottom = box.margin_bottom;
    container.margin_left = box.margin_left;
    container.x0 = box.x0;
    container.x1 = box.x1;
    container.in_flow = box.in_flow ? 1 : 0;
    container.v_align = box.vertical_alignment;
    container.v_reference = box.vertical_reference;
    container.row_span = box.row_span;
    container.cell_spacing = box.cell_spacing;
    container.header_row = box.header_row;
    container.cant_split = box.cant_split;
    container.placement = box.placement;
    return container;
}

void Shaper::place_inline_objects(ShapedLine& line, std::span<FramedBlock const> objects, size_t& next, ShapeOptions const& options)
{
    if (!line.row_text || line.row_text->rows.empty())
        return;
    TextRow const& row = line.row_text->rows.front();
    // The objects stand on the row's baseline as laid out, inside the row: the glyphs' own
    // baselines are snapped to pixels, a picture's place is not.
    GlyphTables const& tables = line.row_text->glyph_tables();
    float const baseline = std::min(row.rect.min_y + RowPlacement::extent(row, tables.sections).ascent, row.rect.max_y);
    for (auto const& glyph : row.glyphs) {
        if (glyph.kind != static_cast<uint8_t>(GlyphKind::InlineObject) || next >= objects.size())
            continue;
        LayoutNode object = shape_block(objects[next++], options);
        object.arrange();
        // Framed from (the paragraph's left edge, 0): moved so that its foot stands on the
        // glyph's baseline at the glyph's place.
        Rect const bounds = object.bounds();
        float const left = line.x + glyph.x;
        // An object's ascent is its height.
        float const top = std::max(row.rect.min_y, baseline - tables.font_ascent(glyph));
        if (std::isfinite(bounds.min_x) && std::isfinite(bounds.min_y)) {
            object.translate_x(left - bounds.min_x);
            object.translate_y(top - bounds.min_y);
        }
        line.attachments().objects.push_back(std::move(object));
    }
}

ShapedNote Shaper::shape_note(FramedNote const& note, ShapeOptions const& options)
{
    ShapedNote shaped { {}, note.id, note.anchor, note.separator };
    shape_blocks(note.blocks, options, shaped.nodes);
    return shaped;
}

void Shaper::share_look(ShapedParagraph& paragraph, ParagraphLook look)
{
    if (!m_last_look || !(*m_last_look == look))
        m_last_look = stdx::SharedConst<ParagraphLook>::make(std::move(look));
    paragraph.set_look(m_last_look);
}

void Shaper::settle_cell(ShapedContainer& cell)
{
    cell.settle_cell_spacing();
    // The paragraphs whose spacing the cell changed share their records again.
    for (auto& child : cell.children) {
        if (auto* paragraph = child.as_paragraph())
            share_look(*paragraph);
    }
}

void Shaper::share_look(ShapedParagraph& paragraph)
{
    if (!paragraph.shared_look())
        return;
    if (m_last_look && *m_last_look == paragraph.look())
        paragraph.set_look(m_last_look);
    else
        m_last_look = paragraph.shared_look();
}

ShapedParagraph Shaper::shape_paragraph(FramedParagraph const& framed, ShapeOptions const& options)
{
    return shape_paragraph(framed, options, nullptr);
}

ShapedParagraph Shaper::shape_paragraph(FramedParagraph const& framed, ShapeOptions const& options, WrapPlan const& plan)
{
    return shape_paragraph(framed, options, plan.empty() ? nullptr : &plan);
}

namespace {

// Where a line in a slot starts, as the paragraph's alignment puts it.
float slot_origin(LineSlot const& slot, Justification justification)
{
    switch (justification) {
    case Justification::Center:
        return (slot.left + slot.right) * 0.5f;
    case Justification::Right:
        return slot.right;
    default:
        return slot.left;
    }
}

}

TextLayoutInputs Shaper::text_inputs(FramedParagraph const& framed, FramedSegment const& segment) const
{
    ParagraphFormat const& format = framed.format();
    return TextLayoutInputs { segment.text, segment.sections, format.wrap_width, m_formatting_marks, format.tab_stops, justification_of(format.justification), 0, &format.tab_stops, &segment.sections };
}

ShapedParagraph Shaper::shape_paragraph(FramedParagraph const& framed, ShapeOptions const& options, WrapPlan const* plan)
{
    ParagraphFormat const& format = framed.format();
    ShapedParagraph paragraph;
    paragraph.block_id = framed.block_id;
    paragraph.space_before = format.space_before;
    ParagraphLook look;
    look.style_id = format.style;
    look.decoration = ParagraphDecoration::of(framed.shading(), framed.borders());
    look.section_index = static_cast<uint32_t>(options.section_index);
    look.space_after = format.space_after;
    look.list = format.list;
    look.auto_before = format.auto_before;
    look.auto_after = format.auto_after;
    look.x0 = framed.x0;
    look.x1 = framed.x1;
    look.contextual_spacing = format.contextual_spacing;
    look.widow_control = format.widow_control;
    look.keep_lines = format.keep_lines;
    look.keep_next = format.keep_next;
    look.page_break_before = format.page_break_before;
    share_look(paragraph, std::move(look));

    bool const has_notes = !framed.footnotes().empty() || !framed.endnotes().empty() || !framed.comments().empty();
    if (framed.segments.empty() && !has_notes) {
        finish(paragraph, m_slot);
        return paragraph;
    }

    Justification const justification = justification_of(format.justification);
    float const x = line_origin(framed);
    LineCut const cut { format.line_rule, format.line_spacing, m_pixels_per_point, format.grid_pitch };
    // With a plan, each segment's rows take the slots after the previous segment's.
    size_t next_slot = 0;
    std::vector<size_t> first_slots;
    auto rows_of = [&](size_t s) {
        FramedSegment const& segment = framed.segments[s];
        TextLayoutInputs inputs = text_inputs(framed, segment);
        std::string text;
        std::vector<TextSection> sections;
        if (options.page_numbers != PageNumbers::AsFramed) {
            text = segment.text;
            sections = segment.sections.to_vector();
            substitute_page_number(text, sections, options.page_number);
            inputs.text = text;
            inputs.sections = sections;
        }
        // Rows whose glyphs nothing here reads (no note, comment or object is placed by them)
        // come as the lines keep them.
        if (!plan)
            return TextCache::row_texts(m_slot, inputs, cut, !has_notes && framed.inline_objects(s).empty());
        std::vector<float> widths;
        for (size_t k = std::min(next_slot, plan->size() - 1); k < plan->size(); ++k)
            widths.push_back(std::max(0.0f, (*plan)[k].right - (*plan)[k].left));
        first_slots.push_back(next_slot);
        auto rows = TextCache::wrapped_row_texts(m_slot, inputs, widths, cut);
        next_slot += rows->rows.size();
        return rows;
    };
    // Every segment's rows first, so that the items are allocated once; most paragraphs are
    // one segment.
    std::shared_ptr<CutRowTexts const> first_rows;
    std::vector<std::shared_ptr<CutRowTexts const>> later_rows;
    size_t item_count = has_notes ? 1 : 0;
    for (size_t s = 0; s < framed.segments.size(); ++s) {
        auto rows = rows_of(s);
        item_count += framed.objects(s).size() + rows->rows.size();
        if (s == 0)
            first_rows = std::move(rows);
        else
            later_rows.push_back(std::move(rows));
    }

    paragraph.items.reserve(item_count);
    LineFinder lines(paragraph);
    for (size_t s = 0; s < framed.segments.size(); ++s) {
        for (auto const& object : framed.objects(s))
            paragraph.items.push_back(shape_block(object, options));
        if (has_notes)
            lines.add_segment(paragraph.items.size());
        auto const& rows = (s == 0 ? first_rows : later_rows[s - 1])->rows;
        size_t next_object = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            ShapedLine line;
            line.row_text = rows[r];
            line.x = x;
            if (plan) {
                LineSlot const& slot = (*plan)[std::min(first_slots[s] + r, plan->size() - 1)];
                line.row_text = TextCache::lowered(rows[r], slot.gap);
                line.x = slot_origin(slot, justification);
            }
            // The last line of a segment that a page break closed ends the page.
            line.closes_segment = framed.closed(s) && r + 1 == rows.size();
            line.breaks_column = line.closes_segment && framed.column_break(s);
            if (auto const& inline_objects = framed.inline_objects(s); next_object < inline_objects.size())
                place_inline_objects(line, inline_objects, next_object, options);
            paragraph.items.emplace_back(std::move(line));
        }
    }
    if (!has_notes) {
        finish(paragraph, m_slot);
        return paragraph;
    }

    for (auto const& note : framed.footnotes())
        lines.find(note.segment, note.anchor).line->attachments().footnotes.push_back(shape_note(note, options));
    for (auto const& note : framed.endnotes())
        lines.find(note.segment, note.anchor).line->attachments().endnotes.push_back(shape_note(note, options));
    ShapeOptions const as_framed { options.section_index, PageNumbers::AsFramed, 0 };
    for (auto const& framed_comment : framed.comments()) {
        auto found = lines.find(framed_comment.segment, framed_comment.anchor);
        ShapedComment comment;
        comment.anchor_distance = found.count >= framed_comment.anchor ? found.count - framed_comment.anchor : 0;
        comment.range_start = framed_comment.range_start;
        comment.range_end = framed_comment.range_end;
        comment.blocks.reserve(framed_comment.blocks.size());
        for (auto const& block : framed_comment.blocks)
            comment.blocks.push_back(shape_block(block, as_framed));
        if (framed_comment.header)
            comment.header = std::make_unique<ShapedParagraph>(shape_paragraph(*framed_comment.header, as_framed));
        comment.comment_id = framed_comment.id;
        found.line->attachments().comments.emplace_back(std::move(comment));
    }
    finish(paragraph, m_slot);
    return paragraph;
}

void Shaper::reshape_block(BlockReference const& reference, std::vector<ShapedSection>& sections, Framed const& framed)
{
    Story const& story = reference.story;
    if (story.kind == StoryKind::Header || story.kind == StoryKind::Footer)
        return;
    ShapeOptions const options { reference.section_i, PageNumbers::AsFramed, 0 };
    if (story.kind != StoryKind::Body) {
        auto const* blocks = framed.story_blocks(story, reference.section_i);
        auto* nodes = Shaped::story_blocks(story, sections);
        if (!blocks || !nodes || reference.index >= blocks->size())
            return;
        auto at = std::min<uint64_t>(reference.index, nodes->size());
        nodes->insert(nodes->begin() + static_cast<std::ptrdiff_t>(at), shape_block((*blocks)[reference.index], options));
        return;
    }
    FramedBlock const* block = body_at(framed.sections, reference.index);
    if (!block)
        return;
    place_body_node(reference, sections, shape_block(*block, options));
}

bool Shaper::place_body_node(BlockReference const& reference, std::vector<ShapedSection>& sections, LayoutNode&& node)
{
    uint64_t count = 0;
    for (uint64_t k = 0; k < sections.size(); ++k) {
        auto& body = sections[k].body;
        if (reference.index >= count && reference.index < count + body.size()) {
            body.insert(body.begin() + static_cast<std::ptrdiff_t>(reference.index - count), std::move(node));
            return true;
        }
        count += body.size();
        if (k == reference.section_i) {
            body.push_back(std::move(node));
            return true;
        }
    }
    return false;
}

bool Shaper::reshape_within(BlockReference const& reference, std::vector<ShapedSection>& sections, Framed const& framed, std::span<uint64_t const> within)
{
    if (reference.story.kind != StoryKind::Body || within.empty())
        return false;
    FramedBlock const* block = body_at(framed.sections, reference.index);
    LayoutNode* node = body_at(sections, reference.index);
    if (!block || !node)
        return false;

    // Containers shape one node per framed child: the same indices lead down both trees.
    std::vector<ShapedContainer*> around;
    around.reserve(within.size());
    std::vector<FramedBlock> const* cell_block = nullptr;
    for (auto child : within) {
        auto const* children = block->as_box() ? block->child_blocks() : nullptr;
        cell_block = children;
        auto* container = node->as_container();
        if (!children || !container || children->size() != container->children.size() || child >= children->size())
            return false;
        around.push_back(container);
        block = &(*children)[child];
        node = &container->children[child];
    }
    auto const* paragraph = block->as_paragraph();
    if (!paragraph || !node->as_paragraph())
        return false;
    ShapeOptions const options { reference.section_i, PageNumbers::AsFramed, 0 };
    *node = LayoutNode(shape_paragraph(*paragraph, options));
    // The spacing between the paragraphs of its cell is settled again from what framing gave.
    if (around.back()->kind == FramedBlockKind::Cell) {
        auto const& framed_cell = *cell_block;
        auto& cell = *around.back();
        for (size_t i = 0; i < cell.children.size() && i < framed_cell.size(); ++i) {
            auto* sibling = cell.children[i].as_paragraph();
            auto const* framed_sibling = framed_cell[i].as_paragraph();
            if (sibling && framed_sibling) {
                sibling->space_before = framed_sibling->format().space_before;
                sibling->set_space_after(framed_sibling->format().space_after);
            }
        }
        settle_cell(cell);
    }
    // Their lists stand where they stood: what they measured is forgotten by hand, innermost
    // first, and measured again as shaping does.
    for (auto container = around.rbegin(); container != around.rend(); ++container) {
        (*container)->memo = {};
        if ((*container)->kind == FramedBlockKind::Table)
            (*container)->settle_row_spans();
        (*container)->horizontal_extent();
    }
    return true;
}

}
