#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A bookmark's start (with its name; its end is w:bookmarkEnd). Every attribute is kept as
// read (w:colFirst, w:colLast, w:displacedByCustomXml, ...).
struct BookmarkStart final : IdLeaf<BookmarkStart> {
    std::optional<std::string_view> name() const { return attributes.find("w:name"); }
};

}
