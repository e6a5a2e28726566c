#include "docx/core/ElementReader.h"

#include "docx/core/ChildOrder.h"
#include "docx/core/ElementOps.h"
#include "docx/core/GenericElement.h"
#include "stdx/Utf8.h"

#include <algorithm>

namespace quarvel::docx {

ElementReader::ElementReader(xml::Reader& xml, ReadContext& context)
    : m_xml(xml)
    , m_context(context)
{
}

void ElementReader::note(std::string message)
{
    m_context.diagnostics.push_back(Diagnostic { m_xml.error_position(), m_xml.position(), stdx::Report(std::move(message)) });
}

void ElementReader::note_reader_error()
{
    note(std::string(m_xml.error_message()));
}

static std::string printable_name(std::string_view name)
{
    if (!stdx::is_valid_utf8(name))
        return "<NON-UTF8>";
    return std::string(name);
}

void ElementReader::note_invalid_end_tag(std::string_view own_name, std::string_view got)
{
    std::string message = "invalid end tag for: ";
    message += printable_name(own_name);
    message += ", got: ";
    message += printable_name(got);
    note(std::move(message));
}

void ElementReader::note_missing_end_tag(std::string_view own_name)
{
    note("expected to see a closing tag for: " + printable_name(own_name));
}

void ElementReader::check_utf8(StartTag const& tag)
{
    if (stdx::is_valid_utf8(tag.raw_attributes))
        return;
    note("attribute is not valid UTF-8 in: " + printable_name(tag.name));
}

void ElementReader::note_attribute_error(StartTag const& tag, xml::AttributeIterator const& it)
{
    std::string message = "invalid attributes in: ";
    message += printable_name(tag.name);
    message += ": ";
    message += it.error();
    note(std::move(message));
}

Attributes ElementReader::read_all_attributes(StartTag const& tag)
{
    Attributes attributes;
    if (tag.raw_attributes.empty())
        return attributes;
    // Each attribute has one '=' (a value may hold more: the reserve is only a guess).
    attributes.reserve(static_cast<size_t>(std::count(tag.raw_attributes.begin(), tag.raw_attributes.end(), '=')));
    for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        attributes.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    });
    return attributes;
}

static bool is_blank(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

void ElementReader::collect(size_t mark, ElementList& children)
{
    size_t count = m_gathered.size() - mark;
    if (count == 0)
        return;
    children.append_moved(std::span<Element>(m_gathered.data() + mark, count));
    m_gathered.erase(m_gathered.begin() + static_cast<std::ptrdiff_t>(mark), m_gathered.end());
}

void ElementReader::read_children_taking(StartTag const& self, Kind self_kind, ElementList& children, Take take, void* context)
{
    size_t mark = m_gathered.size();
    read_content(
        self, self.name,
        [&](StartTag const& child) {
            if (auto element = read_child(child, self_kind)) {
                if (!take || !take(context, *element))
                    m_gathered.push_back(std::move(*element));
            }
        },
        [&](xml::Event const& event) {
            bool content = (event.kind == xml::EventKind::Text && !is_blank(event.data)) || event.kind == xml::EventKind::CData;
            if (content)
                m_gathered.push_back(GenericElement::text_node(event.data));
        });
    collect(mark, children);
    order_read_children(self_kind, children);
}

void ElementReader::read_whole_content(StartTag const& self, Kind self_kind, ElementList& children, Text& leading_text)
{
    size_t mark = m_gathered.size();
    read_content(
        self, self.name,
        [&](StartTag const& child) {
            if (auto element = read_child(child, self_kind))
                m_gathered.push_back(std::move(*element));
        },
        [&](xml::Event const& event) {
            if (event.kind == xml::EventKind::Text && m_gathered.size() == mark && children.empty()) {
                if (leading_text.empty())
                    leading_text = Text(event.data);
                else
                    leading_text = Text(std::string(leading_text.view()) + std::string(event.data));
                return;
            }
            m_gathered.push_back(GenericElement::text_node(event.data));
        });
    collect(mark, children);
}

void ElementReader::read_leaf(StartTag const& self, std::string_view own_name)
{
    read_content(
        self, own_name,
        [&](StartTag const& nested) { skip(nested); },
        [](xml::Event const&) {});
}

void ElementReader::skip(StartTag const& tag)
{
    if (tag.is_empty())
        return;
    // Count levels without recursion; only an end tag at the element's own level ends it.
    size_t level = 1;
    for (;;) {
        xml::Event event = m_xml.next();
        switch (event.kind) {
        case xml::EventKind::StartTag:
            ++level;
            break;
        case xml::EventKind::EndTag:
            if (--level == 0)
                return;
            break;
        case xml::EventKind::Error:
            note_reader_error();
            break;
        case xml::EventKind::EndOfInput:
            note_missing_end_tag(tag.name);
            return;
        default:
            break;
        }
    }
}

Kind ElementReader::resolve_kind(std::string_view name, Kind parent)
{
    Kind kind;
    if (!kind_from_xml_name(name, kind))
        return Kind::GenericElement;

    // The name table gives the first kind of a shared name: the margin sides and the level start.
    bool shared_side = kind >= Kind::TblCellMarTop && kind <= Kind::TblCellMarEnd;
    if (!shared_side && kind != Kind::Start)
        return kind;

    switch (parent) {
    case Kind::PBdr:
    case Kind::PgBorders:
    case Kind::TblBorders:
    case Kind::TcBorders:
        if (name == "w:top")
            return Kind::TblBordersTop;
        if (name == "w:bottom")
            return Kind::TblBordersBottom;
        if (name == "w:left")
            return Kind::TblBordersLeft;
        if (name == "w:right")
            return Kind::TblBordersRight;
        if (name == "w:start")
            return Kind::TblBordersStart;
        return Kind::TblBordersEnd;
    case Kind::TblCellMar:
    case Kind::TcMar:
        if (name == "w:start")
            return Kind::TblCellMarStart;
        return kind;
    case Kind::Lvl:
        return kind == Kind::Start ? Kind::Start : Kind::GenericElement;
    default:
        return Kind::GenericElement;
    }
}

std::optional<Element> ElementReader::read_child(StartTag const& tag, Kind parent)
{
    if (m_depth >= max_depth) {
        note("element nesting deeper than " + std::to_string(max_depth) + " levels, skipped: " + printable_name(tag.name));
        ++m_context.skipped_deep_elements;
        skip(tag);
        return std::nullopt;
    }
    ++m_depth;
    Element element = read_element_as(resolve_kind(tag.name, parent), tag, *this);
    --m_depth;
    return element;
}

}
