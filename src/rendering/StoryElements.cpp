#include "rendering/StoryElements.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Sections.h"

namespace quarvel::rendering {

namespace {

std::optional<int64_t> note_or_comment_id(docx::Element const& element, StoryKind kind)
{
    switch (kind) {
    case StoryKind::Footnote:
        if (auto const* note = element.as<docx::Footnote>())
            return note->id();
        break;
    case StoryKind::Endnote:
        if (auto const* note = element.as<docx::Endnote>())
            return note->id();
        break;
    case StoryKind::Comment:
        if (auto const* comment = element.as<docx::Comment>())
            return comment->id();
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<int64_t> reference_id(docx::Element const& element, StoryKind kind)
{
    switch (kind) {
    case StoryKind::Footnote:
        if (auto const* reference = element.as<docx::FootnoteReference>())
            return reference->id();
        break;
    case StoryKind::Endnote:
        if (auto const* reference = element.as<docx::EndnoteReference>())
            return reference->id();
        break;
    case StoryKind::Comment:
        if (auto const* reference = element.as<docx::CommentReference>())
            return reference->id();
        break;
    default:
        break;
    }
    return std::nullopt;
}

docx::ElementList* notes_list(docx::Docx& document, StoryKind kind)
{
    switch (kind) {
    case StoryKind::Footnote:
        return &document.footnotes.children;
    case StoryKind::Endnote:
        return &document.endnotes.children;
    case StoryKind::Comment:
        return &document.comments.children;
    default:
        return nullptr;
    }
}

// Whether a reference to the note sits in the element or anywhere below it. The walk keeps its
// own stack, so that nesting of any depth is searched.
bool holds_reference(docx::Element const& root, StoryKind kind, int64_t id)
{
    std::vector<docx::Element const*> stack { &root };
    while (!stack.empty()) {
        docx::Element const* element = stack.back();
        stack.pop_back();
        if (reference_id(*element, kind) == id)
            return true;
        if (auto children = element->children()) {
            for (size_t i = children->size(); i-- > 0;)
                stack.push_back(&(*children)[i]);
        }
    }
    return false;
}

}

std::optional<NotePlace> note_place(docx::Docx& document, Story const& story)
{
    auto* list = notes_list(document, story.kind);
    if (!list)
        return std::nullopt;
    for (size_t i = 0; i < list->size(); ++i) {
        if (note_or_comment_id((*list)[i], story.kind) == story.id)
            return NotePlace { list, i };
    }
    return std::nullopt;
}

docx::ElementList* story_elements(docx::Docx& document, Story const& story)
{
    switch (story.kind) {
    case StoryKind::Body:
        return &document.document.body.children;
    case StoryKind::Header:
    case StoryKind::Footer: {
        if (story.page > 0 || story.part_id.empty())
            return nullptr;
        docx::Element* part = document.header_footer(story.part_id);
        auto const wanted = story.kind == StoryKind::Header ? docx::Kind::Hdr : docx::Kind::Ftr;
        if (!part || !part->is(wanted))
            return nullptr;
        auto* root = docx::as_part_root(*part);
        return root ? &root->children : nullptr;
    }
    case StoryKind::Footnote:
    case StoryKind::Endnote:
    case StoryKind::Comment:
        break;
    }
    auto place = note_place(document, story);
    if (!place)
        return nullptr;
    // Note and comment records keep their content in a child list of their own.
    return (*place->list)[place->index].children_mut();
}

docx::ElementList const* story_elements(docx::Docx const& document, Story const& story)
{
    // Only looked up: the document is not changed.
    return story_elements(const_cast<docx::Docx&>(document), story);
}

std::optional<BlockLocation> find_note_reference_path(std::span<docx::Element const> body, StoryKind kind, int64_t id)
{
    if (kind != StoryKind::Footnote && kind != StoryKind::Endnote && kind != StoryKind::Comment)
        return std::nullopt;
    uint64_t section = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        if (holds_reference(body[i], kind, id))
            return BlockLocation { StoryKind::Body, {}, section, i };
        if (docx::ends_section(body[i]))
            ++section;
    }
    return std::nullopt;
}

}
