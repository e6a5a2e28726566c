#include "rendering/text/SizedFamily.h"

#include "stdx/Panic.h"

#include <atomic>

namespace quarvel::rendering {

namespace {

std::atomic<uint64_t> g_next_family_id { 1 };

}

SizedFamily::SizedFamily(std::vector<std::shared_ptr<SizedFace>> faces, std::shared_ptr<SizedFace> marks)
    : m_id(g_next_family_id.fetch_add(1, std::memory_order_relaxed))
    , m_faces(std::move(faces))
    , m_text_faces(m_faces.size())
{
    if (!m_faces.empty())
        m_row_height = m_faces.front()->height_in_points();
    if (marks && !m_faces.empty())
        m_faces.push_back(std::move(marks));
    for (uint8_t vertical_align = 0; vertical_align < 3; ++vertical_align) {
        auto found = find_glyph(GlyphKey { 0x25FB, 0, 0, vertical_align });
        if (!found)
            found = find_glyph(GlyphKey { '?', 0, 0, vertical_align });
        m_replacements[vertical_align] = found.value_or(FaceGlyph {});
    }
}

std::optional<SizedFamily::FaceGlyph> SizedFamily::find_glyph(GlyphKey key)
{
    // The line-break mark comes from the marks face: a text face's glyph at its code point
    // (a private-use one) is some other sign, or a box.
    if (key.marks_shown() && key.ch == '\n' && m_faces.size() > m_text_faces) {
        if (auto entry = m_faces.back()->glyph_entry(key)) {
            FaceGlyph found { static_cast<uint32_t>(m_faces.size() - 1), *entry };
            store_glyph(key, found);
            return found;
        }
    }
    for (size_t i = 0; i < m_text_faces; ++i) {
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
