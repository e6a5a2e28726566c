#pragma once

#include "docx/elements/notes/IdLeaf.h"

namespace quarvel::docx {

// The marks of a comment in the text: where its range starts and ends, and the reference
// that shows it (w:commentRangeStart, w:commentRangeEnd, w:commentReference).
struct CommentRangeStart final : IdLeaf<CommentRangeStart> { };
struct CommentRangeEnd final : IdLeaf<CommentRangeEnd> { };
struct CommentReference final : IdLeaf<CommentReference> { };

// A bookmark's start (with its name) and end (w:bookmarkStart, w:bookmarkEnd). Every
// attribute is kept as read (w:colFirst, w:colLast, w:displacedByCustomXml, ...).
struct BookmarkStart final : IdLeaf<BookmarkStart> {
    std::optional<std::string_view> name() const { return find_attribute(attributes, "w:name"); }
};
struct BookmarkEnd final : IdLeaf<BookmarkEnd> { };

}
