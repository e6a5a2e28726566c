#include "rendering/framing/Framed.h"

#include "docx/parts/Sections.h"

namespace quarvel::rendering {

HeaderFooterKind header_footer_kind_for_page(uint32_t page, bool title_page, bool even_and_odd_headers)
{
    switch (docx::reference_type_for_page(page, title_page, even_and_odd_headers)) {
    case docx::ST_HdrFtr::First:
        return HeaderFooterKind::First;
    case docx::ST_HdrFtr::Even:
        return HeaderFooterKind::Even;
    case docx::ST_HdrFtr::Default:
        break;
    }
    return HeaderFooterKind::Default;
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
        if (section_i >= sections.size())
            return nullptr;
        auto const& section = sections[section_i];
        bool const header = story.kind == StoryKind::Header;
        auto list_of = [&](HeaderFooterKind kind) -> std::vector<FramedBlock> const* {
            auto const& list = header ? section.header(kind) : section.footer(kind);
            return list ? &*list : nullptr;
        };
        if (story.page > 0)
            return list_of(header_footer_kind_for_page(story.page, section.title_page, even_and_odd_headers));
        auto const& ids = header ? section.header_ids : section.footer_ids;
        for (auto kind : header_footer_kinds) {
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

std::vector<FramedBlock>* Framed::story_blocks(Story const& story, uint64_t section_i)
{
    // The stage is not const here, so neither is the list found.
    return const_cast<std::vector<FramedBlock>*>(std::as_const(*this).story_blocks(story, section_i));
}

}
