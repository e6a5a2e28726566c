#include "platform/RgbaImage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quarvel::platform;

namespace {

RgbaImage gradient(int width, int height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>(x * 255 / std::max(1, width - 1)));
            image.pixels.push_back(static_cast<uint8_t>(y * 255 / std::max(1, height - 1)));
            image.pixels.push_back(static_cast<uint8_t>((x + y) % 256));
            image.pixels.push_back(static_cast<uint8_t>(255 - x % 256));
        }
    }
    return image;
}

std::span<unsigned char const> bytes_of(std::string const& text)
{
    return { reinterpret_cast<unsigned char const*>(text.data()), text.size() };
}

}

TEST(RgbaImage, PngRoundTripKeepsEveryPixel)
{
    auto image = gradient(37, 19);
    auto png = image.encode_png();
    ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    auto decoded = RgbaImage::decode_png(bytes_of(png));
    ASSERT_FALSE(decoded.is_error());
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 19);
    EXPECT_EQ(decoded->pixels, image.pixels);
    auto corner = decoded->pixel(36, 18);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 255);
}

TEST(RgbaImage, RefusesWhatIsNoImageOrTooLarge)
{
    EXPECT_TRUE(RgbaImage::decode_png(bytes_of("not an image at all")).is_error());
    EXPECT_TRUE(RgbaImage::decode_png({}).is_error());
    auto png = gradient(64, 64).encode_png();
    EXPECT_TRUE(RgbaImage::decode_png(bytes_of(png), 64 * 64 - 1).is_error());
    EXPECT_FALSE(RgbaImage::decode_png(bytes_of(png), 64 * 64).is_error());
    // A cut-off file does not decode.
    EXPECT_TRUE(RgbaImage::decode_png(bytes_of(png.substr(0, png.size() / 2))).is_error());
}

TEST(RgbaImage, WritesAWholeFileOrNone)
{
    auto directory = std::filesystem::temp_directory_path() / ("rgba-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    auto path = directory / "shot.png";
    auto image = gradient(8, 8);
    ASSERT_FALSE(image.write_png(path).is_error());
    std::ifstream file(path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(written, image.encode_png());
    EXPECT_FALSE(std::filesystem::exists(directory / "shot.png.part"));
    EXPECT_TRUE(image.write_png(directory / "missing" / "shot.png").is_error());
    EXPECT_TRUE(RgbaImage {}.write_png(directory / "empty.png").is_error());
    EXPECT_FALSE(std::filesystem::exists(directory / "empty.png"));
    std::filesystem::remove_all(directory);
}

// A screenshot goes beside the user's files, one of which looks like a temporary file.
TEST(RgbaImage, WritingLeavesAUserFileNamedLikeATemporaryOne)
{
    auto directory = std::filesystem::temp_directory_path() / ("rgba-neighbour-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    auto const neighbour = directory / "tmp-0123456789abcdef.docx";
    std::ofstream(neighbour, std::ios::binary) << "the user's";
    ASSERT_FALSE(gradient(4, 4).write_png(directory / "shot.png").is_error());
    std::ifstream file(neighbour, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}), "the user's");
    std::filesystem::remove_all(directory);
}
