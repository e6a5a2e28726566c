#include "rendering/text/SizedFamily.h"

#include "stdx/Panic.h"

#include <atomic>

namespace quarvel::rendering {

namespace {

std::atomic<uint64_t> g_next_family_id { 1 };

}

SizedFamily::SizedFamily(std::vector<std::shared_ptr<SizedFace>> faces)
    : m_id(g_next_family_id.fetch_add(1, std::memory_order_relaxed))
    , m_faces(std::move(faces))
{
    if (!m_faces.empty())
        m_row_height = m_faces.front()->height_in_points();
    for (uint8_t vertical_align = 0; vertical_align < 3; ++vertical_align) {
        auto found = find_glyph(GlyphKey { 0x25FB, 0, 0, vertical_align });
        if (!found)
            found = find_glyph(GlyphKey { '?', 0, 0, vertical_align });
        m_replacements[vertical_align] = found.value_or(FaceGlyph {});
    }
}

std::optional<SizedFamily::FaceGlyph> SizedFamily::find_glyph(GlyphKey key)
{
    for (size_t i = 0; i < m_faces.size(); ++i) {
        if (auto entry = m_faces[i]->glyph_entry(key)) {
            FaceGlyph found { static_cast<uint32_t>(i), *entry };
            store_glyph(key, found);
            return found;
        }
    }
    return std::nullopt;
}

void SizedFamily::store_glyph(GlyphKey key, FaceGlyph glyph)
{
    std::unique_lock lock(m_cache_mutex);
    m_cache.insert_or_assign(key.packed(), glyph);
}

SizedFamily::Glyph SizedFamily::glyph(GlyphKey key)
{
    if (m_faces.empty())
        return Glyph { nullptr, replacement(key.vertical_align).entry };
    std::optional<FaceGlyph> result;
    {
        std::shared_lock lock(m_cache_mutex);
        if (auto const* hit = m_cache.find(key.packed()))
            result = *hit;
    }
    if (!result) {
        result = find_glyph(key);
        if (!result) {
            result = replacement(key.vertical_align);
            store_glyph(key, *result);
        }
    }
    if (result->face_index >= m_faces.size())
        stdx::panic("glyph face index out of range");
    return Glyph { m_faces[result->face_index].get(), result->entry };
}

}
