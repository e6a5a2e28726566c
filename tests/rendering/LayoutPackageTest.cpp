/*
 * Exercises a layout package that climbs through ordered stages, checking which stage it reaches
 * or falls back to and which records survive. Packages built by hand through the setters cover the
 * invalidators and the stage preconditions. The other tests run the whole update on a document
 * fixture, whose canvas logs the calls it receives. Tests that expect pagination call
 * FontSet::prepare_frame first, with a density matching the one passed to update.
 */
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutUpdate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using namespace quarvel::rendering;
using quarvel::docx::Docx;

namespace {

// Stores the pages it is given and logs each changing call by name, so a test can compare the
// exact order. The const query has_pages is answered from the stored pages and leaves no log
// entry.
class RecordingCanvas final : public CanvasSink {
public:
    bool has_pages() const override { return !pages.empty(); }
    void clear_pages() override
    {
        pages.clear();
        calls.push_back("clear_pages");
    }
    void set_pages(std::vector<SharedPage> new_pages, MonotonicTime at) override
    {
        pages = std::move(new_pages);
        laid_out_at = at;
        calls.push_back("set_pages");
    }
    void rebuild_items() override { calls.push_back("rebuild_items"); }

    std::vector<SharedPage> pages;
    MonotonicTime laid_out_at {};
    std::vector<std::string> calls;
};

// Runs every setter up to the requested stage, relying on the enum values being in ascending
// order. The blocks must keep this order because each setter aborts unless the stage before it is
// present. For Framed, the first three blocks run and the last two are skipped.
LayoutPackage package_at(LayoutStage stage)
{
    LayoutPackage package;
    if (stage >= LayoutStage::Styled)
        package.set_styled(Styled {});
    if (stage >= LayoutStage::Numbered) {
        ListLabels labels;
        // Key 7 and the text "1." are looked up again after a fallback, so change them together
        // with that test.
        labels.apply({ { 7u, RunStyle { FontFamily::noto(), 12.5f, "1." } } });
        package.set_numbered(std::move(labels));
    }
    if (stage >= LayoutStage::Framed)
        package.set_framed({ FramedSection {}, FramedSection {} }, true);
    if (stage >= LayoutStage::Shaped) {
        // Parentheses make two default sections; the count of 2 is checked after pagination is
        // invalidated.
        std::vector<ShapedSection> sections(2);
        package.set_shaped(std::move(sections), monotonic_now());
    }
    if (stage >= LayoutStage::Paginated) {
        std::vector<PaginatedPage> pages(1);
        package.set_paginated(std::move(pages));
    }
    return package;
}

// The layout and context outlive a single update, so a second call continues from the stage the
// first one reached.
struct PackageDocument {
    LayoutContext context;
    DocumentLayout layout;
    Docx docx;
    RecordingCanvas canvas;

    void update(float zoom = 1, float pixels_per_point = 1) { LayoutPackage::update(context, layout, docx, canvas, zoom, pixels_per_point); }
};

// The invalidator loops start from these stages only; one left out here goes untested.
constexpr LayoutStage stages[] = { LayoutStage::Empty, LayoutStage::Styled, LayoutStage::Numbered, LayoutStage::Framed, LayoutStage::Shaped, LayoutStage::Paginated };

}

