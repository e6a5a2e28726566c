#include "AnnotatorFixture.h"

#include "quarvel/annotator/PagePainter.h"
#include "quarvel/annotator/Pictures.h"
#include "quarvel/annotator/TracePainter.h"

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
    // A metafile neither reads stays a placeholder.
    std::string const wmf("\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\x10\x00\x10\x00\xe8\x03\x00\x00\x00\x00", 20);
    EXPECT_FALSE(pictures.texture("bytes://drawing.wmf", std::make_shared<std::string const>(wmf)).has_value());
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

}
