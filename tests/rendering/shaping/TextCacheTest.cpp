/*
 * Tests that laid-out texts are shared between equal inputs, kept apart for different ones,
 * dropped when unused and held within a byte budget, on one thread and on several. Most tests
 * shape small paragraphs through a Shaper and then look into the slot it was given, whose
 * text_cache, text_cache_bytes and text_cache_budget they read or set directly. Reuse is told by
 * identity: two paragraphs that point to the same job were laid out once. The last test leaves the
 * Shaper out and drives TextCache::row_texts and a Sharing by hand.
 */
#include "rendering/LayoutDump.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/shaping/ShapingFixture.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The same options go into each call of shape_paragraph, so a difference between two results comes
// from the paragraph or the state of the cache.
ShapeOptions const body_options { 0, PageNumbers::AsFramed, 0 };

// Needs a paragraph whose first item is a line: an empty item list throws, and the line pointer is
// used unchecked. The returned pointer keeps the job alive, so while a test holds it no later job
// can appear at the same address and pass for a reused one.
std::shared_ptr<TextLayoutJob const> job_of(ShapedParagraph const& paragraph)
{
    return paragraph.items.at(0).as_line()->row_text->job;
}

}

TEST(TextCache, EqualInputsShareOneLaidOutText)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    FramedParagraph framed = mono_paragraph({ "the same words" });
    framed.change_format([&](ParagraphFormat& format) { format.tab_stops = { { 20 }, { 40 } }; });
    ShapedParagraph first = shaper.shape_paragraph(framed, body_options);
    FramedParagraph twin = framed;
    // The block id is no input to the text layout, so a paragraph that differs in nothing else
    // must find the same entry.
    twin.block_id = 99;
    ShapedParagraph second = shaper.shape_paragraph(twin, body_options);
    EXPECT_EQ(job_of(first), job_of(second));
    EXPECT_EQ(slot->text_cache.size(), 1u);
    EXPECT_EQ(slot->text_cache.begin()->second.generation, slot->generation);
}

