#include "AnnotatorFixture.h"

#include "quarvel/annotator/Metafiles.h"
#include "quarvel/annotator/PagePainter.h"
#include "quarvel/annotator/Pictures.h"
#include "quarvel/annotator/TracePainter.h"

#include "docx/parts/Docx.h"

#include <gtest/gtest.h>

namespace quarvel::annotator {

using test::FakeTextures;
using test::png_bytes;

TEST(Pictures, DecodedOnceAndSharedByContent)
{
    FakeTextures textures;
    Pictures pictures(textures);
    auto bytes = png_bytes(4, 3);
    auto first = pictures.texture("bytes://image1", bytes);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->width, 4u);
    EXPECT_EQ(first->height, 3u);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(pictures.texture("bytes://image1", bytes), first);
        pictures.end_frame();
    }
    // The same bytes in another buffer: hashed, found, not decoded again.
    auto copy = std::make_shared<std::string const>(*bytes);
    EXPECT_EQ(pictures.texture("bytes://image1", copy), first);
    EXPECT_EQ(pictures.decode_count(), 1u);
    EXPECT_EQ(textures.uploads, 1u);
    // Other bytes under the same name are another picture.
    auto other = pictures.texture("bytes://image1", png_bytes(2, 2));
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->id, first->id);
    EXPECT_EQ(textures.uploads, 2u);
}

namespace {

// An uncompressed little-endian TIFF of 3 by 2 red RGB pixels.
std::string tiff_bytes()
{
    std::string bytes;
    auto u16 = [&](uint16_t value) { bytes.push_back(char(value & 0xff)), bytes.push_back(char(value >> 8)); };
    auto u32 = [&](uint32_t value) { u16(uint16_t(value & 0xffff)), u16(uint16_t(value >> 16)); };
    bytes = "II";
    u16(42);
    u32(8);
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
    u16(9);
    for (auto const& tag : tags) {
        u16(tag.tag);
        u16(tag.type);
        u32(1);
        if (tag.type == 3) {
            u16(uint16_t(tag.value));
            u16(0);
        } else {
            u32(tag.value);
        }
    }
    u32(0);
    for (int pixel = 0; pixel < 6; ++pixel)
        bytes += std::string("\xff\x00\x00", 3);
    return bytes;
}

}

TEST(Pictures, TiffAndSvgAreDecodedBeyondWhatStbReads)
{
    FakeTextures textures;
    Pictures pictures(textures);
    auto tiff = pictures.texture("bytes://scan.tif", std::make_shared<std::string const>(tiff_bytes()));
    ASSERT_TRUE(tiff.has_value());
    EXPECT_EQ(tiff->width, 3u);
    EXPECT_EQ(tiff->height, 2u);
    auto svg = pictures.texture("bytes://logo.svg",
        std::make_shared<std::string const>("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" fill=\"red\"/></svg>"));
    ASSERT_TRUE(svg.has_value());
    EXPECT_EQ(svg->width, 40u);
    EXPECT_EQ(svg->height, 20u);
    // A metafile cut short after its placeable header stays a placeholder.
    std::string const wmf("\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\x10\x00\x10\x00\xe8\x03\x00\x00\x00\x00", 20);
    EXPECT_FALSE(pictures.texture("bytes://drawing.wmf", std::make_shared<std::string const>(wmf)).has_value());
}

