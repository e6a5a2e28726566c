#pragma once

#include "docx/core/BlockId.h"
#include "rendering/Styled.h"
#include "rendering/text/RunStyle.h"

#include <map>

namespace quarvel::rendering {

// The list labels of the numbered paragraphs of the styled body, by block id.
class NumberingPass {
public:
    static std::map<docx::BlockId, RunStyle> labels(Styled const& styled);
};

}
