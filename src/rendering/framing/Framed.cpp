/*
 * Finds the block lists of headers, footers and notes inside a framed stage, and visits its
 * top-level blocks. For a page, the kind of header or footer is chosen first and its list is
 * looked up second. The story lookup uses that same path when the story names a page, matches a
 * part id when it does not, and searches the section bodies for notes and comments. The pointers
 * handed out lead to the stage's own blocks, not to copies, so they must not be kept across a
 * change that moves or replaces those blocks.
 */
#include "rendering/framing/Framed.h"

#include "docx/parts/Sections.h"

namespace quarvel::rendering {

namespace {

FramedPartBlocks const& list_of(FramedSection const& section, docx::HeaderFooterSide side, HeaderFooterKind kind)
{
    return side == docx::HeaderFooterSide::Header ? section.header(kind) : section.footer(kind);
}

}

HeaderFooterKind header_footer_kind_for_page(FramedSection const& section, docx::HeaderFooterSide side, uint64_t page, SectionPage place, bool even_and_odd_headers)
{
    // The first-page kind wins over the even one and is returned even if the section has no such
    // list: the page then shows nothing, not the default. The even kind does fall back to the
    // default when its list is missing.
    if (section.title_page && (place == SectionPage::First || page == 1))
        return HeaderFooterKind::First;
    if (even_and_odd_headers && page % 2 == 0 && list_of(section, side, HeaderFooterKind::Even))
        return HeaderFooterKind::Even;
    return HeaderFooterKind::Default;
}

std::vector<FramedBlock> const* header_footer_for_page(FramedSection const& section, docx::HeaderFooterSide side, uint64_t page, SectionPage place, bool even_and_odd_headers)
{
    auto const& list = list_of(section, side, header_footer_kind_for_page(section, side, page, place, even_and_odd_headers));
    // Null means there is no list of this kind, which differs from a pointer to an empty list.
    return list ? &*list : nullptr;
}

void for_each_framed_block(Framed const& framed, std::function<void(FramedBlock const&)> const& visit)
{
    for (auto const& section : framed.sections) {
        for (auto kind : header_footer_kinds) {
            if (auto const& blocks = section.header(kind)) {
                for (auto const& block : *blocks)
                    visit(block);
            }
        }
        for (auto kind : header_footer_kinds) {
            if (auto const& blocks = section.footer(kind)) {
                for (auto const& block : *blocks)
                    visit(block);
            }
        }
    }
    // The bodies need a second pass: with two sections the order is headers and footers of the
    // first, those of the second, then both bodies.
    for (auto const& section : framed.sections) {
        for (auto const& block : section.body)
            visit(block);
    }
}

std::vector<FramedBlock> const* Framed::story_blocks(Story const& story, uint64_t section_i) const
{
    switch (story.kind) {
    case StoryKind::Body:
        return nullptr;
    case StoryKind::Header:
    case StoryKind::Footer: {
        // Only headers and footers use the section index; notes and comments are looked for in all
        // sections.
        if (section_i >= sections.size())
            return nullptr;
        auto const& section = sections[section_i];
        bool const header = story.kind == StoryKind::Header;
        auto list_of = [&](HeaderFooterKind kind) -> std::vector<FramedBlock> const* {
            auto const& list = header ? section.header(kind) : section.footer(kind);
            return list ? &*list : nullptr;
        };
        // A page above 0 decides alone: the part id is not tried, even when the page has no list.
        if (story.page > 0)
            return header_footer_for_page(section, header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer, story.page, story.section_page, even_and_odd_headers);
        auto const& ids = header ? section.header_ids : section.footer_ids;
        for (auto kind : header_footer_kinds) {
            // An empty part id must match nothing, or it would pick a kind whose own id is empty.
            // A match without a list lets the loop go on to the next kind.
            if (!story.part_id.empty() && ids[static_cast<size_t>(kind)] == story.part_id) {
                if (auto const* list = list_of(kind))
                    return list;
            }
        }
        return nullptr;
    }
    case StoryKind::Footnote:
    case StoryKind::Endnote:
    case StoryKind::Comment:
        break;
    }
    std::vector<FramedBlock> const* found = nullptr;
    for (auto const& section : sections) {
        for (auto const& block : section.body) {
            // The callbacks cannot stop a block's walk, so they test for an earlier find
            // themselves, and the search ends at the next block. With duplicate ids the first one
            // met is kept.
            if (found)
                return found;
            auto take_note = [&](FramedNote const& note) {
                if (!found && note.id == story.id)
                    found = &note.blocks;
            };
            if (story.kind == StoryKind::Footnote)
                block.for_each_footnote(take_note);
            else if (story.kind == StoryKind::Endnote)
                block.for_each_endnote(take_note);
            else
                block.for_each_comment([&](FramedComment const& comment) {
                    if (!found && comment.id == story.id)
                        found = &comment.blocks;
                });
        }
    }
    return found;
}

// std::as_const selects the const overload; a plain call would come back here and recurse without
// end.
std::vector<FramedBlock>* Framed::story_blocks(Story const& story, uint64_t section_i)
{
    // The stage is not const here, so neither is the list found.
    return const_cast<std::vector<FramedBlock>*>(std::as_const(*this).story_blocks(story, section_i));
}

}
