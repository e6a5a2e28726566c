#include "docx/core/Arena.h"
#include "docx/core/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace quarvel::docx;

TEST(Arena, PiecesAreAlignedAndKeepTheirBytes)
{
    std::vector<std::pair<char*, size_t>> pieces;
    for (size_t size : { 1, 7, 8, 13, 64, 5000, 9000, 70000 }) {
        auto* piece = static_cast<char*>(arena_allocate(size));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(piece) % 8, 0u) << size;
        std::memset(piece, static_cast<int>(size & 0x7f), size);
        pieces.emplace_back(piece, size);
    }
    for (auto [piece, size] : pieces) {
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(piece[i], static_cast<char>(size & 0x7f)) << size;
        arena_free(piece);
    }
}

TEST(Arena, PiecesMadeOnOneThreadAreFreedOnAnother)
{
    // A loader thread reads a document; the interface thread drops it, also while the loader
    // goes on carving from the same block.
    std::vector<Text> texts;
    std::thread maker([&] {
        for (int i = 0; i < 100000; ++i)
            texts.emplace_back(std::string(static_cast<size_t>(i % 40 + 1), 'x'));
    });
    maker.join();
    std::thread dropper([&] { texts.clear(); });
    std::thread other([] {
        for (int i = 0; i < 100000; ++i)
            Text text(std::string(static_cast<size_t>(i % 40 + 1), 'y'));
    });
    dropper.join();
    other.join();
    EXPECT_TRUE(texts.empty());
}

TEST(Text, HoldsItsBytesAndComparesAsText)
{
    Text empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.view(), "");
    EXPECT_STREQ(empty.data(), "");
    Text text("w:rsidR");
    EXPECT_EQ(text, "w:rsidR");
    EXPECT_EQ(text.size(), 7u);
    EXPECT_STREQ(text.data(), "w:rsidR");
    // A copy shares the piece; given another value, it leaves the text it was copied from.
    Text copy = text;
    EXPECT_EQ(copy, text);
    EXPECT_EQ(copy.data(), text.data());
    copy = copy.view().substr(2);
    EXPECT_EQ(copy, "rsidR");
    EXPECT_EQ(text, "w:rsidR");
    Text built = Text::build(10, [](char* out) {
        std::memcpy(out, "abc", 3);
        return size_t(3);
    });
    EXPECT_EQ(built, "abc");
    EXPECT_TRUE(Text::build(4, [](char*) { return size_t(0); }).empty());
}

TEST(Text, KeepsEveryByteOfTextsOfEverySize)
{
    // Each size copied its own way (a few bytes, two words that may overlap, a long copy), and
    // copied again from its piece: every byte kept, and the closing NUL right after the last.
    std::string source;
    for (size_t i = 0; i < 40; ++i)
        source.push_back(static_cast<char>('a' + i % 26));
    for (size_t size = 1; size <= source.size(); ++size) {
        // Copied into a buffer of exactly its size, so that a read past its end is one a
        // sanitizer sees.
        std::vector<char> exact(source.begin() + 1, source.begin() + static_cast<std::ptrdiff_t>(size));
        std::string_view wanted(exact.data(), exact.size());
        Text text(wanted);
        EXPECT_EQ(text.view(), wanted) << size;
        EXPECT_EQ(text.data()[text.size()], '\0') << size;
        EXPECT_EQ(std::strlen(text.data()), wanted.size()) << size;
        // A copy shares the piece, which outlives the text it was copied from: a text given
        // another value leaves its copies as they were.
        Text copy = text;
        EXPECT_EQ(copy.data(), text.data()) << size;
        text = Text("other");
        EXPECT_EQ(copy.view(), wanted) << size;
        EXPECT_EQ(copy.data()[copy.size()], '\0') << size;
        Text again;
        again = copy;
        copy.clear();
        EXPECT_EQ(again.view(), wanted) << size;
    }
}
