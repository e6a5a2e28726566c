#include "cursor/StoryWalk.h"

#include "cursor/ElementText.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "docx/elements/paragraph/P.h"

#include <set>

namespace quarvel::cursor {

void for_each_story_list(docx::Docx& document, std::function<void(docx::ElementList&)> const& visit)
{
    visit(document.document.body.children);
    for (auto* notes : { &document.footnotes.children, &document.endnotes.children }) {
        for (auto& note : *notes) {
            if ((note.is(docx::Kind::Footnote) || note.is(docx::Kind::Endnote)) && !docx::is_separator_note(note))
                visit(*note.children_mut());
        }
    }
    for (auto& [id, part] : document.document.relationships.parts) {
        if (auto* root = part ? docx::as_part_root(*part) : nullptr)
            visit(root->children);
    }
    for (auto& comment : document.comments.children) {
        if (comment.is(docx::Kind::Comment))
            visit(*comment.children_mut());
    }
}

bool holds_content(docx::Kind kind)
{
    using docx::Kind;
    switch (kind) {
    case Kind::PPr:
    case Kind::RPr:
    case Kind::SectPr:
    case Kind::FramePr:
    case Kind::PBdr:
    case Kind::CnfStyle:
    case Kind::NumPr:
    case Kind::Tabs:
    case Kind::SdtPr:
    case Kind::TblPr:
    case Kind::TblGrid:
    case Kind::TblPrEx:
    case Kind::TrPr:
    case Kind::TcPr:
    case Kind::TcBorders:
        return false;
    default:
        return true;
    }
}

void for_each_element(docx::Docx& document, std::function<void(docx::Element&)> const& visit)
{
    struct Frame {
        docx::ElementList* list;
        size_t next;
    };
    std::vector<Frame> stack;
    for_each_story_list(document, [&](docx::ElementList& list) {
        stack.push_back(Frame { &list, 0 });
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next >= frame.list->size()) {
                stack.pop_back();
                continue;
            }
            docx::Element& element = (*frame.list)[frame.next++];
            visit(element);
            if (!holds_content(element.kind()))
                continue;
            // The list may have been changed by the visit only below `element`.
            if (auto* children = element.children_mut(); children && !children->empty())
                stack.push_back(Frame { children, 0 });
        }
    });
}

void for_each_paragraph(docx::ElementList const& list, Story const& story, std::function<void(docx::P const&, std::optional<Cursor> const&)> const& visit)
{
    struct Frame {
        std::span<docx::Element const> list;
        size_t next;
    };
    std::vector<Frame> stack { Frame { list, 0 } };
    Cursor running = Cursor::start_of(story);
    bool const counts_sections = story.kind == StoryKind::Body;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list.size()) {
            stack.pop_back();
            continue;
        }
        size_t index = frame.next++;
        docx::Element const& element = frame.list[index];
        size_t level = stack.size() - 1;
        if (auto const* paragraph = element.as<docx::P>()) {
            std::optional<Cursor> at;
            if (level < max_path_depth) {
                at = running;
                at->path.depth = static_cast<uint8_t>(level);
                for (size_t i = 0; i < stack.size(); ++i)
                    at->path.offsets[i] = static_cast<uint32_t>(stack[i].next - 1);
            }
            visit(*paragraph, at);
        }
        if (counts_sections && level == 0 && docx::ends_section(element))
            ++running.section_i;
        if (!holds_content(element.kind()))
            continue;
        if (auto children = element.children(); children && !children->empty())
            stack.push_back(Frame { *children, 0 });
    }
}

void for_each_own_element(docx::P const& paragraph, std::function<void(docx::Element const&, uint64_t start)> const& visit)
{
    struct Frame {
        std::span<docx::Element const> list;
        size_t next;
    };
    std::vector<Frame> stack { Frame { paragraph.children, 0 } };
    uint64_t offset = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list.size()) {
            stack.pop_back();
            continue;
        }
        docx::Element const& element = frame.list[frame.next++];
        visit(element, offset);
        if (has_own_text(element.kind()) || element.is(docx::Kind::P)) {
            offset += text_length(element);
            continue;
        }
        if (auto children = element.children(); children && !children->empty())
            stack.push_back(Frame { *children, 0 });
    }
}

std::vector<docx::R*> paragraph_runs(docx::P& paragraph)
{
    std::vector<docx::R*> runs;
    auto runs_of = [&](docx::Element& container, bool go_into_del) {
        for (auto& child : *container.children_mut()) {
            if (auto* run = child.as<docx::R>())
                runs.push_back(run);
            else if (go_into_del && child.is(docx::Kind::Del)) {
                for (auto& inner : *child.children_mut()) {
                    if (auto* run = inner.as<docx::R>())
                        runs.push_back(run);
                }
            }
        }
    };
    for (auto& child : paragraph.children) {
        if (auto* run = child.as<docx::R>())
            runs.push_back(run);
        else if (child.is(docx::Kind::Del))
            runs_of(child, false);
        else if (child.is(docx::Kind::Ins))
            runs_of(child, true);
    }
    return runs;
}

}
