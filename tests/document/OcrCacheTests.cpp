/*
 * Checks stored page text at three levels: raw bytes given to decode_ocr_text, one page written
 * and read back through write_ocr_cache and read_ocr_cache, and a document opened through the
 * loader. The raw input is put together from u64, u32 and glyph in the order the decoder reads it:
 * a count of blocks, a count of lines, a count of glyphs, then the glyph records. The file tests
 * each work in a temporary folder of their own. A cache that cannot be used reads as an empty
 * optional, so the tests check for absence and not for an error.
 */
#include "FakePdfBackend.h"
#include "LoaderFixture.h"

#include "document/OcrCache.h"

#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quarvel::document {

using quarvel::document::test::TemporaryFolder;

namespace {

// Eight bytes, most significant first: u64(3) is seven zero bytes and then 0x03.
std::string u64(uint64_t value)
{
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

// The low half of the eight bytes, which in this order is the last four, so substr(4) drops the
// zero half.
std::string u32(uint32_t value)
{
    return u64(value).substr(4);
}

// One record of 20 bytes: the character, then four floats.
std::string glyph(uint32_t character)
{
    // Rectangle (1, 2, 3, 4) as big-endian floats.
    return u32(character) + u32(0x3F800000) + u32(0x40000000) + u32(0x40400000) + u32(0x40800000);
}

// Joins the glyphs of the paragraph's lines with nothing between them. Each code point is narrowed
// to one char, so compare ASCII text only.
std::string line_text(rendering::LayoutBlock const& paragraph)
{
    std::string text;
    for (auto const& line : paragraph.children) {
        for (auto const& g : line.glyphs)
            text.push_back(static_cast<char>(g.code_point));
    }
    return text;
}

}

TEST(OcrCache, TextRoundTripsWithItsRectangles)
{
    TemporaryFolder folder;
    std::string document = folder.file("brief.pdf");
    std::ofstream(document) << "%PDF";
    std::vector<rendering::LayoutBlock> text { quarvel::document::test::text_paragraph("two"), quarvel::document::test::text_paragraph("lines") };
    ASSERT_FALSE(write_ocr_cache(document, 3, text).is_error());
    EXPECT_TRUE(std::filesystem::exists(folder.file(".quarvel/ocr/brief.pdf-3.bin")));

    auto read = read_ocr_cache(document, 3);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(line_text((*read)[0]), "two");
    EXPECT_EQ(line_text((*read)[1]), "lines");
    // The second glyph of "lines", the 'i'. Rectangles hold edges, not sizes: glyph 1 runs from 10
    // to 20, and the paragraph's five glyphs end at 50.
    auto const& first = (*read)[1].children[0].glyphs[1];
    EXPECT_EQ(first.kind, 1u);
    EXPECT_EQ(first.rect, (rendering::Rect { 10, 0, 20, 20 }));
    EXPECT_EQ(first.color, 0xFF000000u);
    EXPECT_EQ((*read)[1].rect, (rendering::Rect { 0, 0, 50, 20 }));
    // Page 3 was written and page 4 was not: a page's text must not answer for its neighbour.
    EXPECT_FALSE(read_ocr_cache(document, 4));
}

TEST(OcrCache, DamagedOrImpossibleDataReadsAsNoCache)
{
    std::string const one_glyph = u64(1) + u64(1) + u64(1) + glyph('A');
    // The whole data has to decode first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(decode_ocr_text(one_glyph));
    // Trailing bytes are ignored.
    EXPECT_TRUE(decode_ocr_text(one_glyph + "tail"));
    // Cut in the middle of the glyph.
    EXPECT_FALSE(decode_ocr_text(one_glyph.substr(0, one_glyph.size() - 7)));
    // Counts that the length cannot hold are refused before anything is allocated.
    EXPECT_FALSE(decode_ocr_text(u64(1ull << 63)));
    // Each of the three counts is tried in turn, behind valid ones. 1 << 63 is chosen to overflow:
    // multiplied by the 20 bytes of a glyph it wraps to 0 in 64 bits, which a length check made by
    // multiplying would accept.
    EXPECT_FALSE(decode_ocr_text(u64(1) + u64(1ull << 63)));
    EXPECT_FALSE(decode_ocr_text(u64(1) + u64(1) + u64(1ull << 63) + glyph('A')));
    EXPECT_FALSE(decode_ocr_text(""));
}

TEST(OcrCache, CharactersThatAreNoScalarValuesReadAsSpaces)
{
    // 0xD800 is the first surrogate and 0x110000 is one past the last code point, 0x10FFFF.
    // 0x1F600 needs more than 16 bits yet is valid, so it must come through unchanged.
    auto read = decode_ocr_text(u64(1) + u64(1) + u64(3) + glyph(0xD800) + glyph(0x110000) + glyph(0x1F600));
    ASSERT_TRUE(read);
    auto const& glyphs = (*read)[0].children[0].glyphs;
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].code_point, 0x20u);
    EXPECT_EQ(glyphs[1].code_point, 0x20u);
    EXPECT_EQ(glyphs[2].code_point, 0x1F600u);
}

TEST(OcrCache, ACacheOlderThanItsDocumentIsIgnored)
{
    TemporaryFolder folder;
    std::string document = folder.file("brief.pdf");
    std::ofstream(document) << "%PDF";
    ASSERT_FALSE(write_ocr_cache(document, 0, std::vector { quarvel::document::test::text_paragraph("old") }).is_error());
    // Shows that the cache is accepted while it is fresh, so the refusal below can come from the
    // time alone.
    ASSERT_TRUE(read_ocr_cache(document, 0));
    // The document changed after its text was recognised.
    struct timespec times[2] = { { 0, UTIME_OMIT }, { ::time(nullptr) + 60, 0 } };
    // UTIME_OMIT keeps the access time. The modification time goes a minute ahead, so the document
    // is newer than its cache whatever the file system's time resolution, with no need to sleep.
    ASSERT_EQ(::utimensat(AT_FDCWD, document.c_str(), times, 0), 0);
    EXPECT_FALSE(read_ocr_cache(document, 0));
}

TEST(OcrCache, ACacheCutShortIsRecognisedAgainAndRewritten)
{
    TemporaryFolder folder;
    std::string path = folder.file("scan.pdf");
    std::ofstream(path) << "%PDF pages=6 empty=5";
    std::string cache = folder.file(".quarvel/ocr/scan.pdf-5.bin");
    ASSERT_FALSE(write_ocr_cache(path, 5, std::vector { quarvel::document::test::text_paragraph("cached") }).is_error());
    // The start of the file stays as written and the last three bytes go, as when a write stops
    // early.
    std::filesystem::resize_file(cache, std::filesystem::file_size(cache) - 3);

    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    quarvel::document::test::LoaderFixture loader(ServerOptions { nullptr, pdf });
    loader.send(request::Open { path, nullptr, false });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 2u);
    auto const& text = std::get<response::OcrText>(answers[1]);
    // "ocr 5" and not "cached": the page was recognised anew.
    EXPECT_EQ(line_text(text.text[0]), "ocr 5");
    // Read from disk, not through the loader, to show that the fresh text replaced the damaged
    // file.
    auto reread = read_ocr_cache(path, 5);
    ASSERT_TRUE(reread);
    EXPECT_EQ(line_text((*reread)[0]), "ocr 5");
}

}
