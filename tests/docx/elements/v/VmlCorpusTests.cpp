// VML pictures of the corpus (in runs, in alternate content, in numbering picture bullets,
// in headers and footers) are read as their kinds and come back as they were.

#include "docx/elements/v/CorpusFragments.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(VmlCorpus, PicturesRoundTrip)
{
    std::vector<std::pair<Kind, std::string_view>> const inner { { Kind::Pict, "w:pict" }, { Kind::VShape, "v:shape" }, { Kind::VTextbox, "v:textbox" } };
    struct Case {
        char const* file;
        size_t pictures;
    };
    for (auto const& c : std::vector<Case> {
             { "docx/pandoc/image_vml.docx", 2 },
             { "docx/poi/60316.docx", 4 },
             { "docx/mammoth/text-box.docx", 1 },
             { "docx/pandoc/image_with_textbox_caption.docx", 1 },
             { "docx/pandoc/textbox_image_duplicate_encoding.docx", 2 },
             { "docx/poi/bug59058.docx", 6 },
             { "docx/poi/WordWithAttachments.docx", 4 },
             { "docx/poi/drawing.docx", 5 },
         }) {
        EXPECT_EQ(expect_fragments_round_trip(c.file, "w:pict", Kind::Pict, inner), c.pictures) << c.file;
    }
}
