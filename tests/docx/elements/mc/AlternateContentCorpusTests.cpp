// Alternate content of the corpus (in runs, around picture sizes in anchors, in numbering
// levels, in headers and footers) keeps every branch and every attribute.

#include "docx/elements/v/CorpusFragments.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(AlternateContentCorpus, EveryBranchRoundTrips)
{
    std::vector<std::pair<Kind, std::string_view>> const inner { { Kind::McAlternateContent, "mc:AlternateContent" }, { Kind::McChoice, "mc:Choice" },
        { Kind::McFallback, "mc:Fallback" }, { Kind::Pict, "w:pict" }, { Kind::VShape, "v:shape" }, { Kind::VTextbox, "v:textbox" } };
    struct Case {
        char const* file;
        size_t contents;
    };
    for (auto const& c : std::vector<Case> {
             { "docx/mammoth/text-box.docx", 1 },
             { "docx/pandoc/image_with_textbox_caption.docx", 1 },
             { "docx/pandoc/lists_continuing.docx", 1 },
             { "docx/pandoc/text_in_shape_format.docx", 2 },
             // Four in runs, each holding another around a picture size in its anchor.
             { "docx/poi/60316.docx", 4 },
             { "docx/poi/bug65649.docx", 4 },
             { "docx/poi/Numbering.docx", 1 },
             { "docx/poi/bib-chernigovka.netdo.ru_download_docs_17459.docx", 1 },
         }) {
        EXPECT_EQ(expect_fragments_round_trip(c.file, "mc:AlternateContent", Kind::McAlternateContent, inner), c.contents) << c.file;
    }
}
