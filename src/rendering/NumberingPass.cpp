#include "rendering/NumberingPass.h"

#include "rendering/NumberingState.h"
#include "rendering/ParagraphWalk.h"
#include "rendering/text/FontChoice.h"

#include "docx/core/TextSink.h"
#include "docx/parts/Sections.h"

#include <span>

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

std::string NumberingPass::label_inputs(docx::Element const& block)
{
    std::string inputs;
    for_each_paragraph(std::span<docx::Element const>(&block, 1), [&](docx::P const& paragraph) {
        docx::PPr const* properties = paragraph.ppr();
        if (!properties || !properties->num_pr())
            return;
        inputs += std::to_string(paragraph.block_id);
        docx::TextSink sink;
        (void)properties->write(sink);
        inputs += sink.take_buffer();
        inputs.push_back('\n');
    });
    return inputs;
}

std::vector<BlockLocation> NumberingPass::relabel(Styled const& styled, LayoutContext& context, std::map<docx::BlockId, RunStyle>& labels, uint64_t first)
{
    std::vector<BlockLocation> relabelled;
    docx::Docx const& document = styled.document;
    if (!document.numbering.holds_anything())
        return relabelled;
    FontChooser fonts(context, document.theme, &styled.embedded_fonts);
    NumberingState state(document, fonts);
    auto const& body = document.document.body.children;
    uint64_t section = 0;
    for (uint64_t index = 0; index < body.size(); ++index) {
        bool changed = false;
        for_each_paragraph(std::span<docx::Element const>(&body[index], 1), [&](docx::P const& paragraph) {
            docx::PPr const* properties = paragraph.ppr();
            if (!properties || !properties->num_pr())
                return;
            auto label = state.label(*properties);
            if (index < first)
                return;
            auto entry = labels.find(paragraph.block_id);
            if (!label) {
                if (entry != labels.end()) {
                    labels.erase(entry);
                    changed = true;
                }
                return;
            }
            if (entry != labels.end() && entry->second == *label)
                return;
            changed |= entry != labels.end();
            labels.insert_or_assign(paragraph.block_id, std::move(*label));
        });
        if (changed)
            relabelled.push_back(BlockLocation { StoryKind::Body, {}, section, index });
        if (docx::ends_section(body[index]))
            ++section;
    }
    return relabelled;
}

}
