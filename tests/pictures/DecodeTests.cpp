// The decoders of the picture chain on well-made and broken input: every kind drawn at the side
// asked, broken ones refused without a crash.
#include "pictures/Decode.h"
#include "pictures/Metafiles.h"

#include "docx/parts/Docx.h"
#include "support/FakeTextures.h"
#include "support/HostilePictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace quarvel::pictures {

using test::put_u16;
using test::put_u32;

namespace {

// An uncompressed little-endian TIFF of 3 by 2 red RGB pixels.
std::string tiff_bytes()
{
    std::string bytes = "II";
    put_u16(bytes, 42);
    put_u32(bytes, 8);
    // Tags: width, height, bits per sample, compression, photometric, strip offsets, samples
    // per pixel, rows per strip, strip byte counts.
    struct Tag {
        uint16_t tag;
        uint16_t type;
        uint32_t value;
    };
    uint32_t const data_offset = 8 + 2 + 9 * 12 + 4;
    Tag const tags[] = { { 256, 3, 3 }, { 257, 3, 2 }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 2 }, { 273, 4, data_offset }, { 277, 3, 3 }, { 278, 3, 2 },
        { 279, 4, 18 } };
    put_u16(bytes, 9);
    for (auto const& tag : tags) {
        put_u16(bytes, tag.tag);
        put_u16(bytes, tag.type);
        put_u32(bytes, 1);
        if (tag.type == 3) {
            put_u16(bytes, uint16_t(tag.value));
            put_u16(bytes, 0);
        } else {
            put_u32(bytes, tag.value);
        }
    }
    put_u32(bytes, 0);
    for (int pixel = 0; pixel < 6; ++pixel)
        bytes += std::string("\xff\x00\x00", 3);
    return bytes;
}

// An enhanced metafile of a red rectangle over its left half, a 2 by 2 bitmap of blue in its
// right half, "Hi" in bold black 4 mm high, and records it does not take (an EMF+ comment, a
// clipping path).
std::string emf_bytes()
{
    auto words = [](std::initializer_list<uint32_t> values) {
        std::string body;
        for (auto value : values)
            put_u32(body, value);
        return body;
    };
    std::vector<test::EmfRecord> records;
    records.push_back({ 17, words({ 8 }) });                 // SETMAPMODE anisotropic
    records.push_back({ 9, words({ 400, 200 }) });           // SETWINDOWEXTEX
    records.push_back({ 11, words({ 400, 200 }) });          // SETVIEWPORTEXTEX
    records.push_back({ 39, words({ 1, 0, 0x0000ff, 0 }) }); // CREATEBRUSHINDIRECT 1: solid red
    records.push_back({ 37, words({ 1 }) });                 // SELECTOBJECT 1
    records.push_back({ 37, words({ 0x80000008 }) });        // SELECTOBJECT the null pen
    records.push_back({ 70, words({ 8, 0x2B464D45, 0 }) });  // an EMF+ comment
    records.push_back({ 43, words({ 0, 0, 200, 200 }) });    // RECTANGLE
    records.push_back({ 67, words({ 5 }) });                 // SELECTCLIPPATH
    {
        // STRETCHDIBITS of a 2 by 2 24-bit bitmap of blue over (250, 50)-(350, 150).
        std::string info;
        put_u32(info, 40);
        put_u32(info, 2);
        put_u32(info, 2);
        put_u16(info, 1);
        put_u16(info, 24);
        for (int i = 0; i < 6; ++i)
            put_u32(info, 0);
        std::string bits;
        for (int row = 0; row < 2; ++row)
            bits += std::string("\xff\x00\x00\xff\x00\x00\x00\x00", 8);
        uint32_t const info_at = 8 + 72;
        std::string body = words({ 0, 0, 0, 0, 250, 50, 0, 0, 2, 2, info_at, uint32_t(info.size()), uint32_t(info_at + info.size()), uint32_t(bits.size()), 0,
            0x00CC0020, 100, 100 });
        records.push_back({ 81, body + info + bits });
    }
    {
        // EXTCREATEFONTINDIRECTW 2: bold Arial 4 mm high, selected.
        std::string font = words({ 2, uint32_t(-40), 0, 0, 0, 700, 0, 0 });
        for (char c : std::string("Arial"))
            put_u16(font, uint16_t(c));
        font.resize(8 + 4 + 92, '\0');
        records.push_back({ 82, font.substr(0, 96) });
        records.push_back({ 37, words({ 2 }) });
    }
    {
        // EXTTEXTOUTW "Hi" at (10, 10), its top the reference.
        std::string text;
        put_u16(text, 'H');
        put_u16(text, 'i');
        put_u16(text, 0);
        put_u16(text, 0);
        records.push_back({ 84, words({ 0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0 }) + text });
    }
    return test::enhanced_metafile(records);
}

