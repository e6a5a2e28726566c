#include "stdx/Paths.h"

namespace quarvel::stdx {

namespace {

// Component rules: repeated and trailing separators are no components, and neither is "." except
// at the start of a relative path. The root "/" and such a leading "." come before the body.
bool has_leading_current_dir(std::string_view path)
{
    return path == "." || path.starts_with("./");
}

size_t body_start(std::string_view path)
{
    return path.starts_with('/') || has_leading_current_dir(path) ? 1 : 0;
}

// Start of the last body piece before `end`, and whether a separator precedes it.
struct Piece {
    size_t start;
    bool after_separator;
};

Piece last_piece(std::string_view path, size_t body, size_t end)
{
    size_t slash = path.substr(0, end).rfind('/');
    if (slash == std::string_view::npos || slash < body)
        return { body, false };
    return { slash + 1, true };
}

// Drops trailing separators and "." pieces, never below the body's start.
size_t trim_end(std::string_view path, size_t body, size_t end)
{
    while (end > body) {
        Piece piece = last_piece(path, body, end);
        std::string_view text = path.substr(piece.start, end - piece.start);
        if (!text.empty() && text != ".")
            break;
        end = piece.after_separator ? piece.start - 1 : piece.start;
    }
    return end;
}

}

std::string join_path(std::string base, std::string_view piece)
{
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    base.append(piece);
    return base;
}

std::string metadata_dir(std::string_view document_path)
{
    static constexpr std::string_view name = ".quarvel";
    size_t const body = body_start(document_path);
    size_t const end = trim_end(document_path, body, document_path.size());

    if (end > body) {
        Piece piece = last_piece(document_path, body, end);
        size_t parent_end = piece.after_separator ? piece.start - 1 : piece.start;
        parent_end = trim_end(document_path, body, parent_end);
        return join_path(std::string(document_path.substr(0, parent_end)), name);
    }
    // The only component is a leading ".": its parent is the empty path.
    if (has_leading_current_dir(document_path))
        return std::string(name);
    return join_path(std::string(document_path), name);
}

}
