/*
 * Looks up fonts in the font table by name and joins their embedded faces to the package entries
 * holding the font files, through the part's own relationships.
 */
#include "docx/parts/FontTable.h"

#include "docx/core/ElementReader.h"
#include "docx/parts/PartPath.h"
#include "xml/Escape.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace quarvel::docx {

Fonts Fonts::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Fonts fonts;
    fonts.attributes = KeptAttributes::read_all(tag, reader);
    return fonts;
}

// Names are stored as they stand in the XML, so an entry written as A&amp;B is found by A&B as
// well as by its raw spelling. The raw comparison comes first and spares expanding references when
// it matches.
Font const* Fonts::find(std::string_view name) const
{
    for (auto const& child : children) {
        auto const* font = child.as<Font>();
        if (font && (font->name.text() == name || xml::unescape(font->name.text()) == name))
            return font;
    }
    return nullptr;
}

std::vector<EmbeddedFace> Fonts::embedded_faces(std::string_view part_path) const
{
    static constexpr std::array<FaceStyle, 4> styles = { FaceStyle::Regular, FaceStyle::Bold, FaceStyle::Italic, FaceStyle::BoldItalic };
    std::vector<EmbeddedFace> faces;
    // Relationships by id, the first of each: a table may name thousands.
    std::unordered_map<std::string_view, Relationship const*> by_id;
    // try_emplace ignores an id already present, which is what keeps the first. The keys view the
    // relationships' own strings, so the map must not outlive them.
    for (auto const& relationship : relationships.relationships)
        by_id.try_emplace(relationship.id, &relationship);
    for (auto const& child : children) {
        auto const* font = child.as<Font>();
        if (!font)
            continue;
        for (auto style : styles) {
            auto const* reference = font->embedded(style);
            if (!reference)
                continue;
            // A face is reached in three steps: the reference's id finds the relationship, whose
            // target is resolved against `part_path` to an entry path. Failing any step drops this
            // face only; the font's other styles are still tried.
            auto found = by_id.find(reference->id.text());
            auto const* relationship = found == by_id.end() ? nullptr : found->second;
            if (!relationship || relationship->is_external())
                continue;
            auto path = resolve_part_target(part_path, relationship->target);
            if (!path)
                continue;
            faces.push_back(EmbeddedFace {
                xml::unescape(font->name.text()),
                style,
                std::string(reference->id.text()),
                std::move(*path),
                std::string(reference->font_key.text()),
            });
        }
    }
    return faces;
}

}
