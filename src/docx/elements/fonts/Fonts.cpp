#include "docx/elements/fonts/Fonts.h"

#include "docx/core/ElementReader.h"
#include "docx/parts/PartPath.h"
#include "xml/Escape.h"

#include <array>

namespace quarvel::docx {

Fonts Fonts::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Fonts fonts;
    fonts.attributes = reader.read_all_attributes(tag);
    return fonts;
}

Font const* Fonts::find(std::string_view name) const
{
    for (auto const& child : children) {
        auto const* font = child.as<Font>();
        if (font && (font->name() == name || xml::unescape(font->name()) == name))
            return font;
    }
    return nullptr;
}

std::vector<EmbeddedFace> Fonts::embedded_faces(std::string_view part_path) const
{
    static constexpr std::array<FaceStyle, 4> styles = { FaceStyle::Regular, FaceStyle::Bold, FaceStyle::Italic, FaceStyle::BoldItalic };
    std::vector<EmbeddedFace> faces;
    for (auto const& child : children) {
        auto const* font = child.as<Font>();
        if (!font)
            continue;
        for (auto style : styles) {
            auto const* reference = font->embedded(style);
            if (!reference)
                continue;
            auto const* relationship = relationships.find(reference->id());
            if (!relationship || relationship->is_external())
                continue;
            auto path = resolve_part_target(part_path, xml::unescape(relationship->target));
            if (!path)
                continue;
            faces.push_back(EmbeddedFace {
                xml::unescape(font->name()),
                style,
                std::string(reference->id()),
                std::move(*path),
                std::string(reference->font_key().value_or(std::string_view())),
            });
        }
    }
    return faces;
}

}