std::array<int, 4> rgba(platform::RgbaImage const& image, int x, int y)
{
    auto const pixel = image.pixel(x, y);
    return { pixel[0], pixel[1], pixel[2], pixel[3] };
}

platform::RgbaImage first_frame(stdx::ErrorOr<DecodedPicture>& decoded)
{
    return decoded.is_error() || decoded.value().frames.empty() ? platform::RgbaImage {} : decoded.value().frames.front().image;
}

}

TEST(PictureDecode, TiffAndSvgAreDecodedBeyondWhatStbReads)
{
    auto tiff = decode_picture(tiff_bytes(), 100);
    ASSERT_FALSE(tiff.is_error()) << tiff.error().chain();
    EXPECT_EQ(first_frame(tiff).width, 3);
    EXPECT_EQ(first_frame(tiff).height, 2);
    EXPECT_EQ(rgba(first_frame(tiff), 1, 1), (std::array<int, 4> { 255, 0, 0, 255 }));
    // A drawing is drawn to the side asked, whatever size it gives itself.
    auto svg = decode_picture(test::plain_svg(), 200);
    ASSERT_FALSE(svg.is_error()) << svg.error().chain();
    EXPECT_EQ(first_frame(svg).width, 200);
    EXPECT_EQ(first_frame(svg).height, 100);
    EXPECT_EQ(rgba(first_frame(svg), 50, 50), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(rgba(first_frame(svg), 150, 50)[3], 0);
}

TEST(PictureDecode, ImagesAreReducedToTheSideNeverEnlarged)
{
    auto bytes = test::png_bytes(300, 120);
    auto reduced = decode_picture(*bytes, 100);
    ASSERT_FALSE(reduced.is_error());
    EXPECT_EQ(first_frame(reduced).width, 100);
    EXPECT_EQ(first_frame(reduced).height, 40);
    // Its own proportions are kept for fitting it into its box.
    EXPECT_EQ(reduced.value().width, 300u);
    EXPECT_EQ(reduced.value().height, 120u);
    auto whole = decode_picture(*bytes, 1000);
    ASSERT_FALSE(whole.is_error());
    EXPECT_EQ(first_frame(whole).width, 300);
    // A one-bit scan is decoded in its own channel and reduced before it is made RGBA.
    auto scan = decode_picture(test::one_bit_png(5500, 6000), 600);
    ASSERT_FALSE(scan.is_error()) << scan.error().chain();
    EXPECT_EQ(first_frame(scan).width, 550);
    EXPECT_EQ(first_frame(scan).height, 600);
    EXPECT_EQ(rgba(first_frame(scan), 10, 10), (std::array<int, 4> { 0, 0, 0, 255 }));
}

TEST(PictureDecode, WindowsMetafilesAreDrawn)
{
    auto const bytes = test::wmf_red_half();
    ASSERT_TRUE(is_windows_metafile(bytes));
    for (auto isolation : { Isolation::ChildProcess, Isolation::InProcess }) {
        auto picture = decode_picture(bytes, 216, PictureLimits {}, isolation);
        ASSERT_FALSE(picture.is_error()) << picture.error().chain();
        // 72 by 36 points, drawn 216 pixels wide.
        auto const image = first_frame(picture);
        EXPECT_EQ(image.width, 216);
        EXPECT_EQ(image.height, 108);
        EXPECT_EQ(rgba(image, 50, 54), (std::array<int, 4> { 255, 0, 0, 255 }));
        EXPECT_EQ(rgba(image, 160, 54), (std::array<int, 4> { 255, 255, 255, 255 }));
    }
    auto small = decode_picture(bytes, 100);
    ASSERT_FALSE(small.is_error());
    EXPECT_EQ(first_frame(small).width, 100);
    EXPECT_EQ(first_frame(small).height, 50);
}

TEST(PictureDecode, BrokenMetafilesAreRefusedWithoutACrash)
{
    auto const bytes = test::wmf_red_half();
    EXPECT_FALSE(decode_picture(bytes, 216).is_error());
    // Cut at every record, its size words overstated, its header lying about its length: never
    // a crash. Cut within the header, nothing is drawn.
    for (size_t cut = 18; cut < bytes.size(); cut += 7)
        (void)decode_picture(bytes.substr(0, cut), 216, PictureLimits {}, Isolation::InProcess);
    std::string lying = bytes;
    lying[22 + 6] = '\xff';
    lying[22 + 7] = '\x7f';
    (void)decode_picture(lying, 216, PictureLimits {}, Isolation::InProcess);
    std::string huge_record = bytes;
    huge_record[40] = '\xff';
    huge_record[41] = '\xff';
    huge_record[42] = '\xff';
    (void)decode_picture(huge_record, 216, PictureLimits {}, Isolation::InProcess);
    EXPECT_TRUE(decode_picture(bytes.substr(0, 30), 216).is_error());
    EXPECT_TRUE(decode_picture(std::string("\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\x10\x00\x10\x00\xe8\x03\x00\x00\x00\x00", 20), 216).is_error());
}

// Metafiles the fuzzer found faults with (tests/pictures/data/fuzz; libwmf crashing on one, a
// restore count past the largest integer in another): drawn in the child, each ends as a picture
// or a refusal, never a crash of the program.
TEST(PictureDecode, MetafilesTheFuzzerFoundEndAsAPictureOrARefusal)
{
    size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/pictures/data/fuzz")) {
        auto const bytes = test::read_file(entry.path());
        auto picture = decode_picture(bytes, 216, PictureLimits {}, Isolation::ChildProcess);
        if (!picture.is_error()) {
            EXPECT_GT(first_frame(picture).width, 0) << entry.path().filename();
        }
        ++count;
    }
    EXPECT_GT(count, 0u);
}

