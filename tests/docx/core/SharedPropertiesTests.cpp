/*
 * Short WordprocessingML strings are read into elements, and the tests check when run and
 * paragraph properties sit behind one shared handle and when the element owns them. Sharing arises
 * here from interning in a PropertiesPool, from cloning while a SharingCopies scope is alive, from
 * reading repeated property blocks, and from handing a value over with `share_rpr` or `share_ppr`.
 * Two handles compare equal when they hold the same copy, not merely equal content. The non-const
 * `rpr()` and `ppr()` give the element properties of its own, so the order of calls matters and
 * checks that must not disturb sharing go through const access.
 */
#include "docx/core/SharedProperties.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"

#include "ReadHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace quarvel::docx;
using quarvel::docx::test::read;

namespace {

// The runs of a paragraph read from `runs`.
std::vector<R const*> read_runs_of(Element const& paragraph)
{
    // The pointers lead into the paragraph's own children, so they hold only while the paragraph
    // lives and its list of children is not altered. Being const, they select the const `rpr()`,
    // which leaves a shared value shared.
    std::vector<R const*> runs;
    // The element must be a paragraph, because the result of `as<P>()` is used unchecked; children
    // that are not runs are skipped.
    for (auto const& child : paragraph.as<P>()->children) {
        if (auto const* run = child.as<R>())
            runs.push_back(run);
    }
    return runs;
}

}

// Each pair is interned in turn, and identity of the two handles is compared with the pool's
// count, so a wrong merge and a missed merge both show.
TEST(PropertiesPool, EqualValuesShareOneCopyAndOthersDoNot)
{
    struct Case {
        char const* first;
        char const* second;
        bool shared;
    };
    // An empty element equals its open-and-close form. A differing attribute value, a differing
    // child, one extra attribute or another root name each keep the values apart; the last pair
    // has the same child under `w:pPr` and `w:rPr`.
    Case const cases[] = {
        { "<w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>", "<w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>", true },
        { "<w:rPr/>", "<w:rPr></w:rPr>", true },
        { "<w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>", "<w:rPr><w:b/><w:sz w:val=\"22\"/></w:rPr>", false },
        { "<w:rPr><w:b/></w:rPr>", "<w:rPr><w:i/></w:rPr>", false },
        { "<w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr>", "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/></w:rPr>", false },
        { "<w:pPr><w:jc w:val=\"both\"/></w:pPr>", "<w:rPr><w:jc w:val=\"both\"/></w:rPr>", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        // A new pool for each pair makes the size meaningful: 1 when the second value found the
        // first, 2 when it was added beside it.
        PropertiesPool pool;
        auto first = read(c.first);
        auto second = read(c.second);
        ASSERT_TRUE(first.root && second.root);
        SharedElement a = pool.intern(*first.root);
        // The first value is passed without a move because its text is needed again below; the
        // second is moved in, so both ways of handing over a value must find the same copy.
        SharedElement b = pool.intern(std::move(*second.root));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a == b, c.shared);
        EXPECT_EQ(pool.size(), c.shared ? 1u : 2u);
        // Each value reads as what it was made from.
        EXPECT_EQ(write_element_to_string(*a), first.written());
        // Interning a value that is already the pool's gives back the same handle instead of a
        // further copy.
        EXPECT_EQ(pool.intern(*a), a);
    }
}

