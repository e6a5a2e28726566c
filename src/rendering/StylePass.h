#pragma once

#include "docx/core/ElementList.h"
#include "rendering/Styled.h"

#include <cstdint>
#include <span>

namespace quarvel::rendering {

// Builds the styled stage: one copy of the document (sharing its archive) whose blocks keep
// the model's block ids, in which the style pass materialises the properties of every run,
// paragraph and table of the footers, headers, body, comments, footnotes and endnotes.
class StylePass {
public:
    // With `LetGo`, the body's plain paragraphs are copied without their content and marked so
    // (`Styled::is_plain_paragraph`): their framing styles them again (`StyledBody`).
    enum class PlainParagraphs : uint8_t {
        Copied,
        LetGo,
    };
    static Styled apply(docx::Docx const& document, PlainParagraphs = PlainParagraphs::Copied);
};

// Gives the blocks (paragraphs, content controls, tables, rows, cells) of `copy` the ids of
// the blocks in the same places of `source`, which `copy` was copied from.
void keep_block_ids(std::span<docx::Element const> source, docx::ElementList& copy);
void keep_block_ids(docx::Element const& source, docx::Element& copy);
// The same for every story but the body: footnotes, endnotes, comments, and the headers and
// footers under the same relationship ids.
void keep_story_block_ids(docx::Docx const& source, docx::Docx& copy);

}
