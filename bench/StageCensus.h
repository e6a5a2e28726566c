#pragma once

#include "rendering/typesetting/Paginated.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <unordered_set>
#include <string>
#include <vector>

// What the records of the framed, shaped and paginated stages hold on the heap, by part: the
// blocks each allocation holds and its bytes as the allocator gives them (with its header), and
// how many of those bytes lie past the vectors' sizes. Shared values (borders, placements, texts)
// are left out: other records keep them too.
namespace quarvel::bench {

struct CensusPart {
    size_t allocations { 0 };
    size_t bytes { 0 };
    size_t slack { 0 };
    size_t records { 0 };
};

class StageCensus {
public:
    std::map<std::string, CensusPart> parts;
    // The row texts a text cache holds: those are told apart.
    std::unordered_set<void const*> cached_texts;

    template<typename List>
    void vector(std::string const& name, List const& values)
    {
        auto& part = parts[name];
        part.records += values.size();
        if (values.capacity() == 0)
            return;
        ++part.allocations;
        part.bytes += chunk(block_of(values));
        part.slack += (values.capacity() - values.size()) * sizeof(values[0]);
    }
    // A list whose first elements stand in place holds a block only past them.
    template<typename T, size_t N>
    void vector(std::string const& name, stdx::InlineList<T, N> const& values)
    {
        auto& part = parts[name];
        part.records += values.size();
        if (values.is_inline())
            return;
        ++part.allocations;
        part.bytes += chunk(values.data());
        part.slack += (values.capacity() - values.size()) * sizeof(T);
    }
    // A list of stops is one block of its own, its count and size before the stops.
    void tab_stops(std::string const& name, rendering::TabStops const& stops)
    {
        auto& part = parts[name];
        part.records += stops.size();
        ++part.allocations;
        part.bytes += chunk(stops.shared());
    }
    // A list of one holds it in place; more stand in a vector's block.
    template<typename T, typename Side>
    void vector(std::string const& name, stdx::SoloList<T, Side> const& values)
    {
        auto& part = parts[name];
        part.records += values.size();
        if (values.is_inline())
            return;
        ++part.allocations;
        part.bytes += chunk(values.data());
        part.slack += (values.capacity() - values.size()) * sizeof(T);
    }
    void string(std::string const& name, std::string const& value)
    {
        if (value.capacity() <= 15)
            return;
        auto& part = parts[name];
        ++part.allocations;
        ++part.records;
        part.bytes += chunk(value.data());
    }
    void segment_text(std::string const& name, stdx::SmallString const& value)
    {
        if (value.capacity() <= stdx::SmallString::in_place)
            return;
        auto& part = parts[name];
        ++part.allocations;
        ++part.records;
        part.bytes += chunk(value.data());
    }
    void small_string(std::string const& name, stdx::SmallString const& value)
    {
        if (value.size() <= stdx::SmallString::in_place)
            return;
        auto& part = parts[name];
        ++part.allocations;
        ++part.records;
        part.bytes += chunk(value.data());
    }
    size_t total() const
    {
        size_t sum = 0;
        for (auto const& [name, part] : parts)
            sum += part.bytes;
        return sum;
    }

