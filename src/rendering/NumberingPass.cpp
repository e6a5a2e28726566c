#include "rendering/NumberingPass.h"

namespace quarvel::rendering {

std::map<docx::BlockId, RunStyle> NumberingPass::labels(Styled const&)
{
    // No labels until numbering definitions and references are read.
    return {};
}

}