namespace {

// Little-endian words appended, as metafiles hold them.
void put_u16(std::string& into, uint16_t value)
{
    into.push_back(char(value & 0xff));
    into.push_back(char(value >> 8));
}

void put_u32(std::string& into, uint32_t value)
{
    put_u16(into, uint16_t(value & 0xffff));
    put_u16(into, uint16_t(value >> 16));
}

// A placeable metafile one inch wide and half an inch high (1440 units an inch) whose left half
// is a red rectangle without outline.
std::string wmf_bytes()
{
    std::string records;
    auto record = [&](uint16_t function, std::vector<uint16_t> const& words) {
        put_u32(records, uint32_t(3 + words.size()));
        put_u16(records, function);
        for (auto word : words)
            put_u16(records, word);
    };
    record(0x020B, { 0, 0 });          // SetWindowOrg y, x
    record(0x020C, { 720, 1440 });     // SetWindowExt y, x
    record(0x02FC, { 0, 0x00ff, 0, 0 }); // CreateBrushIndirect: solid, red, no hatch
    record(0x012D, { 0 });             // SelectObject 0
    record(0x02FA, { 5, 0, 0, 0, 0 }); // CreatePenIndirect: no pen
    record(0x012D, { 1 });             // SelectObject 1
    record(0x041B, { 720, 720, 0, 0 }); // Rectangle bottom, right, top, left
    record(0x0000, {});                // EOF
    std::string placeable;
    put_u32(placeable, 0x9AC6CDD7);
    for (uint16_t word : { 0, 0, 0, 1440, 720, 1440 })
        put_u16(placeable, word);
    put_u32(placeable, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= uint16_t(uint8_t(placeable[i]) | uint8_t(placeable[i + 1]) << 8);
    put_u16(placeable, checksum);
    std::string header;
    put_u16(header, 1);
    put_u16(header, 9);
    put_u16(header, 0x0300);
    put_u32(header, uint32_t((18 + records.size()) / 2));
    put_u16(header, 2);
    put_u32(header, 8);
    put_u16(header, 0);
    return placeable + header + records;
}

}

TEST(Pictures, WindowsMetafilesAreDrawn)
{
    auto const bytes = wmf_bytes();
    ASSERT_TRUE(is_windows_metafile(bytes));
    auto image = decode_picture(bytes, PictureLimits {}, 4096);
    ASSERT_FALSE(image.is_error()) << image.error().chain();
    // Three pixels a point: 72 by 36 points.
    EXPECT_EQ(image.value().width, 216);
    EXPECT_EQ(image.value().height, 108);
    auto const red = image.value().pixel(50, 54);
    auto const white = image.value().pixel(160, 54);
    EXPECT_EQ((std::array<uint8_t, 4> { red[0], red[1], red[2], red[3] }), (std::array<uint8_t, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ((std::array<uint8_t, 4> { white[0], white[1], white[2], white[3] }), (std::array<uint8_t, 4> { 255, 255, 255, 255 }));
    // Within the texture side and the pixel limit.
    auto small = decode_picture(bytes, PictureLimits {}, 100);
    ASSERT_FALSE(small.is_error());
    EXPECT_EQ(small.value().width, 100);
    EXPECT_EQ(small.value().height, 50);
    PictureLimits few;
    few.max_pixels = 800;
    auto limited = decode_picture(bytes, few, 4096);
    ASSERT_FALSE(limited.is_error());
    EXPECT_LE(uint64_t(limited.value().width) * uint64_t(limited.value().height), 800u);
    EXPECT_EQ(limited.value().width, 2 * limited.value().height);
}

TEST(Pictures, BrokenMetafilesArePlaceholders)
{
    auto const bytes = wmf_bytes();
    FakeTextures textures;
    Pictures pictures(textures);
    // Whole, it is drawn.
    EXPECT_TRUE(pictures.texture("bytes://whole", std::make_shared<std::string const>(bytes)).has_value());
    // Cut at every record, its size words overstated, its header lying about its length: never
    // a crash, a placeholder where it cannot be drawn.
    for (size_t cut = 18; cut < bytes.size(); cut += 7)
        pictures.texture("bytes://cut" + std::to_string(cut), std::make_shared<std::string const>(bytes.substr(0, cut)));
    std::string lying = bytes;
    lying[22 + 6] = '\xff';
    lying[22 + 7] = '\x7f';
    pictures.texture("bytes://lying", std::make_shared<std::string const>(lying));
    std::string huge_record = bytes;
    huge_record[40] = '\xff';
    huge_record[41] = '\xff';
    huge_record[42] = '\xff';
    pictures.texture("bytes://huge-record", std::make_shared<std::string const>(huge_record));
    EXPECT_FALSE(pictures.texture("bytes://header-only", std::make_shared<std::string const>(bytes.substr(0, 40))).has_value());
}

TEST(Pictures, UnreadableAndOversizedDataArePlaceholdersDecodedOnce)
{
    FakeTextures textures;
    PictureLimits limits;
    limits.max_pixels = 100;
    Pictures pictures(textures, limits);
    auto garbage = std::make_shared<std::string const>("GIF89a but nothing after");
    auto huge = png_bytes(20, 20);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(pictures.texture("bytes://broken", garbage).has_value());
        EXPECT_FALSE(pictures.texture("bytes://huge", huge).has_value());
        EXPECT_FALSE(pictures.texture("bytes://none", nullptr).has_value());
    }
    EXPECT_EQ(pictures.decode_count(), 3u);
    EXPECT_EQ(textures.uploads, 0u);
}

TEST(Pictures, LargerThanTheTextureSideIsScaledDown)
{
    auto bytes = png_bytes(300, 120);
    auto image = decode_picture(*bytes, PictureLimits {}, 100);
    ASSERT_FALSE(image.is_error());
    EXPECT_EQ(image.value().width, 100);
    EXPECT_EQ(image.value().height, 40);
    FakeTextures textures(100);
    Pictures pictures(textures);
    auto texture = pictures.texture("bytes://wide", bytes);
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->width, 100u);
    EXPECT_EQ(texture->height, 40u);
}

TEST(Pictures, UnpaintedTexturesAreReleased)
{
    FakeTextures textures;
    PictureLimits limits;
    limits.idle_frames = 60;
    Pictures pictures(textures, limits);
    auto kept = png_bytes(2, 2);
    auto dropped = png_bytes(3, 3);
    pictures.texture("bytes://kept", kept);
    pictures.texture("bytes://dropped", dropped);
    for (int frame = 0; frame < 200; ++frame) {
        pictures.texture("bytes://kept", kept);
        pictures.end_frame();
    }
    EXPECT_EQ(textures.releases, 1u);
    EXPECT_EQ(pictures.size(), 1u);
}

// A picture is painted with its texture fitted into its rectangle, aspect kept; an unreadable
// one as a grey placeholder over the whole rectangle.
TEST(Pictures, PaintedFittedOrAsPlaceholder)
{
    FakeTextures textures;
    Pictures pictures(textures);
    Tessellator tessellator;
    tessellator.pictures = &pictures;
    tessellator.origin = { 10, 10 };
    TracePainter painter;
    rendering::ShapedImage image;
    image.source = "bytes://image1";
    image.bytes = png_bytes(20, 10);
    image.rect = Rect { 0, 0, 100, 100 };
    paint_layout_node(tessellator, rendering::LayoutNode(image.clone()), painter);
    image.bytes = std::make_shared<std::string const>("\x89PNG broken");
    paint_layout_node(tessellator, rendering::LayoutNode(image.clone()), painter);
    EXPECT_EQ(painter.text(), "image 10.00,35.00 110.00,85.00 texture 101\n"
                              "fill 10.00,10.00 110.00,110.00 204,204,204,255\n");
}

namespace {

// An enhanced metafile 40 by 20 millimetres on a reference device of ten pixels a millimetre:
// a red rectangle over its left half, a 2 by 2 bitmap of blue in its right half, "Hi" in bold
// black 4 mm high, and records it does not take (an EMF+ comment, a clipping path).
std::string emf_bytes()
{
    std::string out;
    std::vector<std::string> records;
    auto record = [&](uint32_t type, std::string const& body) {
        std::string r;
        put_u32(r, type);
        put_u32(r, uint32_t(8 + body.size()));
        records.push_back(r + body);
    };
    auto words = [&](std::initializer_list<uint32_t> values) {
        std::string body;
        for (auto value : values)
            put_u32(body, value);
        return body;
    };
    record(17, words({ 8 }));                               // SETMAPMODE anisotropic
    record(9, words({ 400, 200 }));                         // SETWINDOWEXTEX
    record(11, words({ 400, 200 }));                        // SETVIEWPORTEXTEX
    record(39, words({ 1, 0, 0x0000ff, 0 }));               // CREATEBRUSHINDIRECT 1: solid red
    record(37, words({ 1 }));                               // SELECTOBJECT 1
    record(37, words({ 0x80000008 }));                      // SELECTOBJECT the null pen
    record(70, words({ 8, 0x2B464D45, 0 }));                // an EMF+ comment
    record(43, words({ 0, 0, 200, 200 }));                  // RECTANGLE
    record(67, words({ 5 }));                               // SELECTCLIPPATH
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
        record(81, body + info + bits);
    }
    {
        // EXTCREATEFONTINDIRECTW 2: bold Arial 4 mm high, selected.
        std::string font = words({ 2, uint32_t(-40), 0, 0, 0, 700, 0, 0 });
        for (char c : std::string("Arial"))
            put_u16(font, uint16_t(c));
        font.resize(8 + 4 + 92, '\0');
        record(82, font.substr(0, 96));
        record(37, words({ 2 }));
    }
    {
        // EXTTEXTOUTW "Hi" at (10, 10), its top the reference.
        std::string text;
        put_u16(text, 'H');
        put_u16(text, 'i');
        put_u16(text, 0);
        put_u16(text, 0);
        record(84, words({ 0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0 }) + text);
    }
    record(14, words({ 0, 0, 20 }));                        // EOF
    size_t total = 108;
    for (auto const& r : records)
        total += r.size();
    std::string header;
    put_u32(header, 1);
    put_u32(header, 108);
    for (uint32_t v : { 0u, 0u, 399u, 199u })
        put_u32(header, v);
    for (uint32_t v : { 0u, 0u, 4000u, 2000u })
        put_u32(header, v);
    put_u32(header, 0x464D4520);
    put_u32(header, 0x10000);
    put_u32(header, uint32_t(total));
    put_u32(header, uint32_t(records.size() + 1));
    put_u16(header, 2);
    put_u16(header, 0);
    put_u32(header, 0);
    put_u32(header, 0);
    put_u32(header, 0);
    for (uint32_t v : { 1000u, 1000u, 100u, 100u })
        put_u32(header, v);
    // Pixel format, OpenGL, micrometres.
    for (int i = 0; i < 5; ++i)
        put_u32(header, 0);
    out = header;
    for (auto const& r : records)
        out += r;
    return out;
}

}