    template<typename List>
    void nodes(std::string const& where, List const& list)
    {
        vector(where, list);
        for (auto const& node : list)
            this->node(node);
    }
    template<typename List>
    void notes(std::string const& where, List const& list)
    {
        vector(where, list);
        for (auto const& note : list)
            nodes("note nodes", note.nodes);
    }
    void node(rendering::LayoutNode const& node)
    {
        using rendering::LayoutNodeKind;
        parts[std::string("node ") + kind_name(node.kind())].records += 1;
        if (auto const* paragraph = node.as_paragraph()) {
            // Made with its shared count, in one block (pages may share it).
            if (sizeof(rendering::LayoutNode) < sizeof(rendering::ShapedParagraph)) {
                auto& part = parts["paragraph records"];
                ++part.allocations;
                part.bytes += chunk_of_size(sizeof(rendering::ShapedParagraph) + 2 * sizeof(int) + sizeof(void*));
            }
            nodes("paragraph items", paragraph->items);
            // Paragraphs of equal looks share one record: each counted once. The style id is
            // shared with the framed paragraph.
            if (auto const* look = paragraph->shared_look().get(); look && seen_looks.insert(look).second) {
                auto& part = parts["paragraph looks"];
                ++part.records;
                ++part.allocations;
                part.bytes += chunk_of_size(sizeof(rendering::ParagraphLook) + alignof(rendering::ParagraphLook));
            }
        } else if (auto const* line = node.as_line()) {
            if (auto const* attachments = line->held_attachments()) {
                record("line attachments", attachments);
                nodes("line comments", attachments->comments);
                notes("line footnotes", attachments->footnotes);
                notes("line endnotes", attachments->endnotes);
                nodes("line objects", attachments->objects);
            }
            if (line->row_text && seen_texts.insert(line->row_text.get()).second) {
                bool const cached = cached_texts.contains(line->row_text.get());
                auto& part = parts[cached ? "row texts cached" : "row texts not cached"];
                ++part.records;
                // A text standing in its source's block is counted with the source.
                if (!line->row_text->job.in_block())
                    part.bytes += sizeof(rendering::LaidOutText) + 2 * sizeof(size_t) + sizeof(size_t);
                std::string const which = cached ? "cached " : "not cached ";
                vector(which + "row texts' rows", line->row_text->rows);
                for (auto const& row : line->row_text->rows) {
                    vector(which + "row texts' glyphs", row.glyphs);
                    vector(which + "row texts' leaders", row.leaders);
                }
                row_text_parts(*line->row_text);
            }
        } else if (auto const* comment = node.as_comment()) {
            if (sizeof(rendering::LayoutNode) < sizeof(rendering::ShapedComment))
                record("comment records", comment);
            nodes("comment blocks", comment->blocks);
            if (comment->header) {
                auto& part = parts["comment headers"];
                ++part.allocations;
                ++part.records;
                part.bytes += chunk(comment->header.get());
                
                nodes("paragraph items", comment->header->items);
            }
        } else if (auto const* container = node.as_container()) {
            if (sizeof(rendering::LayoutNode) < sizeof(rendering::ShapedContainer))
                record("container records", container);
            nodes("container children", container->children);
        } else if (auto const* image = node.as_image()) {
            record("image records", image);
            string("image sources", image->source);
        }
    }

