// Pages put to sleep (`DormantPages`) against the pages as laid out: rendered through their
// sleeping paragraphs, woken, and laid out again after an edit before or among them.
#include "docx/parts/Docx.h"
#include "docx/core/PartReader.h"
#include "rendering/DocumentLayout.h"
#include "rendering/DormantPages.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutDump.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/typesetting/PageRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <mutex>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

struct SleepyLayout {
    docx::Docx model;
    LayoutContext context { builtin_font_context() };
    DocumentLayout layout;
    PageCollector canvas;

    // `sleeping_from`: the blocks of a body that sleeps as it is shaped (none when 0);
    // `threads`: how many threads shape.
    explicit SleepyLayout(docx::Docx document, size_t sleeping_from = 0, size_t threads = 0)
        : model(std::move(document))
    {
        layout.sleeping_from_blocks = sleeping_from;
        if (threads > 0)
            context.shaping_threads = threads;
        frames();
    }

    void frames()
    {
        for (int i = 0; i < 4; ++i) {
            FontSet::prepare_frame(context, 1.0f, 2048);
            LayoutPackage::update(context, layout, model, canvas, 1.0f, 1.0f);
            if (layout.package.stage() == LayoutStage::Paginated && !layout.edit_summary && canvas.has_pages())
                return;
        }
    }

    PageList const& pages() const { return layout.package.paginated()->pages; }

    // Every page as rendered from its paginated nodes, as a reader of it sees it.
    std::string rendered() const
    {
        std::vector<PageLayout> out;
        for (auto const& page : pages())
            out.push_back(PageRenderer::render_page(page, Vec2 {}));
        return LayoutDump::dump(out, DumpIds::InOrderMet);
    }

    size_t sleep_all()
    {
        size_t slept = 0;
        for (size_t i = 0; i < pages().size(); ++i)
            slept += DormantPages::sleep(layout, i, context, 1.0f);
        return slept;
    }

    size_t dormant_in_stage() const
    {
        size_t dormant = 0;
        for (auto const& section : layout.package.paginated()->shaped.sections) {
            for (auto const& node : section.body)
                dormant += node.kind() == LayoutNodeKind::Dormant ? 1 : 0;
        }
        return dormant;
    }
};

std::string numbered_clause(size_t i)
{
    // Most are one line; every seventh runs over several; every sixtieth starts a page, so
    // that the pages after an edit before it start as they did.
    std::string text = "Clause " + std::to_string(i) + " of the agreement.";
    if (i % 7 == 0) {
        for (int k = 0; k < 12; ++k)
            text += " The parties agree that this clause runs on over several lines of the page.";
    }
    std::string const properties = i % 60 == 59 ? "<w:pPr><w:pageBreakBefore/></w:pPr>" : "";
    return "<w:p>" + properties + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

docx::Docx clause_document(size_t count)
{
    PackageParts parts;
    for (size_t i = 0; i < count; ++i)
        parts.body += numbered_clause(i);
    parts.body += "<w:sectPr/>";
    return open_package(parts);
}

size_t heap_held()
{
    return mallinfo2().uordblks;
}

}

TEST(SleepingPages, PagesPutToSleepRenderAsTheyWereLaidOutAndWakeAsTheyWere)
{
    std::vector<docx::Docx> documents;
    documents.push_back(clause_document(600));
    for (char const* name : { "legal/openagreements-restrictive-covenant-colorado.docx", "legal/common-paper-design-partner-agreement.docx" })
        documents.push_back(open_corpus_document(name));
    for (auto& document : documents) {
        SleepyLayout laid(std::move(document));
        ASSERT_GT(laid.pages().size(), 1u);
        std::string const awake = laid.rendered();
        // The lines alone hold their texts.
        for (auto& [key, slot] : laid.context.font_sets) {
            std::lock_guard lock(slot->mutex);
            slot->text_cache.clear();
        }
        size_t const before = heap_held();
        size_t const slept = laid.sleep_all();
        size_t const after = heap_held();
        ASSERT_GT(slept, 10u);
        EXPECT_EQ(laid.dormant_in_stage(), slept);
        size_t dormant = 0;
        for (auto const& page : laid.pages())
            dormant += page.dormant;
        EXPECT_EQ(dormant, slept);
        // Each went with its shaped record and its line's text; a shed line's characters were
        // read through a buffer that stays for the thread's next line.
        constexpr size_t characters_buffer = 4096;
        EXPECT_GE(before + characters_buffer - std::min(before, after), slept * 250);
        // A reader sees the pages as they were.
        EXPECT_EQ(laid.rendered(), awake);
        // Put to sleep again, nothing more goes.
        EXPECT_EQ(laid.sleep_all(), 0u);

        size_t woke = 0;
        for (size_t i = 0; i < laid.pages().size(); ++i)
            woke += DormantPages::wake(laid.layout, i);
        EXPECT_EQ(woke, slept);
        EXPECT_EQ(laid.dormant_in_stage(), 0u);
        EXPECT_EQ(laid.rendered(), awake);
        // The pages share the stage's records again.
        size_t placed = 0;
        for (auto const& page : laid.pages()) {
            EXPECT_EQ(page.dormant, 0u);
            for (auto const& node : page.body) {
                EXPECT_NE(node.kind(), LayoutNodeKind::Dormant);
                placed += node.as_placed() && node.as_placed()->shaped.use_count() == 2 ? 1 : 0;
            }
        }
        EXPECT_GE(placed, slept);
    }
}

