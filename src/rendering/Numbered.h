#pragma once

#include "docx/core/BlockId.h"
#include "rendering/Styled.h"
#include "rendering/text/RunStyle.h"

#include <map>

namespace quarvel::rendering {

// The styled document and the list labels of its numbered body paragraphs, by block id.
struct Numbered {
    Styled styled;
    std::map<docx::BlockId, RunStyle> labels;
};

}
