/*
 * Checks that frame properties and paragraph borders keep what they were given, including unknown
 * children and repeated sides. The round trips compare text and parser messages, while the last
 * test looks at the kinds and the order of the border children. A self-closed result is expected
 * when only white space or comments stood inside.
 */
#include "docx/elements/run/RoundTripCase.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(FramePr, KeepsEveryAttributeAndChild)
{
    // In the last case two elements are left open. Both are closed in the output, and the messages
    // are expected from the innermost element outwards: x:a first, then w:framePr.
    expect_round_trips({
        { "<w:framePr/>", "<w:framePr />" },
        { "<w:framePr></w:framePr>", "<w:framePr />" },
        { "<w:framePr> <!-- c --> </w:framePr>", "<w:framePr />" },
        { "<w:framePr w:w=\"2000\" w:hSpace=\"180\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"page\" w:x=\"1\" w:y=\"a&amp;b\"/>",
            "<w:framePr w:w=\"2000\" w:hSpace=\"180\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"page\" w:x=\"1\" w:y=\"a&amp;b\" />" },
        { "<w:framePr x:w=\"1\" w:w=\"2\"><x:ext/><w:framePr/><w:pPr/></w:framePr>",
            "<w:framePr x:w=\"1\" w:w=\"2\"><x:ext /><w:framePr /><w:pPr /></w:framePr>" },
        { "<w:framePr w:w=\"1\"><x:a>", "<w:framePr w:w=\"1\"><x:a /></w:framePr>",
            { "expected to see a closing tag for: x:a", "expected to see a closing tag for: w:framePr" } },
    });
}

TEST(PBdr, KeepsSidesInTheirOrder)
{
    // The nested w:pBdr and w:pPr do not belong among the sides, but are kept as children all the
    // same.
    expect_round_trips({
        { "<w:pBdr/>", "<w:pBdr />" },
        { "<w:pBdr></w:pBdr>", "<w:pBdr />" },
        { "<w:pBdr a=\"1\"></w:pBdr>", "<w:pBdr a=\"1\" />" },
        // w:between, w:bar and extensions stay in their places; so does a repeated side.
        { "<w:pBdr><w:between w:val=\"single\"/><w:bar w:val=\"none\"/><x:ext/></w:pBdr>",
            "<w:pBdr><w:between w:val=\"single\" /><w:bar w:val=\"none\" /><x:ext /></w:pBdr>" },
        { "<w:pBdr><w:pBdr/></w:pBdr>", "<w:pBdr><w:pBdr /></w:pBdr>" },
        { "<w:pBdr><w:pPr/>", "<w:pBdr><w:pPr /></w:pBdr>", { "expected to see a closing tag for: w:pBdr" } },
    });
}

TEST(PBdr, ReadsItsSidesAsBorderSides)
{
    // The second w:top and w:start are placed late to show the sorting. The sides share their
    // kinds with table borders, hence the TblBorders names; w:between has no typed kind and is
    // read as a generic element.
    auto result = read("<w:pBdr><w:top w:val=\"single\"/><w:left/><w:bottom/><w:right/><w:top/><w:start/><w:between/></w:pBdr>");
    auto const* borders = root_as<PBdr>(result);
    ASSERT_TRUE(borders);
    std::vector<Kind> kinds;
    for (auto const& side : borders->children)
        kinds.push_back(side.kind());
    // In schema order: the repeated w:top with the first, w:start (not a side of this
    // set's sequence) behind the child it followed.
    EXPECT_EQ(kinds, (std::vector<Kind> { Kind::TblBordersTop, Kind::TblBordersTop, Kind::TblBordersStart, Kind::TblBordersLeft, Kind::TblBordersBottom,
                         Kind::TblBordersRight, Kind::GenericElement }));
    // All seven children are still there: a repeated side is not merged, whereas in w:pPr a later
    // property replaces the earlier one.
    EXPECT_EQ(result.root->children()->size(), 7u);
}
