#include "platform/RgbaImage.h"

#include "stdx/AtomicFile.h"

#include <cassert>
#include <climits>
#include <memory>
#include <stb_image.h>
#include <stb_image_write.h>

namespace quarvel::platform {

std::span<uint8_t const, 4> RgbaImage::pixel(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    auto offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return std::span<uint8_t const, 4>(pixels.data() + offset, 4);
}

stdx::ErrorOr<RgbaImage> RgbaImage::decode_png(std::span<unsigned char const> bytes, uint64_t max_pixels)
{
    if (bytes.size() > INT_MAX)
        return stdx::Report("image too large");
    auto length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return stdx::Report("not a readable image");
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > max_pixels)
        return stdx::Report("image too large");
    std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!data)
        return stdx::Report(std::string("could not decode the image: ") + stbi_failure_reason());
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(data.get(), data.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return image;
}

std::string RgbaImage::encode_png() const
{
    std::string out;
    if (is_empty())
        return out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char const*>(data), static_cast<size_t>(size));
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

stdx::ErrorOr<void> RgbaImage::write_png(std::filesystem::path const& path) const
{
    auto bytes = encode_png();
    if (bytes.empty())
        return stdx::Report("could not encode the image");
    // A reader never sees half a file. The folder must exist: it is not made here.
    auto directory = path.parent_path();
    if (directory.empty())
        directory = ".";
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        return stdx::Report("could not write " + path.string() + ": no folder " + directory.string());
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    return stdx::AtomicFile::write(path, bytes, options);
}

}