// A long body shaped whole sleeps a stretch at a time as it is shaped: its paragraphs of one
// bare line are dormant in the stage before pagination reads them, and the pages are those of
// the body shaped awake, as readers render them and as they wake where they stand. The
// generated body sleeps in stretches of 64 on four threads; the agreements' in stretches of 4,
// beside a drawing in the header of every page (design partner) or in the body (the report
// and the drawing).
TEST(SleepingPages, ABodySleepingAsItIsShapedLaysOutThePagesOfTheBodyShapedAwake)
{
    struct Case {
        char const* name;
        // The least that sleep: most of the agreements' paragraphs have spacing their
        // neighbours change.
        size_t asleep;
        // Some of them on a page with a drawing that text goes beside.
        bool beside_drawings;
    };
    Case const cases[] = {
        { nullptr, 400, false },
        { "legal/openagreements-restrictive-covenant-colorado.docx", 1, false },
        { "legal/common-paper-design-partner-agreement.docx", 10, true },
        { "poi/bib-chernigovka.netdo.ru_download_docs_17459.docx", 0, false },
        { "poi/drawing.docx", 10, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "generated");
        docx::Docx document = c.name ? open_corpus_document(c.name) : clause_document(600);
        SleepyLayout awake(document.clone());
        SleepyLayout sleeping(std::move(document), c.name ? 16 : 256, 4);
        ASSERT_GT(awake.pages().size(), 1u);
        ASSERT_EQ(sleeping.pages().size(), awake.pages().size());
        EXPECT_EQ(awake.dormant_in_stage(), 0u);
        size_t const asleep = sleeping.dormant_in_stage();
        EXPECT_GE(asleep, c.asleep);
        auto const& awake_starts = awake.layout.package.paginated()->starts;
        auto const& sleeping_starts = sleeping.layout.package.paginated()->starts;
        ASSERT_EQ(sleeping_starts.size(), awake_starts.size());
        size_t dormant = 0;
        size_t beside_drawings = 0;
        for (size_t i = 0; i < awake_starts.size(); ++i) {
            EXPECT_EQ(sleeping_starts[i].node, awake_starts[i].node) << i;
            dormant += sleeping.pages()[i].dormant;
            beside_drawings += sleeping.pages()[i].wraps.empty() ? 0 : sleeping.pages()[i].dormant;
        }
        if (c.beside_drawings) {
            EXPECT_GT(beside_drawings, 0u);
        }
        // The pages place the dormant paragraphs as they stand, nearly all of them: one the
        // page's foot cuts is shaped again.
        EXPECT_GE(dormant + awake.pages().size(), asleep);
        EXPECT_LE(dormant, asleep);
        EXPECT_EQ(sleeping.rendered(), awake.rendered());
        for (size_t i = 0; i < sleeping.pages().size(); ++i)
            DormantPages::wake(sleeping.layout, i);
        for (auto const& page : sleeping.pages())
            EXPECT_EQ(page.dormant, 0u);
        EXPECT_EQ(sleeping.rendered(), awake.rendered());
    }
}

TEST(SleepingPages, AnEditBeforeOrAmongSleepingPagesLaysOutThePagesAFreshLayoutLaysOut)
{
    struct Case {
        char const* name;
        size_t at;
        int inserted;
        int removed;
        bool changed;
    };
    Case const cases[] = {
        { "a clause put in on the first page", 2, 1, 0, false },
        { "three put in on a middle page", 200, 3, 0, false },
        { "one taken out", 5, 0, 1, false },
        { "one typed in", 150, 0, 0, true },
        { "a long clause typed in", 140, 0, 0, true },
    };
    // The edit made to a model, as the editor tells the layout of it.
    auto edit = [](Case const& c, docx::Docx& model) {
        auto& body = model.document.body.children;
        EditSummary summary;
        for (int k = 0; k < c.removed; ++k) {
            body.erase(body.begin() + static_cast<std::ptrdiff_t>(c.at));
            summary.removed.push_back(BlockLocation { StoryKind::Body, {}, 0, c.at });
        }
        for (int k = 0; k < c.inserted; ++k) {
            body.insert(body.begin() + static_cast<std::ptrdiff_t>(c.at) + k, docx::parse_fixed_element(numbered_clause(1000 + static_cast<size_t>(k))));
            summary.inserted.push_back(BlockLocation { StoryKind::Body, {}, 0, c.at + static_cast<size_t>(k) });
        }
        if (c.changed) {
            body[c.at] = docx::parse_fixed_element(numbered_clause(c.at % 7 == 0 ? 700 : 701));
            summary.changed.push_back(BlockLocation { StoryKind::Body, {}, 0, c.at });
        }
        return summary;
    };
    size_t taken_over_asleep = 0;
    for (auto const& c : cases) {
        SleepyLayout laid(clause_document(600));
        ASSERT_GT(laid.sleep_all(), 100u) << c.name;
        laid.layout.edit_summary = edit(c, laid.model);
        laid.frames();
        ASSERT_EQ(laid.layout.package.stage(), LayoutStage::Paginated) << c.name;
        // Pages taken over asleep still find what their paragraphs stand for.
        for (auto const& page : laid.pages())
            taken_over_asleep += page.dormant > 0 ? 1 : 0;

        auto model = clause_document(600);
        (void)edit(c, model);
        SleepyLayout fresh(std::move(model));
        EXPECT_EQ(laid.pages().size(), fresh.pages().size()) << c.name;
        EXPECT_EQ(laid.rendered(), fresh.rendered()) << c.name;
    }
    EXPECT_GT(taken_over_asleep, 0u);
}