TEST(LayoutPackage, InvalidatorsFallBackToTheirStage)
{
    struct Row {
        char const* name;
        void (LayoutPackage::*invalidate)();
        LayoutStage target;
    };
    Row const rows[] = {
        { "invalidate_numbered", &LayoutPackage::invalidate_numbered, LayoutStage::Styled },
        { "invalidate_framed", &LayoutPackage::invalidate_framed, LayoutStage::Numbered },
        { "invalidate_shaped", &LayoutPackage::invalidate_shaped, LayoutStage::Framed },
        { "invalidate_paginated", &LayoutPackage::invalidate_paginated, LayoutStage::Shaped },
    };
    for (auto const& row : rows) {
        for (LayoutStage from : stages) {
            LayoutPackage package = package_at(from);
            (package.*row.invalidate)();
            // Invalidating can lower the stage but must not raise it. With target Numbered, a
            // package at Paginated drops to Numbered, while one at Styled stays there.
            LayoutStage expected = from > row.target ? row.target : from;
            EXPECT_EQ(package.stage(), expected) << row.name << " from " << int(from);
        }
    }
    for (LayoutStage from : stages) {
        LayoutPackage package = package_at(from);
        package.clear_stages();
        EXPECT_EQ(package.stage(), LayoutStage::Empty);
        EXPECT_EQ(package.styled(), nullptr);
    }
}

TEST(LayoutPackage, FallingBackKeepsTheEarlierRecords)
{
    LayoutPackage package = package_at(LayoutStage::Paginated);
    package.invalidate_framed();
    // ASSERT ends the test here on a mismatch, before the record pointers below are dereferenced.
    ASSERT_EQ(package.stage(), LayoutStage::Numbered);
    EXPECT_EQ(package.framed(), nullptr);
    ASSERT_NE(package.numbered(), nullptr);
    ASSERT_EQ(package.numbered()->labels.size(), 1u);
    ASSERT_TRUE(package.numbered()->labels.find(7));
    EXPECT_EQ(package.numbered()->labels.find(7)->text, "1.");

    LayoutPackage shaped = package_at(LayoutStage::Paginated);
    shaped.invalidate_paginated();
    ASSERT_NE(shaped.shaped(), nullptr);
    EXPECT_EQ(shaped.shaped()->sections.size(), 2u);
    EXPECT_TRUE(shaped.framed()->even_and_odd_headers);
    EXPECT_EQ(shaped.paginated(), nullptr);

    LayoutPackage styled = package_at(LayoutStage::Styled);
    styled.invalidate_framed();
    EXPECT_EQ(styled.stage(), LayoutStage::Styled);
}

// Each statement starts one stage short of what its setter needs. EXPECT_DEATH runs it in a child
// process and matches the message against its error output, so the abort doesn't end the test run.
TEST(LayoutPackageDeathTest, StageMovesNeedTheStageBefore)
{
    EXPECT_DEATH(LayoutPackage().set_numbered({}), "Cannot set numbered without styled");
    EXPECT_DEATH(package_at(LayoutStage::Styled).set_framed({}, false), "Cannot set framed without numbered");
    EXPECT_DEATH(package_at(LayoutStage::Numbered).set_shaped({}, monotonic_now()), "Cannot set shaped without framed");
    EXPECT_DEATH(package_at(LayoutStage::Framed).set_paginated({}), "Cannot set paginated without shaped");
}

TEST(LayoutPackage, FreshDocumentIsPaginatedInOneUpdate)
{
    PackageDocument document;
    FontSet::prepare_frame(document.context, 1.0f, 1024);
    // Starting values that differ from the expected result, so the check below proves that update
    // overwrote them.
    document.context.page_stack_extent = { 5, 9 };
    document.update();
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Paginated);
    ASSERT_TRUE(document.layout.page_fields);
    EXPECT_TRUE(document.layout.page_fields->empty());
    EXPECT_EQ(document.canvas.calls, (std::vector<std::string> { "clear_pages", "set_pages", "rebuild_items" }));
    // The one page of an empty document stands from the top of the stack.
    auto const& pages = document.layout.package.paginated()->pages;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(document.context.page_stack_extent, (std::array<float, 2> { 0, pages[0].page_rect.height() }));
    EXPECT_FLOAT_EQ(document.context.points_per_unit, 0.8f);
}

