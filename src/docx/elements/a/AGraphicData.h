#pragma once

#include "docx/core/OpaqueElement.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

struct PicPic;

// The graphic data of a frame (a:graphicData): its uri names the kind of content it holds (a
// picture, a shape, a chart...). Every attribute is kept in order, namespace declarations
// included, and every child.
struct AGraphicData final : OpaqueElement {
    static AGraphicData read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    // The uri as written (escaped form); nothing when the tag has none.
    std::optional<std::string_view> uri() const { return attributes.find("uri"); }
    // The first picture it holds, or null.
    PicPic const* picture() const;
};

}
