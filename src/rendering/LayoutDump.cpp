/*
 * Writes a layout as indented text, one line for each item, with what it holds one level deeper.
 * There are two walks over different types: node and its helpers follow the shaped tree of
 * sections, while block follows the finished blocks of pages. Both append to the same `out` and
 * draw ids from the same numbering, so the order of the walk decides the numbers. Every public
 * dump makes a dumper of its own and moves its text out at the end.
 */
#include "rendering/LayoutDump.h"

#include "rendering/DumpText.h"
#include "rendering/fonts/FontFamily.h"
#include "rendering/shaping/TextCache.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"
#include "stdx/Utf8.h"

#include <span>
#include <unordered_map>

namespace quarvel::rendering {

namespace {

// Glyphs of this kind stand for no character and are left out of the text in both walks.
constexpr uint32_t marker_kind = static_cast<uint32_t>(GlyphKind::EmptyMarker);

std::string rect(Rect const& r)
{
    return stdx::concat({ "(", dump_number(r.min_x), ", ", dump_number(r.min_y), ")-(", dump_number(r.max_x), ", ", dump_number(r.max_y), ")" });
}

class LayoutDumper {
public:
    explicit LayoutDumper(DumpIds ids)
        : m_ids(ids)
    {
    }

    std::string out;

    // Two spaces for each level: depth 3 starts after six spaces.
    void line(int depth, std::string_view text)
    {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out.append(text);
        out.push_back('\n');
    }

    // With InOrderMet an id gets the next number when it first comes up and keeps it: ids 70, 12,
    // 70 print as #1, #2, #1. The size is taken before the insertion, hence the + 1. Because a
    // call can use up a number, an extra one shifts the numbers of all ids first met after it.
    std::string id(docx::BlockId block_id)
    {
        uint64_t number = block_id;
        if (m_ids == DumpIds::InOrderMet)
            number = m_numbers.try_emplace(block_id, m_numbers.size() + 1).first->second;
        return stdx::concat({ "#", std::to_string(number) });
    }

    void nodes(int depth, std::span<LayoutNode const> list)
    {
        for (auto const& node : list)
            this->node(depth, node);
    }

    // The switch has no default, so a kind without a case here would leave no trace in the dump.
    void node(int depth, LayoutNode const& node)
    {
        switch (node.kind()) {
        case LayoutNodeKind::Paragraph:
            return paragraph(depth, *node.as_paragraph());
        case LayoutNodeKind::Line:
            return text_line(depth, *node.as_line());
        case LayoutNodeKind::Comment:
            return comment(depth, node);
        case LayoutNodeKind::Container:
            return container(depth, node);
        case LayoutNodeKind::Image: {
            auto const& image = *node.as_image();
            // "bytes 0" stands both for an image without a buffer and for an empty buffer.
            line(depth, stdx::concat({ "Image ", stdx::quoted(image.source), " ", rect(image.rect), " bytes ", std::to_string(image.bytes ? image.bytes->size() : 0) }));
            return;
        }
        case LayoutNodeKind::Empty:
            line(depth, "Empty");
            return;
        case LayoutNodeKind::Placed:
            // As the page would hold it.
            return paragraph(depth, node.as_placed()->materialize());
        case LayoutNodeKind::Dormant: {
            auto const& dormant = *node.as_dormant();
            // Nothing is written below a dormant node; its height and space are all the dump shows
            // of its extent.
            line(depth, stdx::concat({ "Dormant ", id(dormant.block_id), " height ", dump_number(dormant.height()), " space ", dump_number(dormant.space_before) }));
            return;
        }
        }
    }

    void paragraph(int depth, ShapedParagraph const& p)
    {
        std::string text = stdx::concat({ "Paragraph ", id(p.block_id), " section ", std::to_string(p.section_index()), " ", rect(p.bounds()) });
        if (p.style_id())
            text.append(" style ").append(stdx::quoted(*p.style_id()));
        // One value other than zero is enough to write both, so the two numbers keep their places:
        // before, then after.
        if (p.space_before != 0 || p.space_after() != 0)
            text.append(stdx::concat({ " space ", dump_number(p.space_before), " ", dump_number(p.space_after()) }));
        append_paragraph_flags(text, p);
        if (p.is_split)
            text += " split";
        line(depth, text);
        nodes(depth + 1, p.items);
    }