// The handles go through copy, move and reset while the pool exists, and the value is then read
// after the pool and the first handle are destroyed.
TEST(PropertiesPool, AValueLivesWhileAnyHolderHoldsIt)
{
    auto properties = read("<w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>");
    ASSERT_TRUE(properties.root);
    // The expected text is taken up front as a plain string, so the later comparisons do not
    // depend on the pool or its handles.
    std::string const written = properties.written();
    SharedElement kept;
    SharedElement moved;
    {
        PropertiesPool pool;
        SharedElement value = pool.intern(*properties.root);
        ASSERT_TRUE(value);
        kept = value;
        EXPECT_EQ(kept, value);
        EXPECT_EQ(kept.get(), value.get());
        SharedElement taken = value;
        moved = std::move(taken);
        // A moved-from handle is empty, both as a condition and compared with null.
        EXPECT_FALSE(taken);
        EXPECT_EQ(taken, nullptr);
        // Holders on several threads take and drop copies at once.
        std::vector<std::thread> threads;
        // Four threads make 2000 rounds each, so 8000 copies are taken from the one handle and
        // dropped. An unbalanced count of holders could free the value early, and the reads after
        // the block would then fail.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&value] {
                for (int n = 0; n < 2000; ++n) {
                    SharedElement copy = value;
                    SharedElement other = std::move(copy);
                    other.reset();
                }
            });
        }
        // The threads refer to `value` by reference, so they must be joined before the block ends;
        // destroying a thread that is still joinable would also end the program.
        for (auto& thread : threads)
            thread.join();
    }
    // The pool and the first holder are gone: the copies still read the value.
    ASSERT_TRUE(kept && moved);
    EXPECT_EQ(kept, moved);
    EXPECT_EQ(write_element_to_string(*kept), written);
    // Dropping one of the two remaining handles must leave the other able to read the value.
    kept.reset();
    EXPECT_FALSE(kept);
    EXPECT_EQ(write_element_to_string(*moved), written);
    EXPECT_TRUE(moved->is(Kind::RPr));
}

// A paragraph that owns its properties is cloned with and without sharing, then the sharing copy
// is changed piece by piece while a second copy and the source are watched.
TEST(PropertiesPool, CopiesMadeWhileSharingTakeThePoolsValuesAndAChangeTouchesOnlyItsOwner)
{
    auto paragraph = read("<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>"
                          "<w:r><w:rPr><w:b/></w:rPr><w:t>one</w:t></w:r>"
                          "<w:r><w:rPr><w:b/></w:rPr><w:t>two</w:t></w:r>"
                          "<w:r><w:rPr><w:i/></w:rPr><w:t>three</w:t></w:r>"
                          "<w:r><w:t>four</w:t></w:r></w:p>");
    ASSERT_TRUE(paragraph.root);
    std::string const written = paragraph.written();
    // Properties asked for change are the element's own.
    (void)paragraph.root->as<P>()->ppr();
    // The calls are made for their effect alone. Reading already shares properties, so without
    // them the source would start with shared values and the clone would say nothing about the
    // pool. The fourth run has no properties and must stay that way.
    for (auto& child : paragraph.root->as<P>()->children)
        (void)child.as<R>()->rpr();
    ASSERT_FALSE(std::as_const(*paragraph.root).as<P>()->shared_ppr());

    PropertiesPool pool;
    std::optional<Element> copy;
    {
        // Sharing lasts as long as this object does, so the clone is made inside the block and
        // stored in a variable that outlives it.
        SharingCopies sharing(&pool);
        copy = paragraph.root->clone();
    }
    // Outside the scope copies are deep again.
    Element plain = paragraph.root->clone();
    EXPECT_FALSE(plain.as<P>()->shared_ppr());

    auto runs = read_runs_of(*copy);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(copy->as<P>()->shared_ppr());
    ASSERT_TRUE(runs[0]->shared_rpr() && runs[1]->shared_rpr() && runs[2]->shared_rpr());
    EXPECT_EQ(runs[0]->shared_rpr(), runs[1]->shared_rpr());
    EXPECT_NE(runs[0]->shared_rpr(), runs[2]->shared_rpr());
    EXPECT_FALSE(runs[3]->shared_rpr());
    EXPECT_FALSE(runs[3]->rpr());
    // Three values are pooled: the paragraph's alignment, bold and italic. The two bold runs count
    // once, and the run without properties adds nothing.
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(write_element_to_string(*copy), written);
    // A copy of a copy shares the same values, whether a pool is active or not.
    Element again = copy->clone();
    EXPECT_EQ(read_runs_of(again)[0]->shared_rpr(), runs[0]->shared_rpr());
    EXPECT_EQ(again.as<P>()->shared_ppr(), copy->as<P>()->shared_ppr());

    // Changing the first run's properties gives it its own; the second and the pool keep the old value.
    SharedElement const old_value = runs[0]->shared_rpr();
    // This is the same run as `runs[0]`, now reached for change.
    auto* first = copy->as<P>()->children[0].as<R>();
    // Asking for changeable properties first copies the shared bold value into the run; bold is
    // then removed from that copy and italic added, leaving the pooled value alone.
    first->ensure_rpr().remove_children(Kind::B);
    first->ensure_rpr().ensure<I>();
    EXPECT_FALSE(first->shared_rpr());
    EXPECT_TRUE(first->rpr()->i());
    EXPECT_FALSE(first->rpr()->b());
    EXPECT_EQ(runs[1]->shared_rpr(), old_value);
    EXPECT_TRUE(runs[1]->rpr()->b());
    EXPECT_FALSE(runs[1]->rpr()->i());
    EXPECT_EQ(write_element_to_string(*old_value), "<w:rPr><w:b /></w:rPr>");
    // The copy of the copy held the same bold value and must not see the change either.
    EXPECT_TRUE(read_runs_of(again)[0]->rpr()->b());

    // So does the paragraph's.
    copy->as<P>()->ensure_ppr().remove_children(Kind::Jc);
    EXPECT_FALSE(copy->as<P>()->shared_ppr());
    EXPECT_FALSE(copy->as<P>()->ppr()->jc());
    EXPECT_TRUE(std::as_const(again).as<P>()->ppr()->jc());

    // Replacing or clearing drops the shared value.
    auto* second = copy->as<P>()->children[1].as<R>();
    second->clear_rpr();
    EXPECT_FALSE(std::as_const(*second).rpr());
    auto* third = copy->as<P>()->children[2].as<R>();
    // Even empty properties set this way belong to the run, so there is no shared handle
    // afterwards.
    third->set_rpr(RPr {});
    EXPECT_FALSE(third->shared_rpr());
    // The source paragraph still writes its first text after all the changes to its copies.
    EXPECT_EQ(paragraph.written(), written);
}