TEST(PictureDecode, EnhancedMetafilesAreDrawn)
{
    auto const bytes = emf_bytes();
    ASSERT_TRUE(is_enhanced_metafile(bytes));
    auto picture = decode_picture(bytes, 340);
    ASSERT_FALSE(picture.is_error()) << picture.error().chain();
    auto const image = first_frame(picture);
    // 40 by 20 millimetres.
    EXPECT_EQ(image.width, 340);
    EXPECT_EQ(image.height, 170);
    auto colour_at = [&](double fx, double fy) { return rgba(image, int(fx * image.width), int(fy * image.height)); };
    // Red over the left half, blue in the bitmap's box, clear elsewhere.
    EXPECT_EQ(colour_at(0.25, 0.75), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(colour_at(0.75, 0.5), (std::array<int, 4> { 0, 0, 255, 255 }));
    EXPECT_EQ(colour_at(0.95, 0.9)[3], 0);
    // The text's dark ink at its top left, over the red.
    int ink = 0;
    for (int y = 0; y < image.height / 3; ++y) {
        for (int x = 0; x < image.width / 4; ++x) {
            auto const pixel = image.pixel(x, y);
            ink += pixel[0] < 100 && pixel[3] > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 200);
}

TEST(PictureDecode, BrokenEnhancedMetafilesAreRefusedOrDrawnInPart)
{
    auto const bytes = emf_bytes();
    EXPECT_FALSE(decode_picture(bytes, 340).is_error());
    // Cut anywhere, a record's size or a bitmap's offsets lying: never a crash.
    for (size_t cut = 0; cut < bytes.size(); cut += 13)
        (void)decode_picture(bytes.substr(0, cut), 340);
    for (size_t at = 108; at + 4 <= bytes.size(); at += 4) {
        std::string lying = bytes;
        lying[at] = '\xff';
        lying[at + 1] = '\xff';
        lying[at + 3] = '\x7f';
        (void)decode_picture(lying, 340);
    }
    // No reference device: refused.
    std::string flat = bytes;
    for (size_t at = 72; at < 88; ++at)
        flat[at] = 0;
    EXPECT_TRUE(decode_picture(flat, 340).is_error());
}

TEST(PictureDecode, TheCorpusMetafilesAreDrawn)
{
    // The icons of embedded files and the drawings of the corpus's documents, WMF and EMF.
    struct Case {
        char const* document;
        char const* entry;
    };
    Case const cases[] = {
        { "docx/poi/WordWithAttachments.docx", "word/media/image1.wmf" },
        { "docx/poi/WordWithAttachments.docx", "word/media/image4.emf" },
        { "docx/poi/VariousPictures.docx", "word/media/image1.wmf" },
        { "docx/poi/VariousPictures.docx", "word/media/image3.emf" },
        { "docx/poi/VariousPictures.docx", "word/media/image4.emf" },
        { "docx/pandoc/image_vml_as_object.docx", "word/media/image1.emf" },
        { "docx/pandoc/image_with_textbox_caption.docx", "word/media/image1.emf" },
    };
    for (auto const& c : cases) {
        auto opened = docx::Docx::open(quarvel::test::read_file(quarvel::test::shared_corpus_file(c.document)));
        ASSERT_FALSE(opened.is_error()) << c.document;
        auto read = opened.value().archive->read(c.entry);
        ASSERT_FALSE(read.is_error()) << c.entry;
        auto picture = decode_picture(read.value(), 1024);
        ASSERT_FALSE(picture.is_error()) << c.document << " " << c.entry << ": " << picture.error().chain();
        auto const image = first_frame(picture);
        EXPECT_EQ(std::max(image.width, image.height), 1024) << c.document << " " << c.entry;
        int drawn = 0;
        for (int y = 0; y < image.height; y += 2) {
            for (int x = 0; x < image.width; x += 2) {
                auto const pixel = image.pixel(x, y);
                drawn += pixel[3] > 0 && (pixel[0] < 200 || pixel[1] < 200 || pixel[2] < 200) ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, 20) << c.document << " " << c.entry;
    }
}

// Every picture the corpus's documents hold is drawn within its budget, at a side a page shows
// it with; none is refused.
TEST(PictureDecode, EveryPictureOfTheCorpusIsDrawnWithinItsBudget)
{
    size_t pictures = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(quarvel::test::shared_corpus_file("docx"))) {
        if (entry.path().extension() != ".docx")
            continue;
        auto opened = docx::Docx::open(quarvel::test::read_file(entry.path()));
        if (opened.is_error() || !opened.value().archive)
            continue;
        for (auto name : opened.value().archive->names()) {
            // Folders, and an embedded PDF that is no picture.
            if (!name.starts_with("word/media/") || name.ends_with("/") || name.ends_with(".pdf"))
                continue;
            auto read = opened.value().archive->read(name);
            ASSERT_FALSE(read.is_error()) << entry.path() << " " << name;
            stdx::WorkBudget budget(budget_limits(PictureLimits {}));
            auto decoded = decode_picture(read.value(), 1024, budget);
            EXPECT_FALSE(decoded.is_error()) << entry.path() << " " << name << ": " << (decoded.is_error() ? decoded.error().chain() : "");
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 70u);
}

}