    template<typename List>
    void framed_blocks(std::string const& where, List const& list)
    {
        vector(where, list);
        for (auto const& block : list)
            framed_block(block);
    }
    void framed_block(rendering::FramedBlock const& block)
    {
        parts[std::string("framed ") + std::string(rendering::framed_block_kind_name(block.kind))].records += 1;
        if (auto const* paragraph = block.as_paragraph()) {
            // Paragraphs of equal formats share one record, formats of the same stops one list:
            // each counted once.
            if (auto const* format = paragraph->format_held.get(); format && seen_paragraph_formats.insert(format).second) {
                auto& part = parts["framed paragraph formats"];
                ++part.records;
                ++part.allocations;
                // The value stands in its block after the count of holders.
                part.bytes += chunk_of_size(sizeof(rendering::ParagraphFormat) + alignof(rendering::ParagraphFormat));
                if (auto const* stops = format->tab_stops.shared(); stops && seen_stops.insert(stops).second)
                    tab_stops("framed tab stops", format->tab_stops);
                if (format->style && seen_style_ids.insert(format->style.get()).second)
                    string("framed style ids", *format->style);
            }
            vector("framed segments", paragraph->segments);
            for (auto const& segment : paragraph->segments) {
                segment_text("segment texts", segment.text);
                // Segments of equal sections share one list: each counted once.
                if (segment.sections.empty() || seen_sections.insert(segment.sections.record()).second)
                    vector("segment sections", segment.sections);
                else
                    parts["segment sections"].records += segment.sections.size();
                // Sections of equal formats share one record: each counted once.
                for (auto const& section : segment.sections) {
                    if (seen_formats.insert(&*section.format).second) {
                        auto& part = parts["segment formats"];
                        ++part.records;
                        part.bytes += sizeof(rendering::RunFormat) + 2 * sizeof(size_t) + sizeof(size_t);
                    }
                }
            }
            // Notes, comments, borders, shading and objects: held apart by the few paragraphs
            // that have any.
            if (auto const* extras = paragraph->extras_held.get()) {
                auto& part = parts["framed paragraph extras"];
                ++part.records;
                ++part.allocations;
                part.bytes += chunk(extras);
                vector("framed segment objects' lists", extras->segment_objects);
                vector("framed segment breaks", extras->closed_segments);
                vector("framed segment breaks", extras->column_breaks);
                for (auto const& objects : extras->segment_objects) {
                    framed_blocks("segment objects", objects.objects);
                    framed_blocks("segment inline objects", objects.inline_objects);
                }
                for (auto const* notes : { &extras->footnotes, &extras->endnotes }) {
                    vector("framed notes", *notes);
                    for (auto const& note : *notes)
                        framed_blocks("framed note blocks", note.blocks);
                }
                vector("framed comments", extras->comments);
                for (auto const& comment : extras->comments)
                    framed_blocks("framed comment blocks", comment.blocks);
            }
        } else if (auto const* box = block.as_box()) {
            record("framed box records", box);
            framed_blocks("box children", box->children);
        } else if (auto const* children = block.child_blocks()) {
            framed_blocks("list children", *children);
        }
    }

    void framed(rendering::Framed const& stage)
    {
        vector("framed sections", stage.sections);
        for (auto const& section : stage.sections)
            framed_blocks("framed section bodies", section.body);
    }
    void shaped(rendering::Shaped const& stage)
    {
        vector("shaped sections", stage.sections);
        for (auto const& section : stage.sections) {
            nodes("shaped section bodies", section.body);
            notes("shaped section notes", section.endnotes);
        }
    }
    void paginated(rendering::Paginated const& stage)
    {
        vector("pages", stage.pages.shared_pages());
        vector("page starts", stage.starts);
        // Each page is held in one block with its shared count.
        auto& records = parts["page records"];
        records.records += stage.pages.size();
        records.allocations += stage.pages.size();
        records.bytes += stage.pages.size() * (sizeof(rendering::PaginatedPage) + 2 * sizeof(size_t) + sizeof(void*));
        for (auto const& page : stage.pages) {
            nodes("page bodies", page.body);
            notes("page footnotes", page.footnotes);
            notes("page endnotes", page.endnotes);
            if (page.header)
                nodes("page headers", *page.header);
            if (page.footer)
                nodes("page footers", *page.footer);
            vector("page column rules", page.column_rules);
            vector("page exclusions", page.exclusions);
            vector("page wraps", page.wraps);
        }
    }

private:
    // What a row text shares with the other rows of its paragraph: where it was laid out from
    // (its source and job) and its glyphs' tables; each counted once.
    void row_text_parts(rendering::LaidOutText const& text)
    {
        auto shared_block = [&](char const* name, size_t size) {
            auto& part = parts[name];
            ++part.records;
            ++part.allocations;
            // A block made together with its shared count (its counts and table pointer).
            part.bytes += chunk_of_size(size + 2 * sizeof(int) + sizeof(void*));
        };
        auto const* source = text.source();
        if (source && seen_sources.insert(source).second) {
            // With its job, and the room for a row's text when made with one.
            shared_block("row sources", rendering::RowSourceBlock::of(*source) ? sizeof(rendering::RowSourceBlock) : sizeof(rendering::RowSource));
            // Settings are shared by the paragraphs of a style, lists of stops by the framed
            // paragraphs too: each counted once.
            if (auto const* settings = source->settings.get(); settings && seen_tables.insert(settings).second) {
                shared_block("row settings", sizeof(rendering::RowSettings));
                if (auto const* stops = settings->tab_stops.shared(); stops && seen_tables.insert(stops).second)
                    tab_stops("row sources' tab stops", settings->tab_stops);
            }
        }
        for (auto const* job : { text.job.get(), source ? &source->job : nullptr }) {
            if (!job || !seen_jobs.insert(job).second)
                continue;
            if (!source || job != &source->job)
                shared_block("row jobs", sizeof(rendering::TextLayoutJob));
            small_string("row jobs' texts", job->text);
            // Shared with the framed segment and with the jobs of equal sections: each list
            // counted once (the framed stage's count holds it too).
            if (job->sections.empty() || seen_sections.insert(job->sections.record()).second)
                vector("row jobs' sections", job->sections);
            else
                parts["row jobs' sections"].records += job->sections.size();
            vector("row jobs' row widths", job->row_widths);
        }
        if (text.tables && seen_tables.insert(text.tables.get()).second) {
            shared_block("row tables", sizeof(rendering::GlyphTables));
            vector("row tables' sections", text.tables->sections);
            vector("row tables' images", text.tables->images);
        }
        if (text.large_glyphs() && seen_tables.insert(text.large_glyphs()).second) {
            shared_block("row large glyphs", sizeof(std::vector<rendering::LargeGlyph>));
            vector("row large glyphs' list", *text.large_glyphs());
        }
    }
    // The chunk the allocator gives for `size` bytes asked, with its header.
    static size_t chunk_of_size(size_t size)
    {
        size_t const asked = size + sizeof(size_t);
        return std::max<size_t>(32, (asked + 15) / 16 * 16);
    }

