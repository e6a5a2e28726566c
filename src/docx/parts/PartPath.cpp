/*
 * Converts between archive entry names and relationship targets by text alone, without looking
 * into an archive. resolve_part_target and relative_target are counterparts: what the second
 * writes for a part, the first turns back into its path. Both rest on folder_of, and
 * normalise_path does the step-by-step work.
 */
#include "docx/parts/PartPath.h"

#include <vector>

namespace quarvel::docx {

static std::string_view folder_of(std::string_view path)
{
    auto slash = path.rfind('/');
    // The slash stays on the folder, so a file name can be appended directly; a path without a
    // slash gives an empty folder.
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::optional<std::string> resolve_part_target(std::string_view source_part, std::string_view target)
{
    if (target.empty() || target.find('\\') != std::string_view::npos || target.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string joined;
    if (target[0] == '/')
        joined = std::string(target.substr(1));
    else
        joined = std::string(folder_of(source_part)) + std::string(target);
    // From "word/document.xml", "../media/a.png" gives "media/a.png", while "../../a.png" climbs
    // too far and gives nothing.
    auto name = normalise_path(joined, AboveRoot::Refuse);
    if (!name || name->empty())
        return std::nullopt;
    return name;
}

std::optional<std::string> normalise_path(std::string_view path, AboveRoot above_root)
{
    std::vector<std::string_view> pieces;
    while (!path.empty()) {
        auto slash = path.find('/');
        // Without a slash, the count is npos and the piece is the whole rest.
        std::string_view piece = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..") {
            if (!pieces.empty())
                pieces.pop_back();
            else if (above_root == AboveRoot::Refuse)
                return std::nullopt;
            continue;
        }
        pieces.push_back(piece);
    }
    std::string result;
    for (auto piece : pieces) {
        if (!result.empty())
            result += '/';
        result += piece;
    }
    return result;
}

std::string normalise_entry_path(std::string_view path)
{
    // Clamp never takes the branch that returns nothing, so the result can be dereferenced
    // unchecked.
    return *normalise_path(path, AboveRoot::Clamp);
}

std::string relationships_path_of(std::string_view part_path)
{
    auto folder = folder_of(part_path);
    std::string path;
    // "_rels/" and ".rels" add 6 + 5 = 11 characters.
    path.reserve(part_path.size() + 11);
    path.append(folder);
    path.append("_rels/");
    path.append(part_path.substr(folder.size()));
    path.append(".rels");
    return path;
}

std::string relative_target(std::string_view source_part, std::string_view part_path)
{
    auto folder = folder_of(source_part);
    // A part outside the source's folder gets a target from the package root:
    // "customXml/item1.xml" becomes "/customXml/item1.xml". So does every part when the source
    // lies at the root.
    if (!folder.empty() && part_path.substr(0, folder.size()) == folder)
        return std::string(part_path.substr(folder.size()));
    std::string absolute;
    absolute.reserve(part_path.size() + 1);
    absolute.push_back('/');
    absolute.append(part_path);
    return absolute;
}

}
