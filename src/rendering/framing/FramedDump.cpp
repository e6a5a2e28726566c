/*
 * Turns framed sections into indented text for comparison. A dumper walks sections, blocks,
 * paragraphs and segments recursively, and each step adds whole lines to one shared string, two
 * spaces of indent per depth. Many properties are written only when they differ from a fixed plain
 * value, so a missing word in the output carries meaning too. The static functions make a fresh
 * dumper, run it and move its string out, while the format dump returns a fragment without a line
 * end that segment lines embed.
 */
#include "rendering/framing/FramedDump.h"

#include "rendering/DumpText.h"
#include "rendering/fonts/FontFamily.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"


namespace quarvel::rendering {

namespace {

std::string colour(stdx::Color color)
{
    return stdx::color_to_hex(color);
}

// Each name brings its own leading space, so the caller appends it as it is; kinds other than 1 to
// 4 add nothing at all.
std::string_view glyph_kind_name(uint8_t kind)
{
    switch (kind) {
    case 1:
        return " generated";
    case 2:
        return " label";
    case 3:
        return " mark";
    case 4:
        return " marker";
    default:
        return "";
    }
}

// The last return stands outside the switch, so LineRule::None and a value outside the enum both
// print "none".
std::string_view line_rule_name(LineRule rule)
{
    switch (rule) {
    case LineRule::Auto:
        return "auto";
    case LineRule::Exact:
        return "exact";
    case LineRule::AtLeast:
        return "at-least";
    case LineRule::None:
        break;
    }
    return "none";
}

class FramedDumper {
public:
    std::string out;

    // The depth is widened to size_t before it is doubled, so it must not be negative: a negative
    // one would ask for an enormous indent.
    void line(int depth, std::string_view text)
    {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out.append(text);
        out.push_back('\n');
    }

    void blocks(int depth, std::span<FramedBlock const> list)
    {
        // Neighbouring Empty blocks fold into one line. Three of them at i = 4 give empties = 3
        // and the line "Empty x3"; i moves to 6, and the loop's own increment goes on at 7. A
        // single one goes through block() and prints plain "Empty".
        for (size_t i = 0; i < list.size(); ++i) {
            size_t empties = 0;
            while (i + empties < list.size() && list[i + empties].kind == FramedBlockKind::Empty)
                ++empties;
            if (empties > 1) {
                line(depth, stdx::concat({ "Empty x", std::to_string(empties) }));
                i += empties - 1;
                continue;
            }
            block(depth, list[i]);
        }
    }

    // The kind alone decides which accessor is dereferenced, with no null check, so a block's kind
    // and the record it holds must agree.
    void block(int depth, FramedBlock const& block)
    {
        switch (block.kind) {
        case FramedBlockKind::Paragraph:
            return paragraph(depth, *block.as_paragraph());
        case FramedBlockKind::Table:
        case FramedBlockKind::Row:
        case FramedBlockKind::Cell:
        case FramedBlockKind::Group:
            return box(depth, block.kind, *block.as_box());
        case FramedBlockKind::Image: {
            auto const& image = *block.as_image();
            // Only the size of the image data is written, not the data; an image without any
            // prints 0, the same as one whose data is empty.
            line(depth, stdx::concat({ "Image ", image.uri, " rect ", rect(image.rect), " bytes ", std::to_string(image.bytes ? image.bytes->size() : 0) }));
            return;
        }
        case FramedBlockKind::List:
            line(depth, "List");
            return blocks(depth + 1, *block.child_blocks());
        case FramedBlockKind::Run: {
            auto const& run = *block.as_run();
            line(depth, stdx::concat({ "Run ", stdx::quoted(run.text) }));
            return;
        }
        case FramedBlockKind::Empty:
            line(depth, "Empty");
            return;
        }
    }

    static std::string rect(FramedRect const& r)
    {
        return stdx::concat({ "(", dump_number(r.x0), ", ", dump_number(r.y0), ")-(", dump_number(r.x1), ", ", dump_number(r.y1), ")" });
    }

    // A box with vertical alignment 0, vertical reference 2, row span 1 and no cell spacing says
    // nothing of these four. Changing one of the values compared here changes the text of every
    // box that has the old or the new value.
    void box(int depth, FramedBlockKind kind, FramedBox const& box)
    {
        std::string text(framed_block_kind_name(kind));
        text.append(" x ").append(dump_number(box.x0)).append("..").append(dump_number(box.x1));
        append_box_properties(text, box);
        if (!box.in_flow)
            text += " floating";
        if (box.vertical_alignment != 0)
            text.append(" valign ").append(std::to_string(box.vertical_alignment));
        if (box.vertical_reference != 2)
            text.append(" vref ").append(std::to_string(box.vertical_reference));
        if (box.row_span != 1)
            text.append(" rows ").append(std::to_string(box.row_span));
        if (box.header_row)
            text += " header";
        if (box.cell_spacing != 0)
            text.append(" spacing ").append(dump_number(box.cell_spacing));
        // An empty child list adds no lines below, so this mark is what shows that the box has no
        // children.
        if (box.children.empty())
            text += " (no blocks)";
        line(depth, text);
        blocks(depth + 1, box.children);
    }

