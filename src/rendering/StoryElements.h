#pragma once

#include "docx/core/ElementList.h"
#include "docx/parts/Docx.h"
#include "rendering/framing/BlockReference.h"

#include <optional>
#include <span>
#include <vector>

namespace quarvel::rendering {

// The top-level elements of a story in a document: the body's; a header's or footer's part by
// its relationship id; the content of the first footnote, endnote or comment with the story's
// w:id. Nothing when the document has no such story (a header named by a page names no part).
docx::ElementList* story_elements(docx::Docx&, Story const&);
docx::ElementList const* story_elements(docx::Docx const&, Story const&);

// The list of notes or comments a note or comment story lives in, and its place there.
struct NotePlace {
    docx::ElementList* list { nullptr };
    size_t index { 0 };
};
std::optional<NotePlace> note_place(docx::Docx&, Story const&);

// The body block that holds the reference of a footnote, endnote or comment, at any depth
// (tables, content controls, text boxes): its section and its top-level index. Nothing when
// no reference in `body` has that id, or for a story that is not a note or comment.
std::optional<BlockLocation> find_note_reference_path(std::span<docx::Element const> body, StoryKind, int64_t id);

}
