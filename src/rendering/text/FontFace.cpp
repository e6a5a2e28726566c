/*
 * Opens a face with FreeType and answers glyph and advance queries in font units. Opening reads
 * the metrics, picks the character maps and parses the kerning table before it fills the tables
 * for the first 256 characters, which are built from those maps and pairs. Later queries that
 * reach FreeType share one face, whose selected character map is mutable state, so they lock the
 * face's mutex; the library's mutex covers opening and closing.
 */
#include "rendering/text/FontFace.h"

#include "rendering/fonts/ByteSource.h"
#include "rendering/fonts/SfntFile.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace quarvel::rendering {

std::shared_ptr<FontFace> FontFace::open(std::shared_ptr<FreeTypeLibrary> library, std::shared_ptr<FontBytes const> bytes)
{
    if (!library || !bytes || !bytes->data)
        return nullptr;
    auto data = bytes->data->bytes();
    MemoryByteSource source(data);
    if (!SfntFile::face_offset(source, bytes->face_index) || bytes->face_index > 0xffff)
        return nullptr;

    std::shared_ptr<FontFace> face(new FontFace);
    face->m_library = library;
    // FreeType reads this memory for as long as the face is open, without copying it.
    face->m_bytes = bytes;
    {
        std::lock_guard lock(library->mutex());
        if (FT_New_Memory_Face(library->handle(), data.data(), static_cast<FT_Long>(data.size()), static_cast<FT_Long>(bytes->face_index), &face->m_face) != 0) {
            face->m_face = nullptr;
            return nullptr;
        }
    }
    FT_Face ft = face->m_face;
    if (ft->units_per_EM < 16 || ft->units_per_EM > 16384)
        return nullptr;
    face->m_units_per_em = ft->units_per_EM;
    face->m_ascent = ft->ascender;
    face->m_descent = std::abs(ft->descender);
    // With ascender 800, descender -200 and height 1200 the gap is 200; a height below 1000 gives
    // 0.
    face->m_line_gap = std::max(0, ft->height - (ft->ascender - ft->descender));
    // Both heights exist from version 2 on, and FreeType marks a missing table with version
    // 0xffff; without them they stay 0.
    if (auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version >= 2 && os2->version != 0xffff) {
        face->m_cap_height = os2->sCapHeight;
        face->m_x_height = os2->sxHeight;
    }

    for (FT_Int i = 0; i < ft->num_charmaps; ++i) {
        FT_CharMap map = ft->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 0)
            face->m_symbol_map = map;
    }
    if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0)
        face->m_unicode_map = ft->charmap;

    FT_ULong length = 0;
    // A null buffer asks for the length alone.
    if (FT_Load_Sfnt_Table(ft, TTAG_kern, 0, nullptr, &length) == 0 && length > 0) {
        std::string table(length, '\0');
        if (FT_Load_Sfnt_Table(ft, TTAG_kern, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) == 0)
            face->m_kerning = KerningTable::parse(table);
    }
    // No lock is needed here, since no other thread has the face yet.
    for (uint32_t ch = 0; ch < 256; ++ch) {
        uint16_t glyph = face->lookup(face->m_unicode_map, ch);
        if (glyph == 0 && face->m_symbol_map) {
            glyph = face->lookup(face->m_symbol_map, ch);
            if (glyph == 0)
                glyph = face->lookup(face->m_symbol_map, 0xF000 + ch);
        }
        face->m_latin1[ch] = glyph;
    }
    if (face->has_kerning()) {
        // Indexed as `char_kerning` reads it: A (0x41) before V (0x56) lies at 0x4156.
        face->m_latin1_kerning.resize(256 * 256);
        for (uint32_t left = 0; left < 256; ++left) {
            for (uint32_t right = 0; right < 256; ++right)
                face->m_latin1_kerning[(left << 8) | right] = face->kerning(face->m_latin1[left], face->m_latin1[right]);
        }
    }
    return face;
}

FontFace::~FontFace()
{
    if (m_face) {
        std::lock_guard lock(m_library->mutex());
        FT_Done_Face(m_face);
    }
}

uint16_t FontFace::lookup(FT_CharMapRec_* map, uint32_t ch)
{
    if (!map)
        return 0;
    // Switching maps alters the face, so once it is shared callers must hold `m_mutex`.
    if (m_face->charmap != map)
        FT_Set_Charmap(m_face, map);
    FT_UInt glyph = FT_Get_Char_Index(m_face, ch);
    return glyph > 0xffff ? 0 : static_cast<uint16_t>(glyph);
}

uint16_t FontFace::glyph_index_slow(uint32_t ch)
{
    std::lock_guard lock(m_mutex);
    // A stored 0 counts as found, so a missing character is not looked up again.
    if (auto const* known = m_other_glyphs.find(ch))
        return *known;
    uint16_t glyph = lookup(m_unicode_map, ch);
    if (glyph == 0 && !m_unicode_map && m_symbol_map)
        glyph = lookup(m_symbol_map, ch);
    m_other_glyphs.insert_or_assign(ch, glyph);
    return glyph;
}

uint16_t FontFace::advance_units(uint16_t glyph)
{
    std::lock_guard lock(m_mutex);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return 0;
    return static_cast<uint16_t>(std::clamp<FT_Fixed>(advance, 0, 0xffff));
}

}