    // Writes the paragraph's own line first, then one level deeper its tab stops, segments,
    // footnotes, endnotes and comments, in that order.
    void paragraph(int depth, FramedParagraph const& held)
    {
        ParagraphFormat const& p = held.format();
        std::string text = stdx::concat({ "Paragraph x ", dump_number(held.x0), "..", dump_number(held.x1) });
        if (p.style)
            text.append(" style ").append(stdx::quoted(*p.style));
        // Both halves of a pair are written when either is non-zero, so that position tells them
        // apart: a right indent alone still has the left one's zero before it. The spacing pair
        // below works the same way.
        if (p.indent_left != 0 || p.indent_right != 0)
            text.append(stdx::concat({ " indent ", dump_number(p.indent_left), " ", dump_number(p.indent_right) }));
        if (p.space_before != 0 || p.space_after != 0)
            text.append(stdx::concat({ " space ", dump_number(p.space_before), " ", dump_number(p.space_after) }));
        if (p.auto_before || p.auto_after)
            text.append(" auto").append(p.auto_before ? " before" : "").append(p.auto_after ? " after" : "");
        if (p.list != 0)
            text.append(" list ").append(std::to_string(p.list));
        // Rule and value are independent. A value with LineRule::None prints " line none " and the
        // number, while LineRule::Auto without a value prints " line auto" with no space after it.
        if (p.line_rule != LineRule::None || p.line_spacing)
            text.append(" line ").append(line_rule_name(p.line_rule)).append(p.line_spacing ? " " : "").append(p.line_spacing ? dump_number(*p.line_spacing) : "");
        if (p.grid_pitch > 0)
            text.append(" grid ").append(dump_number(p.grid_pitch));
        // Justification is written as a bare number even when it is 0, unlike the properties
        // above.
        text.append(" jc ").append(std::to_string(p.justification));
        append_paragraph_flags(text, held);
        if (held.section_break)
            text += " section-break";
        line(depth, text);
        // This line appears for a paragraph without stops too, as the word "tabs" alone.
        std::string stops = "tabs";
        // A stop that is not a start stop, or that has a leader, says so.
        static char const* const alignments[] = { "", "c", "e", "d" };
        // The enum values index both tables directly: alignment 1 with leader 1 puts "c." right
        // after the position. A new enumerator needs its entry here, or the lookup reads past the
        // array.
        static char const* const leaders[] = { "", ".", "-", "_", "=", "\u00B7" };
        for (auto const& stop : p.tab_stops) {
            stops.append(" ").append(dump_number(stop.position)).append(alignments[static_cast<size_t>(stop.alignment)]);
            stops.append(leaders[static_cast<size_t>(stop.leader)]);
        }
        line(depth + 1, stops);
        // Closed state and objects are asked for by the segment's index, so s has to be the
        // segment's place in held.segments. The wrap width is the paragraph's and is the same on
        // each segment line.
        for (size_t s = 0; s < held.segments.size(); ++s)
            this->segment(depth + 1, held.segments[s], p.wrap_width, held.closed(s), held.objects(s), held.inline_objects(s));
        for (auto const& note : held.footnotes())
            this->note(depth + 1, "footnote", note);
        for (auto const& note : held.endnotes())
            this->note(depth + 1, "endnote", note);
        for (auto const& comment : held.comments())
            this->comment(depth + 1, comment);
    }

    void segment(int depth, FramedSegment const& segment, float wrap_width, bool closed, std::span<FramedBlock const> objects, std::span<FramedBlock const> inline_objects)
    {
        line(depth, stdx::concat({ "segment wrap ", dump_number(wrap_width), closed ? " closed " : " ", stdx::quoted(segment.text) }));
        for (auto const& section : segment.sections) {
            // The range is written half-open, "[start, end)", in bytes of the segment's text, not
            // in characters.
            std::string text = stdx::concat({ "[", std::to_string(section.byte_start), ", ", std::to_string(section.byte_end), ") ", FramedDump::dump_format(section.format) });
            if (section.leading_space != 0)
                text.append(" lead ").append(dump_number(section.leading_space));
            line(depth + 1, text);
        }
        // Objects beside the line and those inside it go under separate headings, two levels down,
        // so that they can't be mistaken for each other or for the format lines.
        if (!objects.empty()) {
            line(depth + 1, "objects");
            blocks(depth + 2, objects);
        }
        if (!inline_objects.empty()) {
            line(depth + 1, "in the line");
            blocks(depth + 2, inline_objects);
        }
    }

    void note(int depth, std::string_view kind, FramedNote const& note)
    {
        // A segment of 0 is left out and only later ones are named. Separators come through here
        // as well, with the id -1 that the framer gives them and the word "separator".
        line(depth, stdx::concat({ kind, " ", std::to_string(note.id), " anchor ", std::to_string(note.anchor), note.segment != 0 ? " segment " + std::to_string(note.segment) : std::string(), note.separator ? " separator" : "", note.blocks.empty() ? " (no blocks)" : "" }));
        blocks(depth + 1, note.blocks);
    }

