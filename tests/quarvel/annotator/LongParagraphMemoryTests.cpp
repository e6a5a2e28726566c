// One paragraph of millions of characters, opened and laid out as the window does it, clicked
// on a page in its middle, asked for its page and scanned for defined terms: what stays held for it, and the
// process's peak on the way, are a few bytes a character beyond its text as written.
#include "quarvel/annotator/Annotations.h"

#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace quarvel::annotator {

namespace {

size_t resident_bytes()
{
    size_t pages = 0;
    size_t resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t peak_resident_bytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

std::string escaped_ampersands(size_t count)
{
    std::string text;
    text.reserve(5 * count);
    for (size_t i = 0; i < count; ++i)
        text += "&amp;";
    return text;
}

}

TEST(LongParagraphMemory, AParagraphOfMillionsOfCharactersHoldsAFewBytesACharacter)
{
    constexpr size_t characters = 4'000'000;
    // What a character may hold: the model's text, the framed copy, the shaped lines and
    // their pages' splits and the canvas's counts take some six bytes (the pages rendered for
    // the pointer and the terms' copy of every page's text took forty).
    constexpr size_t held_per_character = 12;
    // And at the highest (some nine to fifteen: the canvas counts a batch of pages at a time,
    // on threads whose heaps grow with the load), with the part's inflated bytes (five a
    // character here) on top; it reached fifty.
    constexpr size_t peak_per_character = 18;

    auto package = std::make_shared<std::string const>(quarvel::test::small_package(escaped_ampersands(characters)));
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    size_t const held_before = quarvel::test::heap_in_use();
    size_t const resident_before = resident_bytes();

    document::DocumentHandle handle;
    {
        auto opened = docx::Docx::open(package);
        ASSERT_FALSE(opened.is_error()) << opened.error().chain();
        package.reset();
        auto record = document::OpenDocument::from_docx("long.docx", opened.release_value());
        record.layout.emplace();
        for (int frame = 0; frame < 3 && record.layout->package.stage() != rendering::LayoutStage::Paginated; ++frame) {
            rendering::FontSet::prepare_frame(context, 1.0f, 2048);
            rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
        }
        ASSERT_EQ(record.layout->package.stage(), rendering::LayoutStage::Paginated);
        handle = document::DocumentHandle::make(std::move(record));
    }
    size_t pages = 0;
    {
        auto record = handle.read();
        auto const& canvas = record->canvas;
        ASSERT_TRUE(canvas.is_built());
        pages = canvas.pages().size();
        ASSERT_GT(pages, 500u) << "the paragraph goes over many pages";
        EXPECT_EQ(canvas.glyphs_before(canvas.item_count()), characters) << "every character laid out";
        // The pointer over a page in the middle of the paragraph, as the window asks each frame.
        rendering::Rect const middle = canvas.to_view(canvas.pages()[pages / 2]->page_rect);
        auto const pointed = canvas.pointer_at_point((middle.min_x + middle.max_x) / 2, (middle.min_y + middle.max_y) / 2);
        ASSERT_TRUE(pointed);
        EXPECT_EQ(pointed->path.depth, 0);
        size_t rendered = 0;
        for (auto const& page : canvas.pages())
            rendered += page->is_rendered() ? 1 : 0;
        EXPECT_LE(rendered, 3u) << "pages rendered to answer the pointer, of " << pages;
        // Edit Header/Footer asks for the page of the paragraph there: the first it is on.
        EXPECT_EQ(canvas.page_of_pointer(*pointed), 1u);
        rendered = 0;
        for (auto const& page : canvas.pages())
            rendered += page->is_rendered() ? 1 : 0;
        EXPECT_LE(rendered, 3u) << "pages rendered to find the pointer's page, of " << pages;
    }
    // The defined terms of the open documents (this one has none) sought in it.
    document::DefinedTerms terms([] { return rendering::monotonic_now() + std::chrono::hours(1); });
    update_defined_terms(terms, std::span(&handle, 1));
    (void)refresh_annotations(terms, handle, rendering::monotonic_now() + std::chrono::hours(1));
    ASSERT_TRUE(handle.read()->annotations);
    EXPECT_TRUE(handle.read()->annotations->uses.empty());

    size_t const held = quarvel::test::heap_in_use() - std::min(quarvel::test::heap_in_use(), held_before);
    RecordProperty("held_bytes_per_character", std::to_string(double(held) / characters));
    EXPECT_LE(held, held_per_character * characters) << "held: " << (held >> 20) << " MiB over " << pages << " pages";
    // The process's peak means something only in a process of its own, as ctest runs each test.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        size_t const peak = peak_resident_bytes();
        size_t const grown = peak - std::min(peak, resident_before);
        RecordProperty("peak_bytes_per_character", std::to_string(double(grown) / characters));
        EXPECT_LE(grown, (5 + peak_per_character) * characters) << "peak grown by " << (grown >> 20) << " MiB";
    }
}

}
