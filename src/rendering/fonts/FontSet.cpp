#include "rendering/fonts/FontSet.h"

#include "rendering/Device.h"
#include "rendering/LayoutContext.h"
#include "rendering/text/FontFace.h"
#include "rendering/text/FreeTypeLibrary.h"
#include "rendering/text/LaidOutText.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/SizedFamily.h"
#include "stdx/Panic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>

namespace quarvel::rendering {

namespace {

constexpr size_t max_atlas_width = 16384;
constexpr uint32_t initial_atlas_height = 32;
constexpr float stale_fill_ratio = 0.8f;

float clamp_size(float size)
{
    if (std::isnan(size))
        return 0.1f;
    return std::clamp(size, 0.1f, 2048.0f);
}

}

uint16_t font_set_key(float pixels_per_point)
{
    float hundredths = pixels_per_point * 100.0f;
    if (!(hundredths > 0.0f))
        return 0;
    if (hundredths >= 65535.0f)
        return 65535;
    return static_cast<uint16_t>(hundredths);
}

float sanitize_pixels_per_point(float pixels_per_point)
{
    return pixels_per_point > 0.0f && pixels_per_point < 100.0f ? pixels_per_point : 1.0f;
}

uint32_t scale_key(float scale_in_pixels)
{
    double scaled = std::round(double(scale_in_pixels) * 1000.0);
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(scaled);
}

FontSet::FontSet(float pixels_per_point, size_t max_texture_side, FontLibrary library, DarkMode mode, float raster_pixels)
    : m_pixels_per_point(pixels_per_point)
    , m_max_texture_side(max_texture_side)
    , m_raster_pixels(std::isnan(raster_pixels) ? SizedFace::max_raster_pixels : std::clamp(raster_pixels, SizedFace::min_raster_pixels, SizedFace::max_raster_pixels))
    , m_library(std::move(library))
    , m_freetype(FreeTypeLibrary::create())
{
    if (!(pixels_per_point > 0.0f && pixels_per_point < 100.0f)) {
        char message[64];
        std::snprintf(message, sizeof message, "pixels_per_point out of range: %g", double(pixels_per_point));
        stdx::panic(message);
    }
    auto width = static_cast<uint32_t>(std::min(max_texture_side, max_atlas_width));
    m_atlas = std::make_shared<SharedGlyphAtlas>(width, initial_atlas_height, mode);
}

FontSet::~FontSet() = default;

std::shared_ptr<FontFace> FontSet::font_face(std::string const& name)
{
    if (auto found = m_font_faces.find(name); found != m_font_faces.end())
        return found->second;
    std::shared_ptr<FontFace> face;
    if (auto bytes = m_library.font_bytes.find(name); bytes != m_library.font_bytes.end())
        face = FontFace::open(m_freetype, bytes->second);
    m_font_faces.emplace(name, face);
    return face;
}

std::shared_ptr<SizedFace> FontSet::sized_face(float size, std::string const& name)
{
    {
        std::shared_lock lock(m_maps_mutex);
        if (auto found = m_faces.find(std::make_pair(scale_key(clamp_size(size) * m_pixels_per_point), name)); found != m_faces.end())
            return found->second;
    }
    std::unique_lock lock(m_maps_mutex);
    return make_sized_face(size, name);
}

std::shared_ptr<SizedFace> FontSet::make_sized_face(float size, std::string const& name)
{
    float scale_in_pixels = clamp_size(size) * m_pixels_per_point;
    auto key = std::make_pair(scale_key(scale_in_pixels), name);
    if (auto found = m_faces.find(key); found != m_faces.end())
        return found->second;
    std::shared_ptr<SizedFace> sized;
    if (auto face = font_face(name))
        sized = std::make_shared<SizedFace>(std::move(face), scale_in_pixels, m_pixels_per_point, m_atlas, m_raster_pixels);
    m_faces.emplace(std::move(key), sized);
    return sized;
}

SizedFamily& FontSet::sized_family(float size, FontFamily const& family)
{
    size = clamp_size(size);
    auto key = std::make_pair(std::bit_cast<uint32_t>(size), family);
    {
        std::shared_lock lock(m_maps_mutex);
        if (auto found = m_sized_families.find(key); found != m_sized_families.end())
            return *found->second;
    }
    std::unique_lock lock(m_maps_mutex);
    // Another thread may have made it between the locks.
    if (auto found = m_sized_families.find(key); found != m_sized_families.end())
        return *found->second;
    auto names = m_library.families.find(family);
    if (names == m_library.families.end())
        names = m_library.families.find(FontFamily::noto());
    std::vector<std::shared_ptr<SizedFace>> faces;
    if (names != m_library.families.end()) {
        for (auto const& name : names->second) {
            if (auto face = make_sized_face(size, name))
                faces.push_back(std::move(face));
        }
    }
    auto marks = m_library.font_bytes.contains(FontLibrary::marks_font) ? make_sized_face(size, std::string(FontLibrary::marks_font)) : nullptr;
    auto inserted = m_sized_families.emplace(std::move(key), std::make_unique<SizedFamily>(std::move(faces), std::move(marks)));
    return *inserted.first->second;
}

size_t FontSet::sized_face_count() const
{
    std::shared_lock lock(m_maps_mutex);
    return m_faces.size();
}

size_t FontSet::sized_family_count() const
{
    std::shared_lock lock(m_maps_mutex);
    return m_sized_families.size();
}

namespace {

// The keys that one map has and the other has not, or that the two map to different values.
template<typename Keys, typename Map>
Keys changed_keys(Map const& before, Map const& now)
{
    Keys changed;
    for (auto const& [key, value] : before) {
        auto found = now.find(key);
        if (found == now.end() || found->second != value)
            changed.insert(key);
    }
    for (auto const& [key, value] : now) {
        if (!before.contains(key))
            changed.insert(key);
    }
    return changed;
}

}

void FontSet::take_library(FontLibrary const& library)
{
    std::unique_lock lock(m_maps_mutex);
    // Names whose bytes came, went or changed, and families bound otherwise.
    auto const changed_names = changed_keys<std::set<std::string, std::less<>>>(m_library.font_bytes, library.font_bytes);
    auto const changed_families = changed_keys<std::set<FontFamily>>(m_library.families, library.families);
    auto uses_changed = [&](SizedFamily const& family) {
        return std::any_of(family.faces().begin(), family.faces().end(), [&](std::shared_ptr<SizedFace> const& face) {
            return std::any_of(changed_names.begin(), changed_names.end(), [&](std::string const& name) {
                auto found = m_font_faces.find(name);
                return found != m_font_faces.end() && found->second && &face->kerning_face() == found->second.get();
            });
        });
    };
    // A family looked up before its binding came fell back to `Noto`: it is made again too.
    std::erase_if(m_sized_families, [&](auto const& entry) { return changed_families.contains(entry.first.second) || uses_changed(*entry.second); });
    std::erase_if(m_faces, [&](auto const& entry) { return changed_names.contains(entry.first.second); });
    for (auto const& name : changed_names) {
        if (auto found = m_font_faces.find(name); found != m_font_faces.end())
            m_font_faces.erase(found);
    }
    m_library = library;
}

bool FontSet::is_stale(float pixels_per_point, size_t max_texture_side, DarkMode mode)
{
    if (!(m_pixels_per_point == pixels_per_point) || m_max_texture_side != max_texture_side || m_atlas->curve != mode)
        return true;
    std::lock_guard lock(m_atlas->mutex);
    return m_atlas->atlas.overflowed() || m_atlas->atlas.fill_ratio() > stale_fill_ratio;
}

FontSet::Remaking FontSet::remaking(float pixels_per_point, size_t max_texture_side, DarkMode mode, uint32_t frames)
{
    if (!(m_pixels_per_point == pixels_per_point) || m_max_texture_side != max_texture_side || m_atlas->curve != mode)
        return Remaking {};
    if (m_kept_full)
        return Remaking { false, m_raster_pixels, true };
    // Out of room: the same glyphs again soon after a set was made for room do not fit.
    constexpr uint32_t first_frames = 3;
    if (!m_made_for_room || frames > first_frames)
        return Remaking { true, SizedFace::max_raster_pixels, true };
    if (m_raster_pixels <= SizedFace::min_raster_pixels)
        return Remaking { false, m_raster_pixels, true };
    return Remaking { true, std::max(SizedFace::min_raster_pixels, m_raster_pixels * 0.5f), true };
}

void FontSet::prepare_frame(LayoutContext& context, float pixels_per_point, size_t max_texture_side)
{
    pixels_per_point = sanitize_pixels_per_point(pixels_per_point);
    if (context.fonts_changed) {
        context.fonts_changed = false;
        for (auto& [set_key, set_slot] : context.font_sets) {
            std::lock_guard lock(set_slot->mutex);
            set_slot->font_set->take_library(context.font_registry.library);
            // A text laid out in the frame the font came may have fallen back for want of it.
            set_slot->text_cache.clear();
            set_slot->text_cache_bytes = 0;
        }
    }
    uint16_t key = font_set_key(pixels_per_point);
    auto& slot = context.font_sets[key];
    if (!slot)
        slot = std::make_shared<FontSetSlot>(std::make_unique<FontSet>(pixels_per_point, max_texture_side, context.font_registry.library, context.dark_mode));

    std::lock_guard lock(slot->mutex);
    if (slot->font_set->is_stale(pixels_per_point, max_texture_side, context.dark_mode)) {
        // The slot's generation counts the frames since its set was made.
        auto const remaking = slot->font_set->remaking(pixels_per_point, max_texture_side, context.dark_mode, slot->generation);
        if (remaking.remake) {
            FontLibrary library = slot->font_set->library();
            slot->font_set.reset();
            slot->font_set = std::make_unique<FontSet>(pixels_per_point, max_texture_side, std::move(library), context.dark_mode, remaking.raster_pixels);
            slot->font_set->m_made_for_room = remaking.for_room;
            slot->text_cache.clear();
            slot->generation = 0;
        } else {
            slot->font_set->m_kept_full = true;
        }
    }
    std::erase_if(slot->text_cache, [&](auto const& entry) { return entry.second.generation != slot->generation; });
    slot->text_cache_bytes = 0;
    for (auto const& [text_key, entry] : slot->text_cache)
        slot->text_cache_bytes += entry.bytes;
    ++slot->generation;
}

void FontSet::upload_atlas(LayoutContext& context, uint16_t font_set_key, Device& device)
{
    auto slot = context.font_set(font_set_key);
    if (!slot)
        return;
    std::optional<AtlasImageDelta> delta;
    uint64_t serial = 0;
    bool overflowed = false;
    {
        std::lock_guard slot_lock(slot->mutex);
        SharedGlyphAtlas& shared = slot->font_set->atlas();
        std::lock_guard atlas_lock(shared.mutex);
        delta = shared.atlas.take_changed_region();
        serial = shared.atlas.serial();
        overflowed = shared.atlas.overflowed();
    }
    if (delta) {
        device.update_texture(context.atlas_texture, *delta);
        // New glyphs in free space, and an atlas grown taller, leave every placed glyph where
        // it was (texts keep texel coordinates); another atlas, or one that overflowed, moves
        // them, and texts shaped before it are shaped again.
        if (delta->whole && (serial != context.uploaded_atlas || overflowed))
            context.atlas_rebuilt_at = monotonic_now();
        context.uploaded_atlas = serial;
    }
    if (context.font_sets.size() > 1) {
        AtlasImageDelta whole;
        {
            std::lock_guard slot_lock(slot->mutex);
            SharedGlyphAtlas& shared = slot->font_set->atlas();
            std::lock_guard atlas_lock(shared.mutex);
            whole = shared.atlas.whole_image();
        }
        device.update_texture(context.atlas_texture, whole);
    }
}

}
