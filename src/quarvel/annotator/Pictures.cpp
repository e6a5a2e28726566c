/*
 * Turns encoded picture bytes into textures and keeps them while they are in use. `decode_picture`
 * picks a decoder by content and passes the result through `fit_within_side`. `Pictures::texture`
 * finds a buffer's key in `m_seen`, then the key's entry in `m_entries`, decoding and uploading on
 * a miss. Each lookup stamps the entry with `m_frame`, which `end_frame` advances and measures
 * idleness against.
 */
#include "quarvel/annotator/Pictures.h"

#include "pdf/PictureDecoder.h"
#include "quarvel/annotator/Metafiles.h"
#include "stdx/SipHash.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stb_image_resize.h>

namespace quarvel::annotator {

stdx::ErrorOr<platform::RgbaImage> decode_picture(std::string_view bytes, PictureLimits const& limits, uint32_t max_side)
{
    if (bytes.size() > limits.max_bytes)
        return stdx::Report("picture too large");
    // stb_image reads the common formats fastest; libwmf draws Windows metafiles, our reader
    // and MuPDF enhanced ones; MuPDF reads the others (TIFF, SVG, JPEG 2000...).
    bool const windows = is_windows_metafile(bytes);
    bool const enhanced = !windows && is_enhanced_metafile(bytes);
    auto decoded = windows ? decode_windows_metafile(bytes, limits.max_pixels, max_side)
        : enhanced         ? decode_enhanced_metafile(bytes, limits.max_pixels, max_side)
                           : platform::RgbaImage::decode_png(std::span(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size()), limits.max_pixels);
    // A failed metafile keeps its own error; other non-empty input gets a second try here,
    // whatever the first failure was.
    if (decoded.is_error() && !bytes.empty() && !windows && !enhanced)
        decoded = pdf::decode_picture_with_mupdf(bytes, limits.max_pixels, max_side);
    if (decoded.is_error())
        return decoded.release_error();
    // `fit_within_side` takes 0 as "no limit", so 0 has to be turned away before the call.
    if (max_side == 0)
        return stdx::Report("no texture side");
    return fit_within_side(decoded.release_value(), max_side);
}

stdx::ErrorOr<platform::RgbaImage> fit_within_side(platform::RgbaImage image, uint32_t max_side)
{
    auto side = static_cast<uint32_t>(std::max(image.width, image.height));
    if (max_side == 0 || side <= max_side)
        return image;
    double scale = double(max_side) / double(side);
    platform::RgbaImage scaled;
    // The lower bound keeps thin pictures from vanishing: 4000 x 3 with `max_side` 1000 scales by
    // 0.25 to 1000 x 0, which becomes 1000 x 1.
    scaled.width = std::clamp(static_cast<int>(std::floor(image.width * scale)), 1, static_cast<int>(max_side));
    scaled.height = std::clamp(static_cast<int>(std::floor(image.height * scale)), 1, static_cast<int>(max_side));
    scaled.pixels.resize(static_cast<size_t>(scaled.width) * static_cast<size_t>(scaled.height) * 4);
    if (!stbir_resize_uint8(image.pixels.data(), image.width, image.height, 0, scaled.pixels.data(), scaled.width, scaled.height, 0, 4))
        return stdx::Report("could not scale the picture");
    return scaled;
}

Pictures::Pictures(TextureStore& store, PictureLimits limits)
    : m_store(store)
    , m_limits(limits)
{
}

Pictures::~Pictures()
{
    // The store is held by reference and must outlive this object.
    for (auto& [key, entry] : m_entries) {
        if (entry.texture)
            m_store.release(entry.texture->id);
    }
}

std::optional<TextureRef> Pictures::texture(std::string_view uri, std::shared_ptr<std::string const> const& bytes)
{
    std::string const* key = nullptr;
    std::string made;
    void const* address = bytes.get();
    // A key is the URI, "#" and 16 hex digits, hence the 17; prefix and length together prove the
    // URI is the same. A buffer's slot holds one key, so asking under another URI hashes again and
    // replaces it.
    if (auto seen = m_seen.find(address); seen != m_seen.end() && bytes && seen->second.bytes.lock() == bytes && seen->second.key.starts_with(uri) && seen->second.key.size() == uri.size() + 17) {
        key = &seen->second.key;
    } else {
        char hash[18];
        std::snprintf(hash, sizeof hash, "#%016llx", static_cast<unsigned long long>(stdx::siphash13(bytes ? std::string_view(*bytes) : std::string_view {})));
        made.assign(uri).append(hash);
        if (bytes) {
            auto& slot = m_seen[address];
            slot = Seen { bytes, made };
            key = &slot.key;
        } else {
            key = &made;
        }
    }
    auto found = m_entries.find(*key);
    if (found == m_entries.end()) {
        // The entry is stored even without a texture, which is what stops a failed picture from
        // being decoded again while its entry lasts.
        Entry entry;
        ++m_decodes;
        auto image = decode_picture(bytes ? std::string_view(*bytes) : std::string_view {}, m_limits, m_store.max_texture_side());
        if (!image.is_error())
            entry.texture = m_store.upload(image.value());
        found = m_entries.emplace(*key, entry).first;
    }
    found->second.last_used = m_frame;
    return found->second.texture;
}

void Pictures::end_frame()
{
    ++m_frame;
    // Sweeps run every 60th frame, so release can come late: with 600 idle frames, an entry last
    // used at frame 0 survives frame 600 and goes at 660.
    if (m_frame % 60 != 0)
        return;
    std::erase_if(m_entries, [&](auto& pair) {
        if (m_frame - pair.second.last_used <= m_limits.idle_frames)
            return false;
        if (pair.second.texture)
            m_store.release(pair.second.texture->id);
        return true;
    });
    std::erase_if(m_seen, [](auto& pair) { return pair.second.bytes.expired(); });
}

}