TEST(Pictures, EnhancedMetafilesAreDrawn)
{
    auto const bytes = emf_bytes();
    ASSERT_TRUE(is_enhanced_metafile(bytes));
    auto image = decode_picture(bytes, PictureLimits {}, 4096);
    ASSERT_FALSE(image.is_error()) << image.error().chain();
    // 40 by 20 millimetres at three pixels a point.
    EXPECT_NEAR(image.value().width, 340, 2);
    EXPECT_NEAR(image.value().height, 170, 2);
    auto colour_at = [&](double fx, double fy) {
        auto const pixel = image.value().pixel(int(fx * image.value().width), int(fy * image.value().height));
        return std::array<int, 4> { pixel[0], pixel[1], pixel[2], pixel[3] };
    };
    // Red over the left half, blue in the bitmap's box, clear elsewhere.
    EXPECT_EQ(colour_at(0.25, 0.75), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(colour_at(0.75, 0.5), (std::array<int, 4> { 0, 0, 255, 255 }));
    EXPECT_EQ(colour_at(0.95, 0.9)[3], 0);
    // The text's dark ink at its top left, over the red.
    int ink = 0;
    for (int y = 0; y < image.value().height / 3; ++y) {
        for (int x = 0; x < image.value().width / 4; ++x) {
            auto const pixel = image.value().pixel(x, y);
            ink += pixel[0] < 100 && pixel[3] > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 200);
}

TEST(Pictures, BrokenEnhancedMetafilesArePlaceholdersOrDrawnInPart)
{
    auto const bytes = emf_bytes();
    FakeTextures textures;
    Pictures pictures(textures);
    // Whole, it is drawn.
    EXPECT_TRUE(pictures.texture("bytes://whole", std::make_shared<std::string const>(bytes)).has_value());
    // Cut anywhere, a record's size or a bitmap's offsets lying: never a crash.
    for (size_t cut = 0; cut < bytes.size(); cut += 13)
        pictures.texture("bytes://cut" + std::to_string(cut), std::make_shared<std::string const>(bytes.substr(0, cut)));
    for (size_t at = 108; at + 4 <= bytes.size(); at += 4) {
        std::string lying = bytes;
        lying[at] = '\xff';
        lying[at + 1] = '\xff';
        lying[at + 3] = '\x7f';
        pictures.texture("bytes://lying" + std::to_string(at), std::make_shared<std::string const>(lying));
    }
    // No reference device: a placeholder.
    std::string flat = bytes;
    for (size_t at = 72; at < 88; ++at)
        flat[at] = 0;
    EXPECT_FALSE(pictures.texture("bytes://flat", std::make_shared<std::string const>(flat)).has_value());
}

TEST(Pictures, TheCorpusMetafilesAreDrawn)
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
        auto image = decode_picture(read.value(), PictureLimits {}, 4096);
        ASSERT_FALSE(image.is_error()) << c.document << " " << c.entry << ": " << image.error().chain();
        int drawn = 0;
        for (int y = 0; y < image.value().height; y += 2) {
            for (int x = 0; x < image.value().width; x += 2) {
                auto const pixel = image.value().pixel(x, y);
                drawn += pixel[3] > 0 && (pixel[0] < 200 || pixel[1] < 200 || pixel[2] < 200) ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, 20) << c.document << " " << c.entry;
    }
}

}
