#include "quarvel/storage/PathsEqual.h"

namespace quarvel::app {

namespace {

// Walks the components of a path one by one.
class Components {
public:
    explicit Components(std::string_view path)
        : m_rest(path)
    {
        if (m_rest.starts_with('/'))
            return;
        // A leading "." counts as a component of a relative path.
        if (m_rest == "." || m_rest.starts_with("./")) {
            m_leading_dot = true;
            m_rest.remove_prefix(1);
        }
    }

    bool next(std::string_view& component)
    {
        if (m_leading_dot) {
            m_leading_dot = false;
            component = ".";
            return true;
        }
        while (!m_rest.empty()) {
            auto end = m_rest.find('/');
            auto piece = m_rest.substr(0, end);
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
    bool m_leading_dot { false };
};

}

bool paths_equal(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (a.starts_with('/') != b.starts_with('/'))
        return false;
    Components left(a);
    Components right(b);
    while (true) {
        std::string_view x;
        std::string_view y;
        bool has_x = left.next(x);
        bool has_y = right.next(y);
        if (has_x != has_y)
            return false;
        if (!has_x)
            return true;
        if (x != y)
            return false;
    }
}

}