TEST(PropertiesPool, RunsAndParagraphsReadWithTheSameBytesOfPropertiesShareThem)
{
    auto body = read("<w:body>"
                     "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>one</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>two</w:t></w:r></w:p>"
                     "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b /></w:rPr><w:t>three</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>four</w:t></w:r></w:p>"
                     "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:t>five</w:t></w:r><w:r><w:t>six</w:t></w:r></w:p>"
                     "</w:body>");
    ASSERT_TRUE(body.root);
    auto const paragraphs = *std::as_const(*body.root).children();
    ASSERT_EQ(paragraphs.size(), 3u);
    auto first = read_runs_of(paragraphs[0]);
    auto second = read_runs_of(paragraphs[1]);
    auto third = read_runs_of(paragraphs[2]);
    ASSERT_TRUE(first[0]->shared_rpr() && first[1]->shared_rpr() && second[0]->shared_rpr() && second[1]->shared_rpr());
    // The same bytes share one value; other bytes, even of the same value, and other values do not.
    EXPECT_EQ(first[0]->shared_rpr(), first[1]->shared_rpr());
    // The two runs differ only in the blank in `<w:b />`. Reading matches the bytes of the block,
    // which is stricter than `intern`, where differently spelt but equal elements meet in one
    // copy.
    EXPECT_NE(first[0]->shared_rpr(), second[0]->shared_rpr());
    EXPECT_NE(first[0]->shared_rpr(), second[1]->shared_rpr());
    EXPECT_EQ(paragraphs[0].as<P>()->shared_ppr(), paragraphs[1].as<P>()->shared_ppr());
    EXPECT_NE(paragraphs[0].as<P>()->shared_ppr(), paragraphs[2].as<P>()->shared_ppr());
    // Properties given twice are merged into the run's own, the later in effect.
    EXPECT_FALSE(third[0]->shared_rpr());
    ASSERT_TRUE(third[0]->rpr());
    EXPECT_TRUE(third[0]->rpr()->i());
    EXPECT_FALSE(third[1]->rpr());
    // Everything is written back as read (a section's properties after it).
    EXPECT_EQ(body.written().substr(0, body.written().find("<w:sectPr")), "<w:body>"
                              "<w:p><w:pPr><w:jc w:val=\"both\" /></w:pPr><w:r><w:rPr><w:b /></w:rPr><w:t>one</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>two</w:t></w:r></w:p>"
                              "<w:p><w:pPr><w:jc w:val=\"both\" /></w:pPr><w:r><w:rPr><w:b /></w:rPr><w:t>three</w:t></w:r><w:r><w:rPr><w:i /></w:rPr><w:t>four</w:t></w:r></w:p>"
                              "<w:p><w:pPr><w:jc w:val=\"left\" /></w:pPr><w:r><w:rPr><w:b /></w:rPr><w:rPr><w:i /></w:rPr><w:t>five</w:t></w:r><w:r><w:t>six</w:t></w:r></w:p>");

    // A change to one run's properties leaves the run that shared them as it was.
    auto* changed = body.root->children_mut()->front().as<P>()->children[0].as<R>();
    // The run had shared its bold value with the next one, so italic must land in a copy that
    // belongs to this run alone.
    changed->ensure_rpr().ensure<I>();
    EXPECT_TRUE(std::as_const(*changed).rpr()->i());
    EXPECT_FALSE(first[1]->rpr()->i());
    EXPECT_TRUE(first[1]->rpr()->b());
}