TEST(TextCache, DifferentWrapWidthsTabStopsOrJustificationAreLaidOutApart)
{
    // Each function changes one property of a copy of the base paragraph; its index is printed on
    // failure, so new cases are best added at the end.
    std::function<void(FramedParagraph&)> const changes[] = {
        [](FramedParagraph& p) { p.change_format([&](ParagraphFormat& format) { format.wrap_width = 50; }); },
        [](FramedParagraph& p) { p.change_format([&](ParagraphFormat& format) { format.tab_stops = { { 30 } }; }); },
        [](FramedParagraph& p) { p.change_format([&](ParagraphFormat& format) { format.tab_stops = { { 20 }, { 40, TabAlignment::End } }; }); },
        [](FramedParagraph& p) { p.change_format([&](ParagraphFormat& format) { format.tab_stops = { { 20 }, { 40, TabAlignment::Start, TabLeader::Dot } }; }); },
        [](FramedParagraph& p) { p.change_format([&](ParagraphFormat& format) { format.justification = 1; }); },
        [](FramedParagraph& p) {
            RunFormat bold = p.segments[0].sections[0].format;
            bold.bold = true;
            p.segments[0].sections[0].format = bold;
        },
        [](FramedParagraph& p) { p.segments[0].sections[0].leading_space = 5; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // A fresh slot for each change lets the size of 2 below count this pair alone, without
        // texts left by earlier changes.
        auto slot = test_slot();
        Shaper shaper(*slot, 1, false);
        FramedParagraph framed = mono_paragraph({ "some words to wrap" });
        FramedParagraph changed = framed;
        changes[i](changed);
        ShapedParagraph first = shaper.shape_paragraph(framed, body_options);
        ShapedParagraph second = shaper.shape_paragraph(changed, body_options);
        EXPECT_NE(job_of(first), job_of(second)) << i;
        EXPECT_EQ(slot->text_cache.size(), 2u) << i;
    }
}

TEST(TextCache, TheKeyCoversEveryInput)
{
    // Bytes 0 to 5 span the whole of "hello".
    TextSection section { format("mono", 10), 0, 5, 0 };
    std::vector<TextSection> sections { section };
    std::vector<TabStop> stops { { 10 } };
    TextLayoutInputs const base { "hello", sections, 100, 0, stops, Justification::Left };
    uint64_t const key = TextCache::key(base);

    std::vector<TextSection> bold = sections;
    bold[0].format.edit().bold = true;
    std::vector<TextSection> colour = sections;
    colour[0].format.edit().color = quarvel::stdx::Color { 1, 0, 0, 255 };
    std::vector<TextSection> family = sections;
    family[0].format.edit().font_family = FontFamily::named("serif");
    std::vector<TextSection> range = sections;
    // The text stays "hello" while its section now ends after "hell", so the key must take in the
    // range and not just the text and format.
    range[0].byte_end = 4;
    std::vector<TabStop> other_stops { { 11 } };
    std::vector<TabStop> centred { { 10, TabAlignment::Centre } };
    std::vector<TabStop> dotted { { 10, TabAlignment::Start, TabLeader::Dot } };
    // All eleven start equal to the base and each then gets one field changed. An element left
    // unchanged would have the base's key and fail the loop below, so the number of copies must
    // match the assignments.
    TextLayoutInputs variants[] = { base, base, base, base, base, base, base, base, base, base, base };
    // The same length as "hello", so a key that took in just the length would not pass.
    variants[0].text = "hellp";
    variants[1].sections = bold;
    variants[2].sections = colour;
    variants[3].sections = family;
    variants[4].sections = range;
    variants[5].wrap_width = 101;
    variants[6].formatting_marks = 1;
    variants[7].tab_stops = other_stops;
    variants[8].justification = Justification::Both;
    variants[9].tab_stops = centred;
    variants[10].tab_stops = dotted;
    for (size_t i = 0; i < std::size(variants); ++i)
        EXPECT_NE(TextCache::key(variants[i]), key) << i;

    // -0 and +0 are one value.
    TextLayoutInputs negative_zero = base;
    negative_zero.wrap_width = 0;
    TextLayoutInputs positive_zero = base;
    positive_zero.wrap_width = -0.0f;
    // The two zeros compare equal as floats but differ in their sign bit, so a key made from the
    // raw bits would lay out one text twice.
    EXPECT_EQ(TextCache::key(negative_zero), TextCache::key(positive_zero));
}

TEST(TextCache, AHitIsCheckedSoThatACollidingKeyNeverShowsAnotherText)
{
    auto slot = test_slot();
    // Forces the collision: every text now gets one key, so just a comparison of the inputs
    // themselves can tell a true hit from a false one.
    slot->keying = TextCacheKeying::SameKeyForAll;
    Shaper shaper(*slot, 1, false);
    ShapedParagraph first = shaper.shape_paragraph(mono_paragraph({ "first paragraph" }), body_options);
    ShapedParagraph second = shaper.shape_paragraph(mono_paragraph({ "second one" }), body_options);
    ShapedParagraph first_again = shaper.shape_paragraph(mono_paragraph({ "first paragraph" }), body_options);
    EXPECT_EQ(item_texts(first), (std::vector<std::string> { "first paragraph" }));
    EXPECT_EQ(item_texts(second), (std::vector<std::string> { "second one" }));
    EXPECT_EQ(item_texts(first_again), (std::vector<std::string> { "first paragraph" }));
    // The first text is still found after the second was shaped under its key, so the colliding
    // text got a layout of its own without displacing the entry already there.
    EXPECT_EQ(job_of(first), job_of(first_again));
    EXPECT_EQ(slot->text_cache.size(), 1u);
}

TEST(TextCache, PrepareFrameDropsTextsUnusedInThePreviousFrame)
{
    LayoutContext context;
    auto slot = context_slot(context);
    ASSERT_TRUE(slot);
    Shaper shaper(*slot, 1, false);
    shaper.shape_paragraph(mono_paragraph({ "kept" }), body_options);
    shaper.shape_paragraph(mono_paragraph({ "dropped" }), body_options);
    // Both texts were used in the frame that ends here, so both survive this call. In the new
    // frame just "kept" is shaped again, and the next call finds "dropped" unused.
    FontSet::prepare_frame(context, 1, 4096);
    shaper.shape_paragraph(mono_paragraph({ "kept" }), body_options);
    FontSet::prepare_frame(context, 1, 4096);
    EXPECT_EQ(slot->text_cache.size(), 1u);
}

TEST(TextCache, TheSameTextWithAnotherLineSpacingGetsLinesOfItsOwn)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false);
    FramedParagraph single = mono_paragraph({ "spaced" });
    FramedParagraph exact = single;
    // Line spacing acts when the text is cut into rows, not when it is laid out, so the two
    // paragraphs share one cache entry and still differ in height.
    exact.change_format([&](ParagraphFormat& format) { format.line_rule = LineRule::Exact; format.line_spacing = 30; });
    ShapedParagraph first = shaper.shape_paragraph(single, body_options);
    ShapedParagraph second = shaper.shape_paragraph(exact, body_options);
    ShapedParagraph third = shaper.shape_paragraph(exact, body_options);
    // The node takes second over, so the checks that follow read third, which was shaped from the
    // same paragraph.
    EXPECT_EQ(LayoutNode(std::move(second)).height(), 30);
    EXPECT_LT(LayoutNode(first.clone()).height(), 30);
    EXPECT_EQ(item_texts(third), (std::vector<std::string> { "spaced" }));
    // One text; its rows kept as last cut, so the third paragraph shares the second's lines.
    EXPECT_EQ(slot->text_cache.size(), 1u);
    EXPECT_EQ(TextCache::row_glyphs(third.items[0].as_line()->row_text), slot->text_cache.begin()->second.cut->rows[0]);
}