    std::unordered_set<void const*> seen_sources;
    std::unordered_set<void const*> seen_jobs;
    std::unordered_set<void const*> seen_tables;
    std::unordered_set<void const*> seen_texts;
    std::unordered_set<void const*> seen_stops;
    std::unordered_set<void const*> seen_paragraph_formats;
    std::unordered_set<void const*> seen_looks;
    std::unordered_set<void const*> seen_style_ids;
    std::unordered_set<void const*> seen_formats;
    std::unordered_set<void const*> seen_sections;

    template<typename T>
    static void const* block_of(std::vector<T> const& values) { return values.data(); }
    // A compact list's size and capacity stand in front of its elements.
    template<typename T>
    static void const* block_of(stdx::CompactList<T> const& values) { return reinterpret_cast<char const*>(values.data()) - 8; }
    static void const* block_of(rendering::TextSections const& values) { return values.record(); }
    template<typename T>
    void record(std::string const& name, T const* boxed)
    {
        auto& part = parts[name];
        ++part.allocations;
        part.bytes += chunk(boxed);
    }

    static size_t chunk(void const* pointer)
    {
        // The allocator's header comes with every chunk.
        return malloc_usable_size(const_cast<void*>(pointer)) + sizeof(size_t);
    }
    static char const* kind_name(rendering::LayoutNodeKind kind)
    {
        switch (kind) {
        case rendering::LayoutNodeKind::Paragraph:
            return "paragraph";
        case rendering::LayoutNodeKind::Line:
            return "line";
        case rendering::LayoutNodeKind::Comment:
            return "comment";
        case rendering::LayoutNodeKind::Container:
            return "container";
        case rendering::LayoutNodeKind::Image:
            return "image";
        case rendering::LayoutNodeKind::Empty:
            return "empty";
        case rendering::LayoutNodeKind::Placed:
            return "placed";
        case rendering::LayoutNodeKind::Dormant:
            return "dormant";
        }
        return "?";
    }
};

}