TEST(HeldProperties, ARunOrParagraphSharingAValueHoldsOneWordAndEveryChangeKeepsWhatWasReadAsRead)
{
    // A holder is exactly one pointer wide, so whatever else a run or paragraph needs for its
    // properties must live outside it.
    static_assert(sizeof(HeldProperties) == sizeof(void*));
    PropertiesPool pool;
    auto underline = read("<w:rPr><w:u w:val=\"single\"/></w:rPr>");
    ASSERT_TRUE(underline.root);
    SharedElement const underlined = pool.intern(*underline.root);
    // Two property blocks make the forms distinguishable: written as read there are two `w:rPr`
    // elements, written from the merged value only one.
    auto run_element = read("<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:t>five</w:t></w:r>");
    ASSERT_TRUE(run_element.root);
    std::string const as_read = "<w:r><w:rPr><w:b /></w:rPr><w:rPr><w:i /></w:rPr><w:t>five</w:t></w:r>";
    ASSERT_EQ(run_element.written(), as_read);

    struct Step {
        char const* name;
        // A plain function pointer takes only lambdas without captures, so the shared value is
        // passed in as an argument.
        void (*change)(R&, SharedElement const& underlined);
        char const* written; // null: as read
        bool shared;
        bool own;
        bool block;
    };
    // The steps build on one another and must run in this order. The third adds italic to the
    // underline given in the second, and italic is written first although it was added later.
    // Merely asking for change, as in the first step, still writes the run as read.
    Step const steps[] = {
        { "asked for change", [](R& run, SharedElement const&) { (void)run.rpr(); }, nullptr, false, true, true },
        { "given a shared value", [](R& run, SharedElement const& value) { run.share_rpr(value); }, "<w:r><w:rPr><w:u w:val=\"single\" /></w:rPr><w:t>five</w:t></w:r>", true, false, true },
        { "the value copied for change", [](R& run, SharedElement const&) { run.ensure_rpr().ensure<I>(); }, "<w:r><w:rPr><w:i /><w:u w:val=\"single\" /></w:rPr><w:t>five</w:t></w:r>", false, true, true },
        { "cleared", [](R& run, SharedElement const&) { run.clear_rpr(); }, "<w:r><w:t>five</w:t></w:r>", false, false, true },
        { "set anew", [](R& run, SharedElement const&) { run.set_rpr(RPr {}); run.ensure_rpr().ensure<B>(); }, "<w:r><w:rPr><w:b /></w:rPr><w:t>five</w:t></w:r>", false, true, true },
    };
    // The run as read, and its copy made while sharing: the copy holds the pool's value beside
    // the properties as read, and is written as read.
    std::optional<Element> copy;
    {
        SharingCopies sharing(&pool);
        copy = run_element.root->clone();
    }
    ASSERT_TRUE(copy->as<R>()->shared_rpr());
    EXPECT_FALSE(copy->as<R>()->own_rpr());
    EXPECT_EQ(write_element_to_string(*copy), as_read);
    // This handle keeps the merged value alive and comparable after the steps have replaced it in
    // the copy.
    SharedElement const merged = copy->as<R>()->shared_rpr();
    EXPECT_EQ(write_element_to_string(*merged), "<w:rPr><w:b /><w:i /></w:rPr>");
    // One run starts with its own properties and the other with a shared value; both must pass
    // through the same states.
    for (auto* run : { run_element.root->as<R>(), copy->as<R>() }) {
        for (auto const& step : steps) {
            SCOPED_TRACE(step.name);
            step.change(*run, underlined);
            // Writing needs the whole element, so the one that contains the current run is picked.
            Element const* held = run == copy->as<R>() ? &*copy : &*run_element.root;
            EXPECT_EQ(write_element_to_string(*held), step.written ? std::string(step.written) : as_read);
            EXPECT_EQ(static_cast<bool>(run->shared_rpr()), step.shared);
            EXPECT_EQ(run->own_rpr() != nullptr, step.own);
            // The properties as read stay beside whatever the run holds.
            EXPECT_EQ(run->properties_block_bytes() != 0, step.block);
        }
    }
    // The shared values never changed through their holders.
    EXPECT_EQ(write_element_to_string(*underlined), "<w:rPr><w:u w:val=\"single\" /></w:rPr>");
    EXPECT_EQ(write_element_to_string(*merged), "<w:rPr><w:b /><w:i /></w:rPr>");

    // Without properties as read, a shared value is the word alone and own properties a block.
    auto paragraph = read("<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r></w:p>");
    ASSERT_TRUE(paragraph.root);
    auto& p = *paragraph.root->as<P>();
    ASSERT_TRUE(p.shared_ppr());
    EXPECT_EQ(p.properties_block_bytes(), 0u);
    EXPECT_EQ(p.children[0].as<R>()->properties_block_bytes(), 0u);
    EXPECT_EQ(p.children[1].as<R>()->properties_block_bytes(), 0u);
    SharedElement const both = p.shared_ppr();
    (void)p.ppr();
    EXPECT_FALSE(p.shared_ppr());
    EXPECT_NE(p.properties_block_bytes(), 0u);
    p.share_ppr(both);
    // Sharing a value again gives up the block that the paragraph's own properties needed, and the
    // size returns to zero.
    EXPECT_EQ(p.properties_block_bytes(), 0u);
    EXPECT_EQ(p.shared_ppr(), both);
    p.clear_ppr();
    EXPECT_EQ(p.properties_block_bytes(), 0u);
    EXPECT_FALSE(std::as_const(p).ppr());
    p.children[1].as<R>()->share_rpr(p.children[0].as<R>()->shared_rpr());
    // Moving a paragraph moves its word.
    Element moved = Element::make<P>(std::move(p));
    // The paragraph's properties were cleared before the move, so no `w:pPr` is written, and the
    // second run now shows the bold value it was given from the first.
    EXPECT_EQ(write_element_to_string(moved), "<w:p><w:r><w:rPr><w:b /></w:rPr><w:t>one</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>two</w:t></w:r></w:p>");
    EXPECT_EQ(moved.as<P>()->children[0].as<R>()->shared_rpr(), moved.as<P>()->children[1].as<R>()->shared_rpr());
}