    void text_line(int depth, ShapedLine const& l)
    {
        std::string text = stdx::concat({ "Line x ", dump_number(l.x), " y ", dump_number(l.y) });
        // A line without rows gets neither rectangle nor text. One whose glyphs are all markers
        // does have rows and gets both, with an empty text.
        if (!l.row_text || l.row_text->rows.empty())
            text += " (no text)";
        else
            text.append(" ").append(rect(LayoutNode(l.clone()).bounds())).append(" ").append(stdx::quoted(line_text(l)));
        if (l.closes_segment)
            text += " closes-segment";
        line(depth, text);
        // What hangs on a line follows in a fixed order: footnotes, endnotes, comments. This order
        // also settles which ids are met first.
        for (auto const& note : l.footnotes())
            this->note(depth + 1, "footnote", note);
        for (auto const& note : l.endnotes())
            this->note(depth + 1, "endnote", note);
        nodes(depth + 1, l.comments());
    }

    void note(int depth, std::string_view kind, ShapedNote const& n)
    {
        // A note without nodes says so on its own line, as nothing would follow to show it.
        line(depth, stdx::concat({ kind, " ", std::to_string(n.note_id), " offset ", std::to_string(n.offset), n.separator ? " separator" : "", n.nodes.empty() ? " (no nodes)" : "" }));
        nodes(depth + 1, n.nodes);
    }

    void comment(int depth, LayoutNode const& node)
    {
        auto const& c = *node.as_comment();
        std::string text = stdx::concat({ "Comment ", std::to_string(c.comment_id), " ", rect(node.bounds()), " height ", dump_number(node.height()) });
        if (c.anchor_distance)
            text.append(" distance ").append(std::to_string(*c.anchor_distance));
        // Either end may be missing and is then a hyphen: an end of 7 without a start gives "range
        // -..7".
        if (c.range_start || c.range_end)
            text.append(" range ").append(c.range_start ? std::to_string(*c.range_start) : "-").append("..").append(c.range_end ? std::to_string(*c.range_end) : "-");
        line(depth, text);
        // The header paragraph sits two levels down, under its own label, which sets it apart from
        // the comment's blocks one level down.
        if (c.header) {
            line(depth + 1, "header");
            paragraph(depth + 2, *c.header);
        }
        nodes(depth + 1, c.blocks);
    }

    void container(int depth, LayoutNode const& node)
    {
        auto const& c = *node.as_container();
        std::string text = stdx::concat({ "Container ", id(c.block_id), " x ", dump_number(c.x0), "..", dump_number(c.x1), " ", rect(c.bounds()) });
        append_box_properties(text, c);
        // From here on a property is named only when it departs from the usual: in the flow,
        // alignment 0, placed against the paragraph, not split.
        if (c.in_flow == 0)
            text += " floating";
        if (c.v_align != 0)
            text.append(" valign ").append(std::to_string(c.v_align));
        if (c.v_reference != vertical_reference_paragraph)
            text.append(" vref ").append(std::to_string(c.v_reference));
        if (c.is_split)
            text += " split";
        line(depth, text);
        nodes(depth + 1, c.children);
    }

    void section(ShapedSection const& s)
    {
        line(0, stdx::concat({ "section ", std::to_string(s.section_index), " page ", rect(s.page_rect), " content ", rect(s.content_rect), " header ", dump_number(s.header_distance), " footer ",
                    dump_number(s.footer_distance), s.starts_new_page ? " new-page" : "", s.title_page ? " title-page" : "" }));
        // Separators and endnotes come before the body, so with InOrderMet their paragraphs take
        // the lower numbers. Footnotes are not listed here; they appear under the lines that hold
        // them.
        if (s.footnote_separator)
            note(1, "footnote-separator", *s.footnote_separator);
        if (s.endnote_separator)
            note(1, "endnote-separator", *s.endnote_separator);
        for (auto const& n : s.endnotes)
            note(1, "endnote", n);
        line(1, "body");
        nodes(2, s.body);
    }

    void blocks(int depth, std::vector<LayoutBlock> const& list)
    {
        for (auto const& block : list)
            this->block(depth, block);
    }

