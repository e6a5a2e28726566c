#pragma once

#include "docx/elements/fonts/EmbeddedFace.h"
#include "docx/elements/fonts/Font.h"
#include "docx/parts/PartRoot.h"

#include <string_view>
#include <vector>

namespace quarvel::docx {

// The font table part's root (w:fonts): its attributes, its w:font entries and whatever else
// it holds, in order, and the part's own relationships, which name the embedded font files.
struct Fonts final : PartRoot {
    static Fonts read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const& tag, ElementReader& reader) { read_root(tag, reader, Kind::Fonts); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return write_root(sink, Kind::Fonts); }

    // The first entry of that name (compared with references expanded), or null.
    Font const* find(std::string_view name) const;

    // Every embedded face of every entry, in entry order and regular, bold, italic, bold
    // italic within an entry; `part_path` is the font table's own entry, from which the
    // relationships' targets are resolved. A face whose relationship is missing, external or
    // leads out of the package is left out.
    std::vector<EmbeddedFace> embedded_faces(std::string_view part_path) const;
};

}
