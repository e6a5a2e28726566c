#include "rendering/framing/FramedBlock.h"

#include <algorithm>

namespace quarvel::rendering {

void FramedSegment::append_run(std::string_view piece, RunFormat const& format)
{
    // Offsets are 32 bits: a text that would pass them takes no more.
    if (piece.size() > std::numeric_limits<uint32_t>::max() - text.size())
        return;
    auto const start = static_cast<uint32_t>(text.size());
    // A long piece makes room for what follows it (the paragraph mark, a short run) at once,
    // so the text is not copied again as it grows.
    if (size_t const needed = text.size() + piece.size(); piece.size() >= long_text && needed > text.capacity())
        text.reserve(std::max(needed + long_text_room, text.capacity() + text.capacity() / 2));
    text.append(piece);
    sections.emplace_back(TextSection { SharedRunFormat::shared(format), start, static_cast<uint32_t>(text.size()), 0 });
}

FramedSegment& FramedParagraph::open_segment()
{
    if (segments.empty() || segments.back().closed)
        segments.emplace_back();
    return segments.back();
}

void FramedParagraph::append_run_style(RunStyle const& style, DarkMode mode)
{
    FramedSegment& segment = open_segment();
    if (style.font_size != 0 || style.glyph_kind == static_cast<uint8_t>(GlyphKind::EmptyMarker))
        segment.append_run(style.text, style.to_format(mode));
}

std::shared_ptr<ParagraphBorders const> const& FramedParagraph::borders() const
{
    static std::shared_ptr<ParagraphBorders const> const none;
    auto const* held = extras_held.get();
    return held ? held->borders : none;
}

SegmentObjects& FramedParagraph::objects_of(size_t segment)
{
    auto& list = extras().segment_objects;
    if (segment >= list.size())
        list.resize(segment + 1);
    return list[segment];
}

void FramedParagraph::add_object(FramedBlock object)
{
    open_segment();
    objects_of(segments.size() - 1).objects.push_back(std::move(object));
}

void FramedParagraph::add_inline_object(FramedBlock object)
{
    open_segment();
    objects_of(segments.size() - 1).inline_objects.push_back(std::move(object));
}

FramedComment& FramedParagraph::comment_entry(int64_t id)
{
    auto& comments = extras().comments;
    for (auto& comment : comments) {
        if (comment.id == id)
            return comment;
    }
    FramedComment& comment = comments.emplace_back();
    comment.id = id;
    comment.x0 = x0;
    comment.x1 = x1;
    return comment;
}

FramedBox& FramedBox::push_child(FramedBlock block)
{
    children.push_back(std::move(block));
    return *this;
}

FramedBlock FramedBlock::paragraph(FramedParagraph paragraph)
{
    return FramedBlock { .kind = FramedBlockKind::Paragraph, .payload = std::move(paragraph) };
}

FramedBlock FramedBlock::box(FramedBlockKind kind, FramedBox box)
{
    return FramedBlock { .kind = kind, .payload = std::move(box) };
}

FramedBlock FramedBlock::image(FramedImage image)
{
    return FramedBlock { .kind = FramedBlockKind::Image, .payload = std::move(image) };
}

FramedBlock FramedBlock::list(std::vector<FramedBlock> blocks)
{
    return FramedBlock { .kind = FramedBlockKind::List, .payload = std::move(blocks) };
}

std::vector<FramedBlock> const* FramedBlock::child_blocks() const
{
    if (auto const* box = std::get_if<FramedBox>(&payload))
        return &box->children;
    return std::get_if<std::vector<FramedBlock>>(&payload);
}

std::vector<FramedBlock>* FramedBlock::child_blocks()
{
    if (auto* box = std::get_if<FramedBox>(&payload))
        return &box->children;
    return std::get_if<std::vector<FramedBlock>>(&payload);
}

namespace {

enum class Edge : uint8_t {
    Left,
    Right,
};

void shift(FramedBlock& block, Edge edge, float amount)
{
    switch (block.kind) {
    case FramedBlockKind::Table:
    case FramedBlockKind::Row:
    case FramedBlockKind::Cell:
    case FramedBlockKind::Group: {
        auto& box = std::get<FramedBox>(block.payload);
        (edge == Edge::Left ? box.x0 : box.x1) += amount;
        for (auto& child : box.children)
            shift(child, edge, amount);
        return;
    }
    case FramedBlockKind::Paragraph: {
        auto& paragraph = std::get<FramedParagraph>(block.payload);
        (edge == Edge::Left ? paragraph.x0 : paragraph.x1) += amount;
        return;
    }
    case FramedBlockKind::Image: {
        auto& image = std::get<FramedImage>(block.payload);
        (edge == Edge::Left ? image.rect.x0 : image.rect.x1) += amount;
        return;
    }
    case FramedBlockKind::Run:
    case FramedBlockKind::List:
    case FramedBlockKind::Empty:
        return;
    }
}

}

void FramedBlock::shift_left(float amount)
{
    shift(*this, Edge::Left, amount);
}

void FramedBlock::shift_right(float amount)
{
    shift(*this, Edge::Right, amount);
}

void FramedBlock::for_each_paragraph(std::function<void(FramedParagraph const&)> const& visit) const
{
    if (auto const* paragraph = as_paragraph()) {
        visit(*paragraph);
        if (auto const* extras = paragraph->extras_held.get()) {
            for (auto const& objects : extras->segment_objects) {
                for (auto const& object : objects.objects)
                    object.for_each_paragraph(visit);
                for (auto const& object : objects.inline_objects)
                    object.for_each_paragraph(visit);
            }
        }
        return;
    }
    if (auto const* blocks = child_blocks()) {
        for (auto const& child : *blocks)
            child.for_each_paragraph(visit);
    }
}

void FramedBlock::for_each_footnote(std::function<void(FramedNote const&)> const& visit) const
{
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        for (auto const& note : paragraph.footnotes())
            visit(note);
    });
}

void FramedBlock::for_each_endnote(std::function<void(FramedNote const&)> const& visit) const
{
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        for (auto const& note : paragraph.endnotes())
            visit(note);
    });
}

FramedBlock::NoteCounts FramedBlock::note_counts() const
{
    if (notes_counted)
        return NoteCounts { counted_footnotes, counted_endnotes };
    NoteCounts counts;
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        counts.footnotes += paragraph.footnotes().size();
        counts.endnotes += paragraph.endnotes().size();
    });
    if (counts.footnotes < (uint64_t(1) << 23) && counts.endnotes <= std::numeric_limits<uint32_t>::max()) {
        counted_footnotes = static_cast<uint32_t>(counts.footnotes);
        counted_endnotes = static_cast<uint32_t>(counts.endnotes);
        notes_counted = true;
    }
    return counts;
}

void FramedBlock::for_each_comment(std::function<void(FramedComment const&)> const& visit) const
{
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        for (auto const& comment : paragraph.comments())
            visit(comment);
    });
}

std::string_view framed_block_kind_name(FramedBlockKind kind)
{
    switch (kind) {
    case FramedBlockKind::Run:
        return "Run";
    case FramedBlockKind::Paragraph:
        return "Paragraph";
    case FramedBlockKind::Table:
        return "Table";
    case FramedBlockKind::Row:
        return "Row";
    case FramedBlockKind::Cell:
        return "Cell";
    case FramedBlockKind::Group:
        return "Group";
    case FramedBlockKind::Image:
        return "Image";
    case FramedBlockKind::List:
        return "List";
    case FramedBlockKind::Empty:
        return "Empty";
    }
    return "Empty";
}

}
