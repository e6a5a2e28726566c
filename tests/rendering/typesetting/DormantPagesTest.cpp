// Pages laid out from a shaped stage whose bare one-line body paragraphs went dormant, against
// the pages of the stage as shaped: pagination places the dormant paragraphs that fit as they
// are, shapes the others again where it reads them, and lays out the same pages.
#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutDump.h"
#include "rendering/LayoutPackage.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/shaping/Shaped.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/typesetting/PageRenderer.h"
#include "rendering/typesetting/Paginator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

// Shapes the dormant paragraphs of pages laid out from `shaped` again, as a layout's waker does.
class StageWaker final : public PageWaker {
public:
    StageWaker(Shaped const& shaped, FontSetSlot& slot)
        : m_shaped(shaped)
        , m_slot(slot)
    {
    }
    std::shared_ptr<ShapedParagraph const> wake(DormantParagraph const& dormant, uint64_t first_node) const override
    {
        uint64_t index = first_node + dormant.node;
        for (size_t s = 0; s < m_shaped.framed.sections.size(); ++s) {
            auto const& body = m_shaped.framed.sections[s].body;
            if (index < body.size()) {
                Shaper shaper(m_slot, 1, false);
                return shaper.wake(dormant, body[index], s).shared_paragraph();
            }
            index -= body.size();
        }
        return nullptr;
    }
    void detach() override { }

private:
    Shaped const& m_shaped;
    FontSetSlot& m_slot;
};

// The pages' dormant paragraphs woken through `waker` where they are read.
void wake_through(PageList& pages, std::shared_ptr<PageWaker const> const& waker)
{
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].dormant > 0)
            pages.in_place(i).waker = waker;
    }
}

std::string dump_pages(PageList const& pages)
{
    std::array<float, 2> extent {};
    return LayoutDump::dump(PageRenderer::render_pages(pages, extent));
}

std::string dump_starts(std::vector<PageStart> const& starts)
{
    std::ostringstream out;
    for (auto const& start : starts)
        out << start.section << ' ' << start.node << ' ' << start.item << ' ' << start.page_number << ' ' << start.space_before << ' ' << start.resumable << ' ' << start.looked_ahead_to << '\n';
    return out.str();
}

struct Compared {
    size_t documents { 0 };
    size_t dormant { 0 };
    size_t placed_dormant { 0 };
};

void compare_pages(std::filesystem::path const& path, Compared& compared)
{
    rendering::test::LaidOutDocument laid(path);
    Shaped* shaped = laid.shaped();
    if (!shaped)
        return;
    auto slot = laid.slot();
    ASSERT_TRUE(slot) << path;
    bool const marks = laid.context.show_formatting_marks;
    auto const awake = Paginator::paginate_with_starts(*shaped, *slot, 1, marks);
    auto const awake_pages = dump_pages(awake.pages);
    auto const awake_taken = Paginator::paginate(*shaped, *slot, 1, marks);

    size_t dormant = 0;
    for (auto& section : shaped->sections) {
        for (auto& node : section.body)
            dormant += node.go_dormant() ? 1 : 0;
    }
    compared.dormant += dormant;
    ++compared.documents;
    // The stage's own nodes and those taken out of it for one pagination.
    auto woken = Paginator::paginate_with_starts(*shaped, *slot, 1, marks);
    auto const waker = std::make_shared<StageWaker>(*shaped, *slot);
    wake_through(woken.pages, waker);
    EXPECT_EQ(woken.pages.size(), awake.pages.size()) << path;
    EXPECT_EQ(dump_starts(woken.starts), dump_starts(awake.starts)) << path;
    EXPECT_EQ(dump_pages(woken.pages), awake_pages) << path;
    auto const taken = Paginator::paginate(*shaped, *slot, 1, marks);
    ASSERT_EQ(taken.size(), awake_taken.size()) << path;
    std::array<float, 2> extent {};
    EXPECT_EQ(LayoutDump::dump(PageRenderer::render_pages(taken, extent)), LayoutDump::dump(PageRenderer::render_pages(awake_taken, extent))) << path;
    // The pages place many dormant paragraphs as they are, unshaped, exactly where they
    // placed them shaped (the dump rounds).
    for (size_t p = 0; p < std::min(woken.pages.size(), awake.pages.size()); ++p) {
        compared.placed_dormant += woken.pages[p].dormant;
        auto const& now = woken.pages[p].body;
        auto const& before = awake.pages[p].body;
        ASSERT_EQ(now.size(), before.size()) << path << " page " << p;
        for (size_t n = 0; n < now.size(); ++n) {
            auto const* placed = before[n].as_placed();
            auto const* dormant = now[n].as_dormant();
            if (!placed || !dormant)
                continue;
            EXPECT_EQ(dormant->top, placed->top) << path << " page " << p;
            EXPECT_EQ(dormant->placed_before, placed->space_before) << path << " page " << p;
            EXPECT_EQ(now[n].height(), before[n].height()) << path << " page " << p;
        }
    }
}

}

TEST(DormantPages, PaginationOfDormantParagraphsLaysOutTheSamePagesExactly)
{
    // The documents the corpus pagination compares with LibreOffice and the agreements:
    // columns balanced, keep-with-next chains, page breaks before, sections of their own.
    auto const documents = rendering::test::reference_and_legal_documents();
    ASSERT_FALSE(documents.empty());
    Compared compared;
    for (auto const& path : documents)
        compare_pages(path, compared);
    EXPECT_GT(compared.documents, documents.size() / 2);
    EXPECT_GT(compared.dormant, 1000u);
    EXPECT_GT(compared.placed_dormant, compared.dormant / 4);
}

TEST(DormantPages, OnlyABareParagraphOfOneLineGoesDormantAndItKeepsItsHeight)
{
    auto documents = quarvel::test::files_with_extension(quarvel::test::shared_corpus_file("docx/legal"), ".docx");
    ASSERT_FALSE(documents.empty());
    rendering::test::LaidOutDocument laid(documents.front());
    Shaped* shaped = laid.shaped();
    ASSERT_TRUE(shaped);
    size_t slept = 0;
    size_t kept = 0;
    for (auto& section : shaped->sections) {
        for (auto& node : section.body) {
            auto const* paragraph = node.as_paragraph();
            auto const* line = paragraph && paragraph->items.size() == 1 ? paragraph->items.front().as_line() : nullptr;
            bool const one_line = line && line->row_text && line->bare();
            bool const whole = one_line && !paragraph->is_split && !paragraph->joined_above && !paragraph->joined_below && !line->closes_segment && !line->breaks_column;
            float const height = node.height();
            docx::BlockId const id = paragraph ? paragraph->block_id : 0;
            bool const went = node.go_dormant();
            EXPECT_EQ(went, whole);
            if (!went) {
                ++kept;
                continue;
            }
            ++slept;
            ASSERT_EQ(node.kind(), LayoutNodeKind::Dormant);
            EXPECT_EQ(node.height(), height);
            EXPECT_EQ(node.min_height(), height);
            EXPECT_EQ(node.as_dormant()->block_id, id);
            EXPECT_FALSE(node.holds_notes());
            // A dormant node goes dormant once.
            EXPECT_FALSE(node.go_dormant());
            EXPECT_EQ(node.clone().height(), height);
        }
    }
    EXPECT_GT(slept, 0u);
    EXPECT_GT(kept, 0u);
}
