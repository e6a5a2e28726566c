#pragma once

#include "docx/core/BlockId.h"
#include "rendering/Styled.h"
#include "rendering/text/RunStyle.h"

#include <map>

namespace quarvel::rendering {

struct LayoutContext;

// The list labels of the numbered paragraphs of the styled body, by block id: one numbering
// pass over the body's paragraphs in document order, tables, content controls and text boxes
// included. Headers, footers, notes and comments are not numbered.
class NumberingPass {
public:
    static std::map<docx::BlockId, RunStyle> labels(Styled const& styled, LayoutContext& context);
};

}
