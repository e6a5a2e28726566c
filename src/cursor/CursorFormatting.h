#pragma once

#include "cursor/Cursor.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/styles/Style.h"

#include <optional>
#include <vector>

namespace quarvel::cursor {

// The formatting in effect at a position, as the formatting controls show it: styles and
// document defaults resolved into the properties.
struct CursorFormatting {
    // The section properties of the position's section.
    std::optional<docx::SectPr> section;
    // Every paragraph style of the document, in the order of the styles part.
    std::vector<docx::Style> styles;
    // The properties of the run that holds the character before the position (after it, when
    // asked for), else of the paragraph mark.
    std::optional<docx::RPr> run;
    std::optional<docx::PPr> paragraph;

    CursorFormatting clone() const;
};

// Which character of a position is meant: the one after it or the one before it.
enum class CharacterSide : uint8_t {
    After,
    Before,
};

// The formatting at a cursor of a model, its run properties those of the character on `side`
// (the one after, for the start of a selection). A cursor whose path names no paragraph gives
// no run or paragraph properties.
CursorFormatting cursor_formatting(Cursor const&, docx::Docx const&, CharacterSide side = CharacterSide::Before);

// A copy of a paragraph with what its styles, numbering and the document defaults give it
// written into it (the styled copy of one paragraph).
docx::P styled_paragraph(docx::Docx const&, docx::P const&);

// The run properties at a text offset of a paragraph: those of the run that holds the
// character on `side`, else the paragraph mark's; empty when neither has any.
docx::RPr run_properties_at(docx::P const&, uint64_t offset, CharacterSide);

}
