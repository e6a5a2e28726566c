#pragma once

#include "docx/core/BlockId.h"
#include "rendering/EditSummary.h"
#include "rendering/ListLabels.h"
#include "rendering/Styled.h"
#include "rendering/text/RunStyle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

struct LayoutContext;

// The list labels of the numbered paragraphs of the styled document, by block id: a numbering
// pass over each story's paragraphs in document order, tables, content controls and text boxes
// included, with counters of its own per story: the body, each header or footer part, the
// footnotes, the endnotes, the comments. A paragraph that holds only a section break is
// neither labelled nor counted.
class NumberingPass {
public:
    static ListLabels labels(Styled const& styled, LayoutContext& context);

    // After an edit of a header or footer part (by relationship id), or of a note or comment:
    // labels that story again whole. Whether a label of the story came out differently.
    static bool relabel_story(Styled const& styled, LayoutContext& context, ListLabels& labels, StoryKind, std::string_view part_id);

    // After an edit of the body: labels its numbered paragraphs again from the first one,
    // paragraphs before block `first` only counted, and stores every label that is new or
    // differs. The walk goes on to the end: a label that came out as before says nothing of
    // the counters of other lists, whose later items may still change. Gives the top-level
    // blocks, each with its own section, that hold a paragraph whose label changed (nested
    // ones in tables and content controls included).
    static std::vector<BlockLocation> relabel(Styled const& styled, LayoutContext& context, ListLabels& labels, uint64_t first);

    // What the labels of a block's paragraphs are made from: each numbered paragraph's block
    // id and paragraph properties. Equal before and after an edit, the edit changed no label.
    static std::string label_inputs(docx::Element const& block);
};

}
