#include "rendering/NumberingPass.h"

#include "rendering/NumberingState.h"
#include "rendering/ParagraphWalk.h"
#include "rendering/text/FontChoice.h"

namespace quarvel::rendering {

std::map<docx::BlockId, RunStyle> NumberingPass::labels(Styled const& styled, LayoutContext& context)
{
    docx::Docx const& document = styled.document;
    std::map<docx::BlockId, RunStyle> labels;
    if (!document.numbering.holds_anything())
        return labels;
    FontChooser fonts(context, document.theme, &styled.embedded_fonts);
    // Indexed on the first numbered paragraph: most documents have none.
    std::optional<NumberingState> state;
    for_each_paragraph(document.document.body.children, [&](docx::P const& paragraph) {
        docx::PPr const* properties = paragraph.ppr();
        if (!properties || !properties->num_pr())
            return;
        if (!state)
            state.emplace(document, fonts);
        if (auto label = state->label(*properties))
            labels.insert_or_assign(paragraph.block_id, std::move(*label));
    });
    return labels;
}

}
