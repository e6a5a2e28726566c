/*
 * Maps part kinds to their usual archive paths and back through one table, indexed by the
 * enumerator's value.
 */
#include "docx/parts/PartKind.h"

#include <array>

namespace quarvel::docx {

// The order must match PartKind: Styles has value 2 and so reads paths[2], "word/styles.xml".
static constexpr std::array<std::string_view, part_kind_count> paths = {
    "[Content_Types].xml",
    "word/document.xml",
    "word/styles.xml",
    "word/settings.xml",
    "word/footnotes.xml",
    "word/endnotes.xml",
    "word/numbering.xml",
    "word/fontTable.xml",
    "word/theme/theme1.xml",
    "word/comments.xml",
};

std::string_view part_kind_path(PartKind kind)
{
    return paths[static_cast<size_t>(kind)];
}

std::optional<PartKind> part_kind_from_path(std::string_view path)
{
    // The comparison is exact, so a leading "/" or different letter case finds nothing.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] == path)
            return static_cast<PartKind>(i);
    }
    return std::nullopt;
}

}