TEST(LayoutPackage, ZoomSetsTheUnits)
{
    struct Case {
        float zoom;
        float points_per_unit;
    };
    // Valid zooms divide 0.8: 2 gives 0.4 and 0.5 gives 1.6. Zero, NaN and negative zooms give the
    // same units as zoom 1.
    Case const cases[] = { { 1, 0.8f }, { 2, 0.4f }, { 0.5f, 1.6f }, { 0, 0.8f }, { std::numeric_limits<float>::quiet_NaN(), 0.8f }, { -3, 0.8f } };
    for (auto const& c : cases) {
        PackageDocument document;
        document.update(c.zoom);
        EXPECT_FLOAT_EQ(document.context.points_per_unit, c.points_per_unit) << c.zoom;
    }
    EXPECT_EQ(sanitize_zoom(2), 2.0f);
}

TEST(LayoutPackage, WaitsAtFramedForTheFontSetOfItsDensity)
{
    PackageDocument document;
    // The set is prepared for density 2 but the update asks for 1, so layout stops before shaping
    // and no page fields are set.
    FontSet::prepare_frame(document.context, 2.0f, 1024);
    document.update(1, 1.0f);
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Framed);
    EXPECT_FALSE(document.layout.page_fields);
    FontSet::prepare_frame(document.context, 1.0f, 1024);
    document.update(1, 1.0f);
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Paginated);
    // A display scale of 0 lays out with the set of 1.
    PackageDocument zero;
    FontSet::prepare_frame(zero.context, 0.0f, 1024);
    zero.update(1, 0.0f);
    EXPECT_EQ(zero.layout.package.stage(), LayoutStage::Paginated);
}

TEST(LayoutPackage, RegisteredFontStopsTheUpdateAtFramed)
{
    PackageDocument document;
    FontSet::prepare_frame(document.context, 1.0f, 1024);
    // Set after prepare_frame, since another prepare_frame call is what lets the later update
    // finish.
    document.context.fonts_changed = true;
    document.update();
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Framed);
    // The canvas is still cleared and its items rebuilt, but set_pages is absent because no pages
    // were produced.
    EXPECT_EQ(document.canvas.calls, (std::vector<std::string> { "clear_pages", "rebuild_items" }));
    FontSet::prepare_frame(document.context, 1.0f, 1024);
    document.update();
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Paginated);
}

TEST(LayoutPackage, AtlasRebuiltAfterShapingShapesAgain)
{
    PackageDocument document;
    FontSet::prepare_frame(document.context, 1.0f, 1024);
    document.update();
    ASSERT_EQ(document.layout.package.stage(), LayoutStage::Paginated);
    // A copy, because the record it comes from may be replaced by a later update.
    auto shaped_at = document.layout.package.shaped()->shaped_at;

    document.update();
    EXPECT_EQ(document.layout.package.shaped()->shaped_at, shaped_at);

    // One nanosecond past the shaping time is enough to make the shaped record stale.
    document.context.atlas_rebuilt_at = shaped_at + std::chrono::nanoseconds(1);
    document.update();
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Paginated);
    EXPECT_GT(document.layout.package.shaped()->shaped_at, shaped_at);
}

TEST(LayoutPackage, PendingEditsAreTakenOrKeptWhileFontsChange)
{
    PackageDocument document;
    FontSet::prepare_frame(document.context, 1.0f, 1024);
    document.update();
    document.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 3 } } };
    document.context.fonts_changed = true;
    document.update();
    // With a font change pending, the edit stays queued and the finished pages remain, unlike a
    // fresh document, which stops at Framed.
    EXPECT_TRUE(document.layout.edit_summary);
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Paginated);

    FontSet::prepare_frame(document.context, 1.0f, 1024);
    // Drops the entries of the earlier updates, so the first one checked below belongs to the
    // update that takes the edit.
    document.canvas.calls.clear();
    document.update();
    EXPECT_FALSE(document.layout.edit_summary);
    EXPECT_EQ(document.layout.package.stage(), LayoutStage::Paginated);
    EXPECT_EQ(document.canvas.calls.front(), "clear_pages");
}
