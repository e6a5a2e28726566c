/*
 * Adds a numbering definition to a document model by parsing one small w:lvl snippet per level,
 * then a numbering instance with the same id 1.
 */
#pragma once

#include "docx/core/PartReader.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/parts/Docx.h"

#include <string>

namespace quarvel::test {

// Numbering 1 of `model`: clause labels on three levels ("1.", "1.1.", "(a)"), each level
// indented half an inch further with a hanging label.
inline void add_clause_numbering(docx::Docx& model)
{
    auto definition = docx::AbstractNum::make(1);
    char const* const level_texts[] = { "%1.", "%1.%2.", "(%3)" };
    char const* const formats[] = { "decimal", "decimal", "lowerLetter" };
    // Levels count from 0 but the %n placeholders from 1, so level 2 is labelled by "(%3)" and
    // indented 720 * 3 = 2160 twentieths of a point, an inch and a half.
    for (size_t level = 0; level < 3; ++level) {
        definition.add_level(docx::parse_fixed<docx::Lvl>("<w:lvl w:ilvl=\"" + std::to_string(level) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + formats[level]
            + "\"/><w:lvlText w:val=\"" + level_texts[level] + "\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (level + 1)) + "\" w:hanging=\"720\"/></w:pPr></w:lvl>"));
    }
    model.numbering.add_abstract_num(std::move(definition));
    model.numbering.add_num(docx::Num::make(1, 1));
}

}