// Threads that shape one list lay out a text that stands in it many times once: every copy
// takes the rows of the one laid out, as shaping on one thread gives, and the cache keeps it.
TEST(TextCache, ThreadsShapingOneListLayOutEachTextOnce)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false, 4);
    std::vector<FramedBlock> framed;
    for (int n = 0; n < 4096; ++n) {
        // Even blocks hold one text and odd blocks the other, so nodes[n % 2] is the first node
        // with the same text: block 7 is compared with node 1.
        FramedParagraph paragraph = mono_paragraph({ n % 2 == 0 ? "the same words" : "other words, the same too" });
        paragraph.block_id = static_cast<uint64_t>(n);
        framed.push_back(FramedBlock::paragraph(std::move(paragraph)));
    }
    // The pointers are taken once framed is complete, since a push_back that reallocates would
    // leave earlier ones dangling.
    std::vector<FramedBlock const*> blocks;
    for (auto const& block : framed)
        blocks.push_back(&block);
    // Runs parallel to blocks, one value for each block, so both must have the same length.
    std::vector<uint64_t> const sections(blocks.size(), 0);
    auto nodes = shaper.shape_each(blocks, sections);
    ASSERT_EQ(nodes.size(), 4096u);
    for (size_t n = 0; n < nodes.size(); ++n) {
        auto const* paragraph = nodes[n].as_paragraph();
        ASSERT_TRUE(paragraph);
        EXPECT_EQ(job_of(*paragraph), job_of(*nodes[n % 2].as_paragraph())) << "paragraph " << n << " was laid out again";
    }
    EXPECT_EQ(slot->text_cache.size(), 2u);
    for (auto const& [key, entry] : slot->text_cache)
        EXPECT_TRUE(entry.cut) << "an entry without its rows";
}

namespace {

// The bytes the cache's entries hold, counted one by one.
size_t entry_bytes(FontSetSlot const& slot)
{
    size_t bytes = 0;
    for (auto const& [key, entry] : slot.text_cache)
        bytes += entry.bytes;
    return bytes;
}

FramedParagraph numbered_paragraph(int n)
{
    // Adding 100 keeps the number at three digits for n from 0 to 899, so such texts have equal
    // length and one measured entry can stand for the size of the others.
    return mono_paragraph({ "paragraph number " + std::to_string(100 + n) });
}

}

