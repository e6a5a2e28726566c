#include "rendering/NumberingPass.h"

#include "docx/core/Descendants.h"
#include "rendering/NumberingState.h"
#include "rendering/text/FontChoice.h"

namespace quarvel::rendering {

std::map<docx::BlockId, RunStyle> NumberingPass::labels(Styled const& styled, LayoutContext& context)
{
    docx::Docx const& document = styled.document;
    std::map<docx::BlockId, RunStyle> labels;
    if (!document.numbering.holds_anything())
        return labels;
    FontChooser fonts(context, document.theme);
    NumberingState state(document, fonts);
    docx::Descendants walk(document.document.body.children);
    while (auto step = walk.next()) {
        if (step->type != docx::WalkStep::Type::Visit)
            continue;
        auto const* paragraph = step->element->as<docx::P>();
        docx::PPr const* properties = paragraph ? paragraph->ppr() : nullptr;
        if (!properties || !properties->num_pr())
            continue;
        if (auto label = state.label(*properties))
            labels.insert_or_assign(paragraph->block_id, std::move(*label));
    }
    return labels;
}

}
