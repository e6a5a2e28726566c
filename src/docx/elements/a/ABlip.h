#pragma once

#include "docx/core/OpaqueElement.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// A picture reference (a:blip): r:embed names a picture part of the package, r:link a picture
// outside it, both by relationship id. Every attribute is kept in its order and every child
// (the picture effects, the extension list) in place.
struct ABlip final : OpaqueElement {
    static ABlip read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    // The relationship ids as written (escaped form); nothing when the attribute is absent.
    std::optional<std::string_view> embed() const { return attributes.find("r:embed"); }
    std::optional<std::string_view> link() const { return attributes.find("r:link"); }
    // Sets r:embed in place, or appends it; the id is a stored (escaped) value.
    void set_embed(std::string_view relationship_id) { attributes.set("r:embed", relationship_id); }
};

}
