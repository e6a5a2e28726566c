// The element tree of an SVG document as MuPDF's XML parser builds it, read here first: the
// same lexical steps (names of ASCII letters, digits and ".-_:"; declarations that end at the
// first '>'; a close tag that must name the element open last; the input ending at its first
// NUL), so that no element hides from this check that MuPDF would meet.
#include "pictures/SvgCheck.h"

#include "stdx/Base64.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::pictures {

namespace {

constexpr uint32_t no_node = std::numeric_limits<uint32_t>::max();
constexpr uint64_t saturated = std::numeric_limits<uint64_t>::max();

// What MuPDF's SVG drawing does with an element.
enum class SvgRole : uint8_t {
    // svg and g: their children are drawn.
    Container,
    // A reference to another element, drawn in its place.
    Use,
    // Drawn only through a reference, its children then.
    Symbol,
    // Drawn as one shape: paths, rectangles, circles, ellipses, lines, polylines, polygons.
    Shape,
    // An embedded image, decoded each time it is drawn.
    Image,
    // Passed over with everything inside (defs, title, unknown elements).
    Skipped,
};

struct SvgNode {
    SvgRole role { SvgRole::Skipped };
    uint32_t first_child { no_node };
    uint32_t last_child { no_node };
    uint32_t next { no_node };
    // A reference's target id, its "#" taken off.
    std::string_view target;
    // An image's pixels.
    uint64_t pixels { 0 };
    // The work of drawing the element where it stands, and (a symbol's differs) where a
    // reference names it, once worked out: elements drawn, pixels decoded, levels deep.
    struct Work {
        enum class State : uint8_t { New, Visiting, Done } state { State::New };
        uint64_t drawn { 0 };
        uint64_t pixels { 0 };
        uint32_t height { 0 };
    };
    Work here;
    Work used;
};

SvgRole role_of(std::string_view local)
{
    if (local == "svg" || local == "g")
        return SvgRole::Container;
    if (local == "use")
        return SvgRole::Use;
    if (local == "symbol")
        return SvgRole::Symbol;
    if (local == "image")
        return SvgRole::Image;
    if (local == "path" || local == "rect" || local == "circle" || local == "ellipse" || local == "line" || local == "polyline" || local == "polygon")
        return SvgRole::Shape;
    return SvgRole::Skipped;
}

bool is_name(char c)
{
    return c == '.' || c == '-' || c == '_' || c == ':' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_white(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

std::string_view local_name(std::string_view name)
{
    size_t const colon = name.substr(0, name.empty() ? 0 : name.size() - 1).rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The pixels of an embedded image of the two kinds MuPDF draws (PNG and JPEG as base64 data),
// read from the start of its data; the whole budget and one more when they cannot be told.
uint64_t image_pixels(std::string_view href)
{
    constexpr std::string_view png = "data:image/png;base64,";
    constexpr std::string_view jpeg = "data:image/jpeg;base64,";
    std::string_view data;
    if (href.starts_with(png))
        data = href.substr(png.size());
    else if (href.starts_with(jpeg))
        data = href.substr(jpeg.size());
    else
        return 0;
    // The start of the data, white space left out, in whole groups of four.
    std::string text;
    for (char c : data) {
        if (is_white(c))
            continue;
        if (c == '=' || text.size() >= (256u << 10))
            break;
        text.push_back(c);
    }
    text.resize(text.size() / 4 * 4);
    auto bytes = stdx::base64_decode(text);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (bytes.is_error() || bytes.value().size() > INT32_MAX
        || !stbi_info_from_memory(reinterpret_cast<stbi_uc const*>(bytes.value().data()), int(bytes.value().size()), &width, &height, &channels) || width <= 0
        || height <= 0)
        return saturated;
    return uint64_t(width) * uint64_t(height);
}

uint64_t add(uint64_t a, uint64_t b)
{
    return a > saturated - b ? saturated : a + b;
}

// The tree as MuPDF's parser builds it, with the ids of its elements.
class SvgTree {
public:
    // Reads the document; an error for what MuPDF's parser refuses too, or the depth passed.
    stdx::ErrorOr<void> read(std::string_view input, stdx::WorkBudget& budget);

    // Works out what drawing the document costs and spends it.
    stdx::ErrorOr<void> spend(stdx::WorkBudget& budget);

private:
    stdx::ErrorOr<void> open(std::string_view name, stdx::WorkBudget& budget);
    void close();
    void attribute(std::string_view name, std::string_view value);
    // The work of drawing the node at `depth` (as a reference draws it when `used`); nothing
    // when that passes the budget's depth.
    SvgNode::Work const* evaluate(uint32_t index, uint32_t depth, bool used, stdx::WorkBudget& budget);

    std::vector<SvgNode> m_nodes;
    std::vector<uint32_t> m_roots;
    std::vector<uint32_t> m_open;
    // The local names of the open elements, which a close tag must name.
    std::vector<std::string_view> m_open_names;
    std::unordered_multimap<std::string_view, uint32_t> m_ids;
    // An id or a reference written with character references, which this check does not
    // expand as MuPDF does.
    bool m_escaped_reference { false };
};

stdx::ErrorOr<void> SvgTree::open(std::string_view name, stdx::WorkBudget& budget)
{
    if (!budget.within_depth(m_open.size() + 1))
        return stdx::Report("the picture nests its elements too deep");
    if (m_nodes.size() >= no_node - 1)
        return stdx::Report("the picture is past its budget");
    auto const index = uint32_t(m_nodes.size());
    SvgNode node;
    node.role = role_of(local_name(name));
    m_nodes.push_back(node);
    if (m_open.empty()) {
        m_roots.push_back(index);
    } else {
        auto& parent = m_nodes[m_open.back()];
        if (parent.last_child == no_node)
            parent.first_child = index;
        else
            m_nodes[parent.last_child].next = index;
        parent.last_child = index;
    }
    m_open.push_back(index);
    m_open_names.push_back(local_name(name));
    return {};
}

void SvgTree::close()
{
    if (!m_open.empty()) {
        m_open.pop_back();
        m_open_names.pop_back();
    }
}

void SvgTree::attribute(std::string_view name, std::string_view value)
{
    if (m_open.empty())
        return;
    uint32_t const index = m_open.back();
    auto& node = m_nodes[index];
    std::string_view const local = local_name(name);
    if (local == "id") {
        m_escaped_reference |= value.find('&') != std::string_view::npos;
        m_ids.emplace(value, index);
    } else if (local == "href") {
        m_escaped_reference |= value.find('&') != std::string_view::npos && node.role == SvgRole::Use;
        if (node.role == SvgRole::Use && value.starts_with('#'))
            node.target = value.substr(1);
        else if (node.role == SvgRole::Image)
            node.pixels = std::max(node.pixels, image_pixels(value));
    }
}

stdx::ErrorOr<void> SvgTree::read(std::string_view input, stdx::WorkBudget& budget)
{
    // MuPDF reads the document as a C string.
    input = input.substr(0, std::min(input.size(), input.find('\0')));
    size_t p = 0;
    size_t const end = input.size();
    auto at = [&](size_t i) { return i < end ? input[i] : '\0'; };
    auto starts = [&](size_t i, std::string_view what) { return input.substr(std::min(i, end)).starts_with(what); };
    auto skip_white = [&] {
        while (is_white(at(p)))
            ++p;
    };
    auto read_name = [&] {
        size_t const from = p;
        while (is_name(at(p)))
            ++p;
        return input.substr(from, p - from);
    };
    auto skip_past = [&](std::string_view what) {
        size_t const found = input.find(what, p);
        if (found == std::string_view::npos)
            return false;
        p = found + what.size();
        return true;
    };
    stdx::Report const malformed("the picture is not well formed");
    while (true) {
        size_t const markup = input.find('<', p);
        if (markup == std::string_view::npos)
            return {};
        p = markup + 1;
        if (at(p) == '/') {
            ++p;
            skip_white();
            std::string_view const name = read_name();
            // The close tag names the element open last, or the document is refused.
            if (m_open.empty() || name.empty() || local_name(name) != m_open_names.back())
                return malformed;
            close();
            skip_white();
            if (at(p) != '>')
                return malformed;
            ++p;
            continue;
        }
        if (at(p) == '!') {
            ++p;
            if (starts(p, "DOCTYPE") || starts(p, "ENTITY")) {
                if (!skip_past(">"))
                    return malformed;
            } else if (at(p) == '[') {
                if (!starts(p, "[CDATA[") || !skip_past("]]>"))
                    return malformed;
            } else {
                if (!starts(p, "--"))
                    return malformed;
                p += 2;
                if (!skip_past("-->"))
                    return malformed;
            }
            continue;
        }
        if (at(p) == '?') {
            ++p;
            if (!skip_past("?>"))
                return malformed;
            continue;
        }
        skip_white();
        std::string_view const name = read_name();
        if (name.empty())
            return malformed;
        TRY(open(name, budget));
        // Attributes, then the tag's end.
        while (true) {
            skip_white();
            if (at(p) == '>') {
                ++p;
                break;
            }
            if (at(p) == '/' && at(p + 1) == '>') {
                p += 2;
                close();
                break;
            }
            std::string_view const attribute_name = read_name();
            if (attribute_name.empty())
                return malformed;
            skip_white();
            if (at(p) != '=')
                return malformed;
            ++p;
            skip_white();
            char const quote = at(p++);
            size_t const from = p;
            if (quote >= '0' && quote <= '9') {
                // An unquoted number, as MuPDF takes it: after its first digit.
                while (at(p) >= '0' && at(p) <= '9')
                    ++p;
                attribute(attribute_name, input.substr(from, p - from));
                continue;
            }
            if (quote != '"' && quote != '\'')
                return malformed;
            size_t const closing = input.find(quote, p);
            if (closing == std::string_view::npos)
                return malformed;
            attribute(attribute_name, input.substr(from, closing - from));
            p = closing + 1;
        }
    }
}

SvgNode::Work const* SvgTree::evaluate(uint32_t index, uint32_t depth, bool used, stdx::WorkBudget& budget)
{
    if (!budget.within_depth(depth))
        return nullptr;
    SvgRole const role = m_nodes[index].role;
    // Only a symbol draws differently where a reference names it: its children then.
    bool const as_used = used && role == SvgRole::Symbol;
    auto& work = as_used ? m_nodes[index].used : m_nodes[index].here;
    if (work.state == SvgNode::Work::State::Visiting) {
        // A reference back to an element being drawn draws without end.
        budget.exceed(stdx::WorkBudget::Limit::Depth);
        return nullptr;
    }
    if (work.state == SvgNode::Work::State::New) {
        work.state = SvgNode::Work::State::Visiting;
        uint64_t drawn = 1;
        uint64_t pixels = m_nodes[index].pixels;
        uint32_t height = 0;
        if (role == SvgRole::Container || as_used) {
            for (uint32_t child = m_nodes[index].first_child; child != no_node; child = m_nodes[child].next) {
                auto const* below = evaluate(child, depth + 1, false, budget);
                if (!below)
                    return nullptr;
                drawn = add(drawn, below->drawn);
                pixels = add(pixels, below->pixels);
                height = std::max(height, below->height);
            }
        } else if (role == SvgRole::Use) {
            // With two elements of one id, the dearer counts.
            auto range = m_ids.equal_range(m_nodes[index].target);
            for (auto it = range.first; it != range.second; ++it) {
                auto const* linked = evaluate(it->second, depth + 1, true, budget);
                if (!linked)
                    return nullptr;
                drawn = std::max(drawn, add(1, linked->drawn));
                pixels = std::max(pixels, linked->pixels);
                height = std::max(height, linked->height);
            }
        }
        work.drawn = drawn;
        work.pixels = pixels;
        work.height = height + 1;
        work.state = SvgNode::Work::State::Done;
    }
    // The deepest level drawing it reaches from here.
    if (!budget.within_depth(uint64_t(depth) + work.height - 1))
        return nullptr;
    return &work;
}

stdx::ErrorOr<void> SvgTree::spend(stdx::WorkBudget& budget)
{
    if (m_escaped_reference)
        return stdx::Report("the picture names its references with character references");
    uint64_t drawn = 0;
    uint64_t pixels = 0;
    for (uint32_t root : m_roots) {
        auto const* work = evaluate(root, 1, false, budget);
        if (!work)
            return stdx::Report("the picture nests its elements too deep");
        drawn = add(drawn, work->drawn);
        pixels = add(pixels, work->pixels);
    }
    if (!budget.spend_records(drawn) || !budget.spend_pixels(pixels))
        return stdx::Report("the picture is past its budget");
    return {};
}

}

stdx::ErrorOr<void> check_svg(std::string_view bytes, stdx::WorkBudget& budget)
{
    SvgTree tree;
    TRY(tree.read(bytes, budget));
    return tree.spend(budget);
}

}
