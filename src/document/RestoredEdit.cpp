#include "document/RestoredEdit.h"

#include "docx/core/Descendants.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Sections.h"
#include "rendering/StylePass.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quarvel::document {

namespace {

// Everything of a model that is not a block of its body, as it would be written, with the
// parts it holds.
std::string outside_body(docx::Docx const& model)
{
    docx::TextSink sink;
    for (size_t kind = 0; kind < docx::part_kind_count; ++kind)
        sink.append(model.has_part(static_cast<docx::PartKind>(kind)) ? '1' : '0');
    auto write = [&](auto const& record) {
        (void)record.write(sink);
        sink.append('\n');
    };
    write(model.content_types);
    write(model.styles);
    write(model.settings);
    write(model.numbering);
    write(model.font_table);
    write(model.theme);
    for (docx::PartRoot const* part : std::initializer_list<docx::PartRoot const*> { &model.footnotes, &model.endnotes, &model.comments })
        write(part->relationships);
    write(model.footnotes);
    write(model.endnotes);
    write(model.comments);
    auto const& document = model.document;
    document.attributes.write(sink);
    if (document.background)
        write(*document.background);
    (void)docx::write_children(sink, document.other_children);
    write(document.relationships);
    for (auto const& [id, part] : document.relationships.parts) {
        sink.append(id);
        sink.append('\n');
        if (!part)
            continue;
        write(*part);
        if (auto const* root = docx::as_part_root(*part))
            write(root->relationships);
    }
    document.body.attributes.write(sink);
    write(document.body.sect_pr);
    return sink.take_buffer();
}

bool same_added_entries(docx::Docx const& a, docx::Docx const& b)
{
    return std::equal(a.added_entries.begin(), a.added_entries.end(), b.added_entries.begin(), b.added_entries.end(), [](auto const& x, auto const& y) {
        auto const& [x_path, x_entry] = x;
        auto const& [y_path, y_entry] = y;
        bool const same_bytes = x_entry.bytes == y_entry.bytes || (x_entry.bytes && y_entry.bytes && *x_entry.bytes == *y_entry.bytes);
        return x_path == y_path && x_entry.content_type == y_entry.content_type && same_bytes;
    });
}

// Compares blocks as they would be written, in two buffers kept for the next pair.
class BlockComparison {
public:
    bool same(docx::Element const& a, docx::Element const& b)
    {
        if (a.kind() != b.kind())
            return false;
        m_a.clear_buffer();
        m_b.clear_buffer();
        (void)a.write(m_a);
        (void)b.write(m_b);
        return !m_a.failed() && !m_b.failed() && m_a.buffer() == m_b.buffer();
    }

private:
    docx::TextSink m_a;
    docx::TextSink m_b;
};

// How many of `count` pairs of blocks are the same before the first that differs, pair `k`
// being `pair(k)`. Long lists are compared a stretch a thread: a stretch past a difference
// found stops.
template<typename Pair>
size_t same_run(size_t count, Pair const& pair)
{
    constexpr size_t stretch = 2048;
    size_t const threads = std::min<size_t>({ std::max(1u, std::thread::hardware_concurrency()), 8, (count + stretch - 1) / stretch });
    std::atomic<size_t> first_difference { count };
    std::atomic<size_t> next_stretch { 0 };
    auto work = [&] {
        BlockComparison blocks;
        for (;;) {
            size_t const begin = next_stretch.fetch_add(stretch);
            if (begin >= first_difference.load())
                return;
            size_t const end = std::min(begin + stretch, count);
            for (size_t k = begin; k < end && k < first_difference.load(std::memory_order_relaxed); ++k) {
                auto const [a, b] = pair(k);
                if (!blocks.same(*a, *b)) {
                    size_t seen = first_difference.load();
                    while (k < seen && !first_difference.compare_exchange_weak(seen, k)) { }
                    break;
                }
            }
        }
    };
    if (threads <= 1) {
        work();
        return first_difference.load();
    }
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (size_t n = 1; n < threads; ++n)
        workers.emplace_back(work);
    work();
    workers.clear();
    return first_difference.load();
}

// What a block holds that moves pages besides its own lines: page and column breaks, note
// references and comment marks.
bool moves_pages(docx::Element const& block)
{
    docx::Descendants walk(std::span<docx::Element const>(&block, 1));
    while (auto step = walk.next()) {
        if (step->type != docx::WalkStep::Type::Visit)
            continue;
        docx::Element const& element = *step->element;
        switch (element.kind()) {
        case docx::Kind::Br: {
            auto const kind = element.as<docx::Br>()->kind();
            if (kind == docx::ST_BrType::Page || kind == docx::ST_BrType::Column)
                return true;
            break;
        }
        case docx::Kind::FootnoteReference:
        case docx::Kind::EndnoteReference:
        case docx::Kind::CommentReference:
        case docx::Kind::CommentRangeStart:
        case docx::Kind::CommentRangeEnd:
            return true;
        default:
            break;
        }
    }
    return false;
}

rendering::BlockLocation body_block(uint64_t index)
{
    return rendering::BlockLocation { rendering::StoryKind::Body, {}, 0, index };
}

}

std::optional<rendering::EditSummary> edit_between(docx::Docx const& current, docx::Docx& restored)
{
    if (!same_added_entries(current, restored) || outside_body(current) != outside_body(restored))
        return std::nullopt;
    auto const& before = current.document.body.children;
    auto& after = restored.document.body.children;
    size_t const shorter = std::min(before.size(), after.size());
    size_t const head = same_run(shorter, [&](size_t k) { return std::pair { &before[k], &after[k] }; });
    size_t const tail = same_run(shorter - head, [&](size_t k) { return std::pair { &before[before.size() - 1 - k], &after[after.size() - 1 - k] }; });
    size_t const old_end = before.size() - tail;
    size_t const new_end = after.size() - tail;

    rendering::EditSummary summary;
    for (size_t index = head; index < old_end; ++index) {
        if (docx::ends_section(before[index]))
            return std::nullopt;
        summary.pagination_changed = summary.pagination_changed || moves_pages(before[index]);
    }
    for (size_t index = head; index < new_end; ++index) {
        if (docx::ends_section(after[index]))
            return std::nullopt;
        summary.pagination_changed = summary.pagination_changed || moves_pages(after[index]);
    }

    for (size_t index = 0; index < head; ++index)
        rendering::keep_block_ids(before[index], after[index]);
    for (size_t from_end = 1; from_end <= tail; ++from_end)
        rendering::keep_block_ids(before[before.size() - from_end], after[after.size() - from_end]);
    rendering::keep_story_block_ids(current, restored);

    // A block in the place of one of the same kind changed; the others went or came. Blocks
    // that changed stand before those removed or inserted, at the same index on both sides.
    size_t const paired = std::min(old_end - head, new_end - head);
    for (size_t index = head; index < head + paired; ++index) {
        if (before[index].kind() == after[index].kind()) {
            summary.changed.push_back(body_block(index));
        } else {
            summary.removed.push_back(body_block(index));
            summary.inserted.push_back(body_block(index));
        }
    }
    summary.removed.reserve(summary.removed.size() + (old_end - head - paired));
    for (size_t index = head + paired; index < old_end; ++index)
        summary.removed.push_back(body_block(index));
    summary.inserted.reserve(summary.inserted.size() + (new_end - head - paired));
    for (size_t index = head + paired; index < new_end; ++index)
        summary.inserted.push_back(body_block(index));
    return summary;
}

}