// Past its budget the cache lets go of the texts used least recently, as one thread or many
// shape them, and keeps what it holds within the budget.
TEST(TextCache, TheCacheStaysWithinItsBudgetDroppingTheLeastRecentlyUsed)
{
    for (size_t threads : { size_t { 1 }, size_t { 4 } }) {
        auto slot = test_slot();
        Shaper shaper(*slot, 1, false, threads);
        shaper.shape_paragraph(numbered_paragraph(0), body_options);
        ASSERT_EQ(slot->text_cache.size(), 1u);
        size_t const one = slot->text_cache.begin()->second.bytes;
        // "paragraph number 100" has 20 characters, so the entry must count more than one glyph
        // for each of them.
        EXPECT_GT(one, sizeof(TextGlyph) * 20);
        EXPECT_EQ(slot->text_cache_bytes, one);
        // Room for four and a half such texts: a fifth brings it down to three.
        slot->text_cache_budget = one * 9 / 2;

        // Holding the jobs keeps dropped ones alive, so a new layout cannot land on an old address
        // and make the inequality check below fail by chance.
        std::vector<std::shared_ptr<TextLayoutJob const>> jobs;
        jobs.push_back(job_of(shaper.shape_paragraph(numbered_paragraph(0), body_options)));
        for (int n = 1; n < 4; ++n)
            jobs.push_back(job_of(shaper.shape_paragraph(numbered_paragraph(n), body_options)));
        EXPECT_EQ(slot->text_cache.size(), 4u) << threads;
        // Used again, the first is now the most recent but one.
        EXPECT_EQ(job_of(shaper.shape_paragraph(numbered_paragraph(0), body_options)), jobs[0]) << threads;

        // Many at once, through the threads when there are several.
        std::vector<FramedBlock> framed;
        // From oldest to newest use the cache now holds 1, 2, 3, 0. Text 4 would make five where
        // four and a half fit, so 1 and 2 go and 3, 0 and 4 remain.
        framed.push_back(FramedBlock::paragraph(numbered_paragraph(4)));
        std::vector<FramedBlock const*> blocks { &framed[0] };
        shaper.shape_each(blocks, std::vector<uint64_t>(blocks.size(), 0));
        EXPECT_LE(slot->text_cache_bytes, slot->text_cache_budget) << threads;
        EXPECT_EQ(slot->text_cache_bytes, entry_bytes(*slot)) << threads;
        EXPECT_EQ(slot->text_cache.size(), 3u) << threads;
        EXPECT_EQ(job_of(shaper.shape_paragraph(numbered_paragraph(0), body_options)), jobs[0]) << threads << ": the recently used text went";
        EXPECT_NE(job_of(shaper.shape_paragraph(numbered_paragraph(1), body_options)), jobs[1]) << threads << ": the least recently used text stayed";

        // Each round brings three texts not shaped before, 15 to 17 for n = 5 and 18 to 20 for n =
        // 6, so the cache has to drop entries again and again while its total stays exact.
        for (int n = 5; n < 40; ++n) {
            framed.clear();
            for (int k = 0; k < 3; ++k)
                framed.push_back(FramedBlock::paragraph(numbered_paragraph(n * 3 + k)));
            // Clearing framed destroyed the blocks of the previous round, so the pointers are
            // taken anew before shaping.
            blocks = { &framed[0], &framed[1], &framed[2] };
            shaper.shape_each(blocks, std::vector<uint64_t>(blocks.size(), 0));
            ASSERT_LE(slot->text_cache_bytes, slot->text_cache_budget) << threads << " at " << n;
            ASSERT_EQ(slot->text_cache_bytes, entry_bytes(*slot)) << threads << " at " << n;
        }
    }
}

// The texts the shaping threads lay out are counted as they go into the cache, which keeps
// within its budget pass after pass over more texts than it holds.
TEST(TextCache, TheThreadsTextsAreCountedAndKeptWithinTheBudget)
{
    auto slot = test_slot();
    Shaper shaper(*slot, 1, false, 4);
    shaper.shape_paragraph(numbered_paragraph(0), body_options);
    ASSERT_EQ(slot->text_cache.size(), 1u);
    size_t const one = slot->text_cache.begin()->second.bytes;
    slot->text_cache.clear();
    // The total is a field of its own and clearing the map directly does not touch it; left as it
    // was, it would count bytes of an entry that is gone.
    slot->text_cache_bytes = 0;
    // Room for about 100 texts, a pass of 400.
    slot->text_cache_budget = one * 100;
    std::vector<FramedBlock> framed;
    for (int n = 0; n < 400; ++n)
        framed.push_back(FramedBlock::paragraph(numbered_paragraph(1000 + n)));
    std::vector<FramedBlock const*> blocks;
    for (auto const& block : framed)
        blocks.push_back(&block);
    // A pass brings four times what fits, so later passes run against a cache that is already
    // filled and must make room as they go.
    for (int pass = 0; pass < 3; ++pass) {
        // Shaped on the threads, however many of them took blocks on a busy machine.
        shaper.shape_each(blocks, std::vector<uint64_t>(blocks.size(), 0));
        // The entries and their total are read under the slot's mutex, so that both belong to the
        // same state.
        std::lock_guard lock(slot->mutex);
        EXPECT_EQ(slot->text_cache_bytes, entry_bytes(*slot)) << pass;
        EXPECT_LE(slot->text_cache_bytes, slot->text_cache_budget) << pass;
        // What one thread held back at least: its share of the budget is about 25 texts.
        EXPECT_GE(slot->text_cache.size(), 10u) << pass;
    }
}

