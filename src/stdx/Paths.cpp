/*
 * Takes paths apart and joins them as plain text, without asking the file system. Joining and the
 * metadata directory work on byte offsets: the end is trimmed backwards to the last real
 * component, and what stands before it is kept as written. Comparing, prefix tests and the name
 * and parent lookups instead walk forward through a small cursor that yields one component at a
 * time, so different spellings of the same components agree. Names handed out are views into the
 * caller's text, which must outlive them.
 */
#include "stdx/Paths.h"

namespace quarvel::stdx {

namespace {

// Component rules: repeated and trailing separators are no components, and neither is "." except
// at the start of a relative path. The root "/" and such a leading "." come before the body.
bool has_leading_current_dir(std::string_view path)
{
    return path == "." || path.starts_with("./");
}

// The root and a leading "." take one byte each, so the body starts at 1 or at 0.
size_t body_start(std::string_view path)
{
    return path.starts_with('/') || has_leading_current_dir(path) ? 1 : 0;
}

// Start of the last body piece before `end`, and whether a separator precedes it.
struct Piece {
    size_t start;
    bool after_separator;
};

// A separator before `body` belongs to the root and is not counted: "/a" with body 1 gives { 1,
// false }, while "./a" gives { 2, true }.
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
    // "a/b/./" goes from end 6 to 5 (an empty piece), then to 3 (a "." piece), and stops at "b".
    // Each round moves the end back by at least one byte, so the loop ends.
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

std::string absolute_path(std::string_view path, std::string_view base)
{
    if (path.empty() || path.starts_with('/') || !base.starts_with('/'))
        return std::string(path);
    while (path.starts_with("./")) {
        path.remove_prefix(2);
        // ".//a" leaves "/a" once its prefix is gone; the extra separator goes too, or the result
        // would hold a doubled one after `base`.
        while (path.starts_with('/'))
            path.remove_prefix(1);
    }
    // Both "." and "./" name the base itself; joining an empty piece would add a trailing
    // separator to it.
    if (path == "." || path.empty())
        return std::string(base);
    return join_path(std::string(base), path);
}

std::string metadata_dir(std::string_view document_path)
{
    static constexpr std::string_view name = ".quarvel";
    size_t const body = body_start(document_path);
    size_t const end = trim_end(document_path, body, document_path.size());

    if (end > body) {
        Piece piece = last_piece(document_path, body, end);
        // "/doc" gives a parent end of 1, so the root stays and the result is "/.quarvel"; "doc"
        // gives 0 and plain ".quarvel".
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

namespace quarvel::stdx {

namespace {

// Walks the components of a path one by one.
class Components {
public:
    explicit Components(std::string_view path)
        : m_rest(path)
    {
        if (m_rest.starts_with('/')) {
            // The separator stays in `m_rest`: next() hands it out as the root, then skips the
            // empty piece in front of it.
            m_root = true;
            return;
        }
        // A leading "." counts as a component of a relative path.
        if (m_rest == "." || m_rest.starts_with("./")) {
            m_leading_dot = true;
            m_rest.remove_prefix(1);
        }
    }

    bool next(std::string_view& component)
    {
        if (m_root) {
            m_root = false;
            component = m_rest.substr(0, 1);
            return true;
        }
        if (m_leading_dot) {
            m_leading_dot = false;
            component = ".";
            return true;
        }
        while (!m_rest.empty()) {
            auto end = m_rest.find('/');
            auto piece = m_rest.substr(0, end);
            // Without the test for npos, adding 1 would wrap to 0 and remove nothing, and the last
            // piece would come back without end.
            m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
            if (piece.empty() || piece == ".")
                continue;
            component = piece;
            return true;
        }
        return false;
    }

private:
    std::string_view m_rest;
    bool m_root { false };
    bool m_leading_dot { false };
};

// Root, then ".", then "..", then names.
int component_rank(std::string_view component)
{
    if (component == "/")
        return 0;
    if (component == ".")
        return 1;
    if (component == "..")
        return 2;
    return 3;
}

std::strong_ordering compare_components(std::string_view a, std::string_view b)
{
    if (auto rank = component_rank(a) <=> component_rank(b); rank != 0)
        return rank;
    return a <=> b;
}

bool is_name(std::string_view component)
{
    return component_rank(component) == 3;
}

}

std::vector<std::string_view> path_components(std::string_view path)
{
    std::vector<std::string_view> components;
    Components walk(path);
    std::string_view component;
    while (walk.next(component))
        components.push_back(component);
    return components;
}

std::strong_ordering compare_paths(std::string_view a, std::string_view b)
{
    if (a == b)
        return std::strong_ordering::equal;
    Components left(a);
    Components right(b);
    while (true) {
        std::string_view x;
        std::string_view y;
        bool has_x = left.next(x);
        bool has_y = right.next(y);
        // false orders before true, so the path that runs out first is the lesser; both running
        // out together makes them equal.
        if (!has_x || !has_y)
            return has_x <=> has_y;
        if (auto order = compare_components(x, y); order != 0)
            return order;
    }
}

bool paths_equal(std::string_view a, std::string_view b)
{
    return compare_paths(a, b) == 0;
}

bool path_starts_with(std::string_view path, std::string_view prefix)
{
    Components whole(path);
    Components head(prefix);
    while (true) {
        std::string_view x;
        std::string_view y;
        // The prefix is asked first, so one that ends together with the path still matches, and an
        // empty one matches any path.
        if (!head.next(y))
            return true;
        if (!whole.next(x) || x != y)
            return false;
    }
}

std::optional<std::string_view> file_name_of(std::string_view path)
{
    auto components = path_components(path);
    if (components.empty() || !is_name(components.back()))
        return std::nullopt;
    return components.back();
}

std::optional<std::string_view> parent_path(std::string_view path)
{
    auto name = file_name_of(path);
    if (!name)
        return std::nullopt;
    // The name is a view into `path`; what stands before it, less its separators, is the parent.
    size_t start = static_cast<size_t>(name->data() - path.data());
    std::string_view parent = path.substr(0, start);
    // "a//b" leaves "a//", trimmed to "a"; the size test keeps the "/" of "/b", and "b" alone
    // gives an empty parent.
    while (parent.size() > 1 && parent.back() == '/')
        parent.remove_suffix(1);
    return parent;
}

}
