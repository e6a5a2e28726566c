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
        // another value leaves its copies as they were. A text of a few bytes has no piece.
        Text copy = text;
        if (wanted.size() > Text::in_word) {
            EXPECT_EQ(copy.data(), text.data()) << size;
            EXPECT_EQ(text.arena_bytes(), Text::arena_bytes_of(wanted.size())) << size;
        } else {
            EXPECT_EQ(text.arena_bytes(), 0u) << size;
        }
        text = Text("other");
        EXPECT_EQ(copy.view(), wanted) << size;
        EXPECT_EQ(copy.data()[copy.size()], '\0') << size;
        Text again;
        again = copy;
        copy.clear();
        EXPECT_EQ(again.view(), wanted) << size;
    }
}

TEST(Text, HoldsAFewBytesInItsWordAndAPieceWhenAsked)
{
    // Made each way a text is made, at the sizes around the most a word holds: the bytes and
    // the closing NUL kept, no arena bytes for a text in its word, and a piece taken out of
    // the text holding the same bytes.
    std::string const source = "0123456789abcdef";
    for (size_t size = 1; size <= Text::in_word + 2; ++size) {
        std::string_view const wanted = std::string_view(source).substr(0, size);
        bool const in_word = size <= Text::in_word;
        auto fill = [&](char* out) {
            std::memcpy(out, wanted.data(), wanted.size());
            return wanted.size();
        };
        Text made[] = {
            Text(wanted),
            Text::build(size, fill),
            Text::build(size + 20, fill),
            [&] {
                Text assigned;
                assigned = wanted;
                return assigned;
            }(),
            SharedTexts().text_of(wanted),
        };
        for (size_t way = 0; way < std::size(made); ++way) {
            Text& text = made[way];
            EXPECT_EQ(text.view(), wanted) << size << " " << way;
            EXPECT_EQ(text.data()[text.size()], '\0') << size << " " << way;
            EXPECT_EQ(text.arena_bytes() == 0, in_word) << size << " " << way;
            // Moved, it holds the same bytes; the text it left is empty.
            Text moved = std::move(text);
            EXPECT_TRUE(text.empty());
            EXPECT_EQ(moved, wanted);
            char* piece = moved.take_piece();
            EXPECT_TRUE(moved.empty());
            EXPECT_EQ(Text::view_of_piece(piece), wanted) << size << " " << way;
            Text::free_piece(piece);
        }
        char* piece = Text::piece_of(wanted);
        EXPECT_EQ(Text::view_of_piece(piece), wanted);
        Text::free_piece(piece);
    }
    EXPECT_EQ(Text::piece_of(""), nullptr);
}
