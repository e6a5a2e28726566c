// What the layouts a document gets while it is only looked at leave in its model: the first
// pages ahead of the whole, the whole again at other zooms and pixel densities.
#include "rendering/FirstPages.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramingFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A failed save records a test failure without stopping the test and yields an empty string, so
// two failed saves would compare equal here but the test would still fail.
std::string saved(docx::Docx const& document)
{
    auto bytes = document.save_to_bytes();
    EXPECT_FALSE(bytes.is_error());
    return bytes.is_error() ? std::string() : bytes.release_value();
}

// A fresh layout of the whole document at a zoom and density, as a frame loop runs it.
size_t lay_out(LayoutContext& context, docx::Docx& document, float zoom, float pixels_per_point)
{
    // The layout and the page collector start empty at each call, so only the context and the
    // document carry anything over from an earlier layout.
    DocumentLayout layout;
    PageCollector pages;
    // Fonts are prepared before the update in each frame. Four frames are the limit: a layout that
    // has not paginated by then fails the check below instead of looping forever.
    for (int frame = 0; frame < 4 && layout.package.stage() != LayoutStage::Paginated; ++frame) {
        FontSet::prepare_frame(context, pixels_per_point, 2048);
        LayoutPackage::update(context, layout, document, pages, zoom, pixels_per_point);
    }
    EXPECT_EQ(layout.package.stage(), LayoutStage::Paginated);
    return layout.package.paginated() ? layout.package.paginated()->pages.size() : 0;
}

}

TEST(LayoutsOfAModel, LeaveTheSameModelAtEveryZoomAndAfterTheFirstPages)
{
    char const* const documents[] = {
        "poi/bug65649.docx",
        "poi/bug59058.docx",
        "legal/openagreements-employment-offer-letter.docx",
        "legal/openagreements-board-consent-safe.docx",
        "legal/common-paper-mutual-nda.docx",
        "legal/openagreements-restrictive-covenant-nebraska.docx",
        "legal/openagreements-confidentiality-invention-assignment-agreement-fill.docx",
        "pandoc/0_level_headers.docx",
        "poi/Bug60341.docx",
        "poi/PageSpecificHeadFoot.docx",
    };
    for (char const* path : documents) {
        // One context serves all the layouts of a document, and each path gets a new one.
        auto context = builtin_font_context();
        docx::Docx document = open_corpus_document(path);
        size_t const pages = lay_out(context, document, 1.0f, 1.0f);
        std::string const laid_out = saved(document);
        // Nothing is laid out between these two saves, so a difference found further down comes
        // from a layout and not from saving.
        EXPECT_EQ(saved(document), laid_out) << path << ": two saves of one model differ";

        struct Look {
            char const* what;
            float zoom;
            float pixels_per_point;
        };
        Look const looks[] = { { "zoom 2", 2.0f, 1.0f }, { "zoom 0.5", 0.5f, 1.0f }, { "zoom 1.1", 1.1f, 1.0f }, { "two pixels a point", 1.0f, 2.0f } };
        for (auto const& look : looks) {
            // The page count must be that of zoom 1 as well: zoom and density may not move a page
            // break.
            EXPECT_EQ(lay_out(context, document, look.zoom, look.pixels_per_point), pages) << path << " at " << look.what;
            EXPECT_EQ(saved(document), laid_out) << path << " at " << look.what;
            // Going back to zoom 1 gives each look the same starting point, and also checks the
            // way back.
            lay_out(context, document, 1.0f, 1.0f);
            EXPECT_EQ(saved(document), laid_out) << path << " back at zoom 1 after " << look.what;
        }

        // Documents without leading blocks have no first pages to show, so this part is skipped
        // for them.
        if (FirstPages::leading_blocks(document) > 0) {
            DocumentLayout first;
            PageCollector shown;
            EXPECT_EQ(lay_out_first_pages(context, first, document, shown), FirstPages::Outcome::Shown) << path;
            EXPECT_EQ(lay_out(context, document, 1.0f, 1.0f), pages) << path;
            EXPECT_EQ(saved(document), laid_out) << path << " after its first pages";
        }
    }
}