// While threads shape a long document, what each holds back for the cache stays within its
// part of the budget: the oldest texts' rows go at once, not when the shaping ends.
TEST(TextCache, TextsHeldBackWhileSharingStayWithinEachThreadsShare)
{
    auto slot = test_slot();
    std::vector<TabStop> const stops;
    // The sections are written into the caller's vector, which outlives the lambda, and each call
    // overwrites those of the call before. The text is the caller's too and has to live until the
    // inputs have been used.
    auto inputs_for = [&](std::string const& text, std::vector<TextSection>& sections) {
        sections = { TextSection { format("mono", 10), 0, static_cast<uint32_t>(text.size()), 0 } };
        return TextLayoutInputs { text, sections, 200, 0, stops, Justification::Left };
    };
    std::vector<TextSection> sections;
    // Has a four-digit number like the texts 2000 to 2039 below, so its measured size fits them.
    std::string const first_text = "paragraph number 1000";
    auto const one = TextCache::row_texts(*slot, inputs_for(first_text, sections), LineCut {});
    ASSERT_EQ(slot->text_cache.size(), 1u);
    size_t const bytes = slot->text_cache.begin()->second.bytes;
    slot->text_cache.clear();
    slot->text_cache_bytes = 0;
    // Two threads, each with room for about five texts.
    slot->text_cache_budget = bytes * 10;

    // Weak pointers watch the rows and jobs without keeping them alive; shared ones would hold all
    // 40 and hide whether they were let go.
    std::vector<std::weak_ptr<CutRowTexts const>> made;
    std::vector<std::weak_ptr<TextLayoutJob const>> jobs;
    {
        TextCache::Sharing sharing(*slot, 2, {});
        {
            // This thread joins as the first of two and the second never does, so what is held
            // below is one thread's part: half of a budget of ten texts. The scope ends before the
            // counting and before apply.
            TextCache::Sharing::Joined const joined(sharing, 0);
            for (int n = 0; n < 40; ++n) {
                std::string const text = "paragraph number " + std::to_string(2000 + n);
                auto cut = TextCache::row_texts(*slot, inputs_for(text, sections), LineCut {});
                ASSERT_TRUE(cut && !cut->rows.empty());
                jobs.push_back(cut->rows.front()->job.shared());
                made.push_back(cut);
            }
        }
        size_t held = 0;
        for (auto const& cut : made)
            held += cut.expired() ? 0 : 1;
        // The share is about five texts, and the bounds leave one either way. Of 40 texts the
        // newest few survive, so the first must be gone and the last still there.
        EXPECT_LE(held, 6u);
        EXPECT_GE(held, 4u);
        EXPECT_TRUE(made.front().expired());
        EXPECT_FALSE(made.back().expired());
        // Nor does it keep a record of each text whose rows went: their jobs go with them.
        size_t jobs_held = 0;
        for (auto const& job : jobs)
            jobs_held += job.expired() ? 0 : 1;
        // Allows two jobs for each text held and one more: with 5 texts held at most 11 of the 40
        // jobs may be alive, so jobs cannot pile up with the number of texts shaped.
        EXPECT_LE(jobs_held, 2 * held + 1);
        EXPECT_TRUE(jobs.front().expired());
        // Hands the texts still held to the slot's cache, so it must run before the Sharing goes
        // out of scope at the next brace.
        sharing.apply(*slot);
    }
    // The texts still held went into the cache; the others are laid out again when asked.
    EXPECT_LE(slot->text_cache_bytes, slot->text_cache_budget);
    EXPECT_GE(slot->text_cache.size(), 4u);
    // Text 2039 was the last one made, so asking for it again must return the very rows made while
    // sharing. Text 2000 lost its rows, so the check after this asks just that it can be laid out
    // again.
    EXPECT_EQ(TextCache::row_texts(*slot, inputs_for("paragraph number 2039", sections), LineCut {}), made.back().lock());
    EXPECT_NE(TextCache::row_texts(*slot, inputs_for("paragraph number 2000", sections), LineCut {}), nullptr);
}
