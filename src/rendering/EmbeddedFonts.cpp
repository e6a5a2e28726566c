#include "rendering/EmbeddedFonts.h"

#include "docx/elements/fonts/FontKey.h"
#include "docx/parts/Archive.h"
#include "rendering/LayoutContext.h"
#include "rendering/fonts/FontNames.h"
#include "rendering/text/FreeTypeLibrary.h"
#include "stdx/Sha256.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quarvel::rendering {

namespace {

constexpr size_t obfuscated_length = 32;

bool freetype_opens(std::shared_ptr<FreeTypeLibrary> const& library, std::string const& bytes)
{
    std::lock_guard lock(library->mutex());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library->handle(), reinterpret_cast<FT_Byte const*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        return false;
    FT_Done_Face(face);
    return true;
}

// The entry's bytes, or nothing when it is missing, unreadable or larger than the cap
// (whatever size the archive claims).
std::optional<std::string> read_font_file(docx::Docx const& document, std::string const& path)
{
    if (!document.archive)
        return std::nullopt;
    auto const* entry = document.archive->find(path);
    if (!entry || entry->size > EmbeddedFonts::max_font_size)
        return std::nullopt;
    std::string bytes;
    auto read = document.archive->read_into(path, [&](std::string_view chunk) -> stdx::ErrorOr<void> {
        if (bytes.size() + chunk.size() > EmbeddedFonts::max_font_size)
            return stdx::Report("the font file is too large");
        bytes.append(chunk);
        return {};
    });
    if (!read)
        return std::nullopt;
    return bytes;
}

}

bool has_font_signature(std::string_view bytes)
{
    static constexpr std::array<std::string_view, 5> signatures = {
        std::string_view("\x00\x01\x00\x00", 4), "OTTO", "ttcf", "true", "typ1"
    };
    if (bytes.size() < 4)
        return false;
    for (auto signature : signatures) {
        if (bytes.starts_with(signature))
            return true;
    }
    return false;
}

std::string deobfuscate_font(std::string data, std::string_view font_key)
{
    auto key = docx::FontKey::from_hex_digits(font_key);
    if (!key)
        return data;
    size_t const length = std::min(data.size(), obfuscated_length);
    for (auto const& order : { *key, key->reversed() }) {
        std::string head = data.substr(0, length);
        order.apply(head);
        if (has_font_signature(head)) {
            data.replace(0, length, head);
            return data;
        }
    }
    return data;
}

std::string embedded_font_name(std::string_view bytes)
{
    return "embedded font " + stdx::sha256_hex(bytes);
}

void EmbeddedFonts::add(std::string lower_load_name, std::string registered)
{
    m_names.try_emplace(std::move(lower_load_name), std::move(registered));
}

std::optional<std::string_view> EmbeddedFonts::registered_name(std::string_view lower_name, bool bold, bool italic) const
{
    if (m_names.empty())
        return std::nullopt;
    std::string base(lower_name);
    std::array<std::string, 4> candidates;
    size_t count = 0;
    if (bold && italic)
        candidates[count++] = base + " bold italic";
    if (bold)
        candidates[count++] = base + " bold";
    if (italic)
        candidates[count++] = base + " italic";
    candidates[count++] = base;
    for (size_t i = 0; i < count; ++i) {
        if (auto found = m_names.find(candidates[i]); found != m_names.end())
            return std::string_view(found->second);
    }
    return std::nullopt;
}

EmbeddedFonts EmbeddedFonts::load(LayoutContext& context, docx::Docx const& document)
{
    EmbeddedFonts fonts;
    auto faces = document.font_table.embedded_faces(document.part_path(docx::PartKind::FontTable));
    if (faces.empty())
        return fonts;
    std::shared_ptr<FreeTypeLibrary> library;
    for (auto const& face : faces) {
        auto read = read_font_file(document, face.part_path);
        if (!read)
            continue;
        std::string bytes = deobfuscate_font(std::move(*read), face.font_key);
        std::string name = embedded_font_name(bytes);
        auto& registry = context.font_registry;
        if (!registry.library.font_bytes.contains(name)) {
            if (!library)
                library = FreeTypeLibrary::create();
            if (!freetype_opens(library, bytes))
                continue;
            registry.register_embedded_font(name, FontBytes { std::make_shared<FontData const>(FontData::owned(std::move(bytes))), 0 });
            context.fonts_changed = true;
        }
        fonts.add(lower_font_name(face.load_name()), std::move(name));
    }
    return fonts;
}

}
