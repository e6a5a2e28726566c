#include "rendering/text/LaidOutText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quarvel::rendering;

namespace {

std::shared_ptr<RowSource const> row_source_of(char const* text)
{
    auto source = std::make_shared<RowSource>();
    source->job.text = text;
    source->job.pen_start = 77;
    return source;
}

}

// A text given a source holds its job through it and finds the source from the job; copies
// carry both, and the source lives as long as a text holds the job.
TEST(LaidOutJob, ATextFindsItsSourceThroughItsJob)
{
    auto source = row_source_of("a text longer than fifteen bytes");
    RowSource const* const held = source.get();
    LaidOutText text;
    text.job.set_source(source);
    EXPECT_EQ(text.source(), held);
    EXPECT_EQ(text.job.get(), &held->job);
    EXPECT_EQ(text.shared_source().get(), held);
    EXPECT_EQ(text.source()->job.pen_start, 77);

    LaidOutText const copy = text;
    EXPECT_EQ(copy.source(), held);
    LaidOutText moved = std::move(text);
    EXPECT_EQ(moved.source(), held);

    // The texts keep the source alive, through the job's count.
    std::weak_ptr<RowSource const> watched = source;
    source.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(copy.source()->job.text.view(), "a text longer than fifteen bytes");
    auto const shared = copy.shared_source();
    EXPECT_EQ(shared.use_count(), watched.use_count());
    moved = LaidOutText();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(moved.source(), nullptr);
}

// A job given otherwise, even the source's own, has no source: only rows cut to shed their
// glyphs keep one (a text laid out again from a cached source's job keeps its glyphs).
TEST(LaidOutJob, AJobGivenOtherwiseHasNoSource)
{
    auto const source = row_source_of("123");
    enum class Given { OwnJob, SourcesJob, Nothing, SourceNone };
    for (Given how : { Given::OwnJob, Given::SourcesJob, Given::Nothing, Given::SourceNone }) {
        SCOPED_TRACE(static_cast<int>(how));
        LaidOutText text;
        text.job.set_source(source);
        ASSERT_EQ(text.source(), source.get());
        switch (how) {
        case Given::OwnJob:
            text.job = std::make_shared<TextLayoutJob const>(source->job);
            EXPECT_TRUE(text.job);
            break;
        case Given::SourcesJob:
            text.job = RowSource::job_of(source);
            EXPECT_EQ(text.job.get(), &source->job);
            break;
        case Given::Nothing:
            text.job = nullptr;
            EXPECT_FALSE(text.job);
            break;
        case Given::SourceNone:
            text.job.set_source(nullptr);
            EXPECT_FALSE(text.job);
            break;
        }
        EXPECT_EQ(text.source(), nullptr);
        EXPECT_EQ(text.shared_source(), nullptr);
        EXPECT_EQ(LaidOutText(text).source(), nullptr);
    }
}

// The fields after the job stand in the room its flag leaves, and take no part in it.
TEST(LaidOutJob, TheFieldsBesideTheJobStayTheirOwn)
{
    auto const source = row_source_of("x");
    LaidOutText text;
    text.glyphs_shed = true;
    text.pixels_per_point = 2.5f;
    text.job.set_source(source);
    EXPECT_TRUE(text.glyphs_shed);
    EXPECT_EQ(text.pixels_per_point, 2.5f);
    text.job = nullptr;
    EXPECT_TRUE(text.glyphs_shed);
    EXPECT_EQ(text.pixels_per_point, 2.5f);
    text.glyphs_shed = false;
    text.job.set_source(source);
    EXPECT_FALSE(text.glyphs_shed);
    EXPECT_EQ(text.source(), source.get());
    LaidOutText other;
    other.glyphs_shed = true;
    other.job = text.job;
    EXPECT_TRUE(other.glyphs_shed);
    EXPECT_EQ(other.source(), source.get());
}

// The text standing in its source's block holds the block without a count: the holders of the
// text keep it, and it goes with the last of them. Its copies hold the source as others do.
TEST(LaidOutJob, ATextInItsSourcesBlockHoldsItWithoutACount)
{
    auto made = std::make_shared<RowSourceBlock>();
    made->source.job.text = "a text longer than fifteen bytes";
    made->source.job.pen_start = 77;
    std::shared_ptr<RowSource const> source(made, &made->source);
    std::weak_ptr<RowSourceBlock const> watched = made;
    made.reset();
    EXPECT_EQ(RowSourceBlock::of(*row_source_of("x")), nullptr);
    RowSourceBlock const* block = RowSourceBlock::of(*source);
    ASSERT_EQ(block, watched.lock().get());
    LaidOutText* room = block->take_room();
    ASSERT_EQ(room, &block->text);
    EXPECT_EQ(block->take_room(), nullptr);
    room->glyphs_shed = true;
    room->pixels_per_point = 2.5f;
    room->job.set_block_source(source);
    EXPECT_TRUE(room->job.in_block());
    EXPECT_TRUE(room->glyphs_shed);
    EXPECT_EQ(room->pixels_per_point, 2.5f);

    std::shared_ptr<LaidOutText const> text(std::move(source), room);
    EXPECT_EQ(watched.use_count(), 1);
    EXPECT_EQ(text->source(), &block->source);
    EXPECT_EQ(text->job.get(), &block->source.job);
    EXPECT_EQ(text->source()->job.pen_start, 77);
    EXPECT_TRUE(text->job);
    EXPECT_TRUE(text->job == RowSource::job_of(text->shared_source()));
    {
        // What it gives holds the block, and names it as its owner.
        auto const shared = text->shared_source();
        EXPECT_EQ(shared.get(), &block->source);
        EXPECT_EQ(watched.use_count(), 2);
        EXPECT_FALSE(shared.owner_before(watched) || watched.owner_before(shared));
        auto const job = text->job.shared();
        EXPECT_EQ(job.get(), &block->source.job);
        EXPECT_FALSE(job.owner_before(watched) || watched.owner_before(job));
    }
    EXPECT_EQ(watched.use_count(), 1);

    LaidOutText copy = *text;
    LaidOutText assigned;
    assigned = *text;
    for (LaidOutText const* other : { &copy, &assigned }) {
        EXPECT_FALSE(other->job.in_block());
        EXPECT_EQ(other->source(), &block->source);
        EXPECT_TRUE(other->glyphs_shed);
        EXPECT_EQ(other->pixels_per_point, 2.5f);
    }
    EXPECT_EQ(watched.use_count(), 3);
    text.reset();
    assigned = LaidOutText();
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(copy.source()->job.text.view(), "a text longer than fifteen bytes");
    LaidOutText moved = std::move(copy);
    EXPECT_EQ(moved.source(), &block->source);
    EXPECT_EQ(watched.use_count(), 1);
    moved = LaidOutText();
    EXPECT_TRUE(watched.expired());
}