    // The counterpart of node for page blocks. These carry their own glyphs and rectangles, so
    // nothing is looked up in the text cache or computed from children.
    void block(int depth, LayoutBlock const& b)
    {
        switch (b.kind) {
        case LayoutBlockKind::Paragraph:
            line(depth, stdx::concat({ "Paragraph ", id(b.block_id), " section ", std::to_string(b.section_index), " ", rect(b.rect), b.is_split ? " split" : "" }));
            return blocks(depth + 1, b.children);
        case LayoutBlockKind::Line: {
            std::string text;
            for (auto const& glyph : b.glyphs) {
                if (glyph.kind != marker_kind)
                    stdx::append_utf8(text, glyph.code_point);
            }
            line(depth, stdx::concat({ "Line ", rect(b.rect), " ", stdx::quoted(text) }));
            return;
        }
        case LayoutBlockKind::Image:
            line(depth, stdx::concat({ "Image ", stdx::quoted(b.source), " ", rect(b.rect) }));
            return;
        case LayoutBlockKind::Comment:
            line(depth, stdx::concat({ "Comment ", rect(b.rect) }));
            return blocks(depth + 1, b.children);
        case LayoutBlockKind::Container:
            line(depth, stdx::concat({ "Container ", id(b.block_id), " ", rect(b.rect), b.is_split ? " split" : "" }));
            return blocks(depth + 1, b.children);
        case LayoutBlockKind::Empty:
            line(depth, "Empty");
            return;
        }
    }

    void notes(std::string_view kind, std::vector<NoteLayout> const& list)
    {
        for (auto const& n : list) {
            // An entry without a note id is written as the separator.
            line(1, stdx::concat({ kind, " ", n.note_id ? std::to_string(*n.note_id) : std::string("separator"), " ", rect(n.rect) }));
            blocks(2, n.blocks);
        }
    }

    void page(size_t index, PageLayout const& p)
    {
        line(0, stdx::concat({ "page ", std::to_string(index), " section ", std::to_string(p.section_index), " ", rect(p.page_rect) }));
        // Left out only when there are no blocks and the rectangle is inverted, as Rect::empty()
        // is. A rectangle of four zeros does not count as empty, since 0 <= 0 holds, and still
        // gets its line.
        if (!p.header.empty() || !p.header_rect.is_empty()) {
            line(1, stdx::concat({ "header ", rect(p.header_rect) }));
            blocks(2, p.header);
        }
        line(1, "body");
        blocks(2, p.body);
        notes("footnote", p.footnotes);
        notes("endnote", p.endnotes);
        if (!p.footer.empty() || !p.footer_rect.is_empty()) {
            line(1, stdx::concat({ "footer ", rect(p.footer_rect) }));
            blocks(2, p.footer);
        }
    }

private:
    DumpIds m_ids;
    std::unordered_map<docx::BlockId, size_t> m_numbers;
};

}

std::string line_text(ShapedLine const& line)
{
    std::string text;
    // The glyphs are fetched through the cache rather than from the line directly, and the result
    // can be null or without rows; both give an empty text.
    auto const row_text = TextCache::row_glyphs(line.row_text);
    if (!row_text || row_text->rows.empty())
        return text;
    // Only the first row is read; further rows would not show in the text.
    for (auto const& glyph : row_text->rows.front().glyphs) {
        if (glyph.kind != marker_kind)
            stdx::append_utf8(text, glyph.chr);
    }
    return text;
}

std::string LayoutDump::dump(std::vector<ShapedSection> const& sections, DumpIds ids)
{
    // A new dumper for each call starts the numbering at #1 again, while the sections of one call
    // share it.
    LayoutDumper dumper(ids);
    for (auto const& section : sections)
        dumper.section(section);
    return std::move(dumper.out);
}

std::string LayoutDump::dump_nodes(std::vector<LayoutNode> const& nodes, DumpIds ids)
{
    LayoutDumper dumper(ids);
    dumper.nodes(0, nodes);
    return std::move(dumper.out);
}

std::string LayoutDump::dump(std::vector<PageLayout> const& pages, DumpIds ids)
{
    LayoutDumper dumper(ids);
    // Pages are numbered from 0, by their place in the list.
    for (size_t i = 0; i < pages.size(); ++i)
        dumper.page(i, pages[i]);
    return std::move(dumper.out);
}

}