    void comment(int depth, FramedComment const& comment)
    {
        std::string text = stdx::concat({ "comment ", std::to_string(comment.id), " anchor ", std::to_string(comment.anchor) });
        if (comment.segment != 0)
            text.append(" segment ").append(std::to_string(comment.segment));
        // The two ends are independent, and a missing one prints "-": a start of 5 without an end
        // gives " range 5..-".
        text.append(" range ").append(comment.range_start ? std::to_string(*comment.range_start) : "-").append("..").append(comment.range_end ? std::to_string(*comment.range_end) : "-");
        text.append(" x ").append(dump_number(comment.x0)).append("..").append(dump_number(comment.x1));
        line(depth, text);
        // The header is a full paragraph record, so it prints through paragraph() with all its own
        // lines, one level deeper than the comment's blocks.
        if (comment.header) {
            line(depth + 1, "header");
            paragraph(depth + 2, *comment.header);
        }
        blocks(depth + 1, comment.blocks);
    }

    void section(size_t index, FramedSection const& s)
    {
        auto const& g = s.geometry;
        line(0, stdx::concat({ "section ", std::to_string(index), " page ", dump_number(g.page_width), " x ", dump_number(g.page_height), " content ", rect(g.content),
                    " header ", dump_number(g.header_distance), " footer ", dump_number(g.footer_distance), s.new_page ? " new-page" : "", s.title_page ? " title-page" : "" }));
        // The names stand in the order of HeaderFooterKind, because the kind's number picks the
        // name here and the part id in header_ids and footer_ids.
        static constexpr std::string_view kind_names[] = { "default", "first", "even" };
        for (auto kind : header_footer_kinds) {
            auto slot = static_cast<size_t>(kind);
            // The test asks whether a list exists, not whether it has blocks: a header with an
            // empty list still prints its heading, and an absent one prints nothing.
            if (auto const& list = s.header(kind)) {
                line(1, stdx::concat({ "header ", kind_names[slot], " ", s.header_ids[slot] }));
                blocks(2, *list);
            }
        }
        for (auto kind : header_footer_kinds) {
            auto slot = static_cast<size_t>(kind);
            if (auto const& list = s.footer(kind)) {
                line(1, stdx::concat({ "footer ", kind_names[slot], " ", s.footer_ids[slot] }));
                blocks(2, *list);
            }
        }
        if (s.footnote_separator)
            note(1, "footnote-separator", *s.footnote_separator);
        if (s.endnote_separator)
            note(1, "endnote-separator", *s.endnote_separator);
        line(1, "body");
        blocks(2, s.body);
    }
};

}

// Font, size and colour come first and are always written; the other properties follow in a fixed
// order, each with its own leading space.
std::string FramedDump::dump_format(RunFormat const& format)
{
    std::string text = stdx::concat({ format.font_family.debug_text(), " ", dump_number(format.font_size), " ", colour(format.color) });
    // A background equal to a default-made colour counts as no background and is not written.
    if (format.background != stdx::Color {})
        text.append(" on ").append(colour(format.background));
    if (format.bold)
        text += " bold";
    if (format.italic)
        text += " italic";
    if (format.small_caps)
        text += " small-caps";
    if (format.page_field)
        text += " page-field";
    if (format.continues_character)
        text += " continues";
    if (format.no_position)
        text += " no-position";
    // Values other than 1 and 2 print nothing.
    if (format.vertical_align == 1)
        text += " super";
    else if (format.vertical_align == 2)
        text += " sub";
    if (format.underline.is_present())
        text += " underline";
    if (format.double_underline.is_present())
        text += " double-underline";
    if (format.strikethrough.is_present())
        text += " strike";
    if (format.double_strikethrough.is_present())
        text += " double-strike";
    if (format.line_height)
        text.append(" line-height ").append(dump_number(*format.line_height));
    text.append(glyph_kind_name(format.glyph_kind));
    return text;
}

std::string FramedDump::dump(std::vector<FramedSection> const& sections, bool even_and_odd_headers)
{
    FramedDumper dumper;
    dumper.line(0, even_and_odd_headers ? "even-and-odd-headers on" : "even-and-odd-headers off");
    for (size_t i = 0; i < sections.size(); ++i)
        dumper.section(i, sections[i]);
    // The string is a member of a local object, which a plain return would copy, so the move is
    // spelled out.
    return std::move(dumper.out);
}

std::string FramedDump::dump(FramedDocument const& framed)
{
    return dump(framed.sections, framed.even_and_odd_headers);
}

// Blocks start at depth 0 here, without the settings line or any section heading.
std::string FramedDump::dump_blocks(std::vector<FramedBlock> const& blocks)
{
    FramedDumper dumper;
    dumper.blocks(0, blocks);
    return std::move(dumper.out);
}

}
