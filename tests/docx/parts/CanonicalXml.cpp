/*
 * Reduces XML to a tree that can be compared, and reports in words where two trees part. Parsing
 * keeps a stack of open elements, whose top receives the next child or text. Comparison walks both
 * trees in step and stops at the first mismatch. Sorting siblings is a separate step for callers
 * to whom their order doesn't matter; it must be applied to both trees before they are compared.
 */
#include "CanonicalXml.h"

#include "xml/AttributeIterator.h"
#include "xml/Escape.h"
#include "xml/Reader.h"

#include <algorithm>

namespace quarvel::docx::test {

static bool is_blank(std::string_view text)
{
    // True for an empty text too, so an empty CDATA section adds no content.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::optional<CanonicalNode> canonicalize(std::string_view input)
{
    xml::Reader reader(input);
    // The stack points into nodes owned elsewhere: by root, or by a unique_ptr in the parent's
    // content. Growing a content vector moves the unique_ptr and not the node, so the pointers
    // hold.
    std::vector<CanonicalNode*> stack;
    std::optional<CanonicalNode> root;
    for (;;) {
        auto event = reader.next();
        switch (event.kind) {
        case xml::EventKind::StartTag:
        case xml::EventKind::EmptyTag: {
            auto node = std::make_unique<CanonicalNode>();
            node->name = std::string(event.name);
            xml::AttributeIterator it(event.data);
            xml::RawAttribute attribute;
            while (it.next(attribute))
                node->attributes.emplace_back(std::string(attribute.name), xml::unescape(attribute.value));
            // The loop above ends both at the last attribute and at a malformed one; the error
            // text tells the two apart.
            if (!it.error().empty())
                return std::nullopt;
            std::sort(node->attributes.begin(), node->attributes.end());
            CanonicalNode* raw = node.get();
            if (stack.empty()) {
                if (root)
                    return std::nullopt;
                root.emplace(std::move(*node));
                // The node was just moved into root, so the pointer must follow it; the old one
                // would leave children attached to a husk that dies with this block.
                raw = &*root;
            } else {
                stack.back()->content.push_back(CanonicalNode::Content { std::move(node), {} });
            }
            if (event.kind == xml::EventKind::StartTag)
                stack.push_back(raw);
            break;
        }
        case xml::EventKind::EndTag:
            if (stack.empty())
                return std::nullopt;
            stack.pop_back();
            break;
        case xml::EventKind::Text:
        case xml::EventKind::CData: {
            if (stack.empty())
                break;
            // CDATA is taken literally, without unescaping. The 9 skips "<![CDATA[", and 12 is
            // that plus the closing "]]>".
            std::string text = event.kind == xml::EventKind::Text ? xml::unescape(event.data) : std::string(event.data.substr(9, event.data.size() - 12));
            if (is_blank(text))
                break;
            // Adjoining runs are merged, so "a" followed by a CDATA section holding "b" equals the
            // plain text "ab".
            auto& content = stack.back()->content;
            if (!content.empty() && !content.back().element)
                content.back().text += text;
            else
                content.push_back(CanonicalNode::Content { nullptr, std::move(text) });
            break;
        }
        case xml::EventKind::Error:
            return std::nullopt;
        case xml::EventKind::EndOfInput:
            // Input that ends inside an element is refused; input with no element at all also
            // yields nothing, as root was never set.
            if (!stack.empty())
                return std::nullopt;
            return root;
        default:
            break;
        }
    }
}

static std::string describe(CanonicalNode::Content const& content)
{
    if (content.element)
        return "<" + content.element->name + ">";
    return "text \"" + content.text.substr(0, 60) + "\"";
}

// Goes depth first and returns at the first mismatch. Steps in the path carry the child's index in
// the content, text included: "/a[1]/b" is the element b that stands second in a.
static std::string difference(CanonicalNode const& expected, CanonicalNode const& actual, std::string const& path)
{
    std::string here = path + "/" + expected.name;
    if (expected.name != actual.name)
        return here + ": element " + actual.name + " instead";
    if (expected.attributes != actual.attributes) {
        // Looks for a lost or changed attribute first; when the expected ones are all present and
        // equal, the lists can differ only by additions.
        for (auto const& attribute : expected.attributes) {
            auto it = std::find_if(actual.attributes.begin(), actual.attributes.end(), [&](auto const& a) { return a.first == attribute.first; });
            if (it == actual.attributes.end())
                return here + ": attribute " + attribute.first + " lost";
            if (it->second != attribute.second)
                return here + ": attribute " + attribute.first + "=\"" + attribute.second + "\" became \"" + it->second + "\"";
        }
        return here + ": attributes added";
    }
    // The common length is compared before the counts, so a child inserted in the middle is
    // reported where the contents first diverge and not at the end.
    size_t count = std::min(expected.content.size(), actual.content.size());
    for (size_t i = 0; i < count; ++i) {
        auto const& a = expected.content[i];
        auto const& b = actual.content[i];
        if (a.element && b.element) {
            auto inner = difference(*a.element, *b.element, here + "[" + std::to_string(i) + "]");
            if (!inner.empty())
                return inner;
        } else if (a.element || b.element || a.text != b.text) {
            return here + ": child " + std::to_string(i) + " was " + describe(a) + ", is " + describe(b);
        }
    }
    if (expected.content.size() > count)
        return here + ": child " + std::to_string(count) + " lost: " + describe(expected.content[count]);
    if (actual.content.size() > count)
        return here + ": child " + std::to_string(count) + " added: " + describe(actual.content[count]);
    return {};
}

std::string first_difference(CanonicalNode const& expected, CanonicalNode const& actual)
{
    return difference(expected, actual, "");
}

}

namespace quarvel::docx::test {

// Makes a sort key, not XML to be read back: values and text go in unescaped.
static std::string serialise(CanonicalNode const& node)
{
    std::string text = "<" + node.name;
    for (auto const& [name, value] : node.attributes)
        text.append(" ").append(name).append("=\"").append(value).append("\"");
    text.append(">");
    for (auto const& content : node.content)
        text.append(content.element ? serialise(*content.element) : content.text);
    text.append("</").append(node.name).append(">");
    return text;
}

void sort_element_children(CanonicalNode& node)
{
    // Children are sorted before their parent's keys are made; otherwise two equal subtrees with
    // their siblings swapped would serialise differently and sort apart.
    for (auto& content : node.content) {
        if (content.element)
            sort_element_children(*content.element);
    }
    std::vector<std::pair<std::string, size_t>> keys;
    // The \x01 puts text ahead of elements, whose keys start with "<". The index leads back to the
    // content and settles ties in favour of the earlier sibling.
    for (size_t i = 0; i < node.content.size(); ++i)
        keys.emplace_back(node.content[i].element ? serialise(*node.content[i].element) : "\x01" + node.content[i].text, i);
    std::stable_sort(keys.begin(), keys.end());
    std::vector<CanonicalNode::Content> sorted;
    sorted.reserve(keys.size());
    for (auto const& [key, index] : keys)
        sorted.push_back(std::move(node.content[index]));
    node.content = std::move(sorted);
}

}
