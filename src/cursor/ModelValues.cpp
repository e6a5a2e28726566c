#include "cursor/ModelValues.h"

#include "docx/core/PartReader.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/elements/run/T.h"

namespace quarvel::cursor::values {

namespace {

// The toggle kinds the editing model reads or builds, and their records.
#define QUARVEL_CURSOR_TOGGLES(X) \
    X(B)                          \
    X(BCs)                        \
    X(I)                          \
    X(ICs)                        \
    X(Strike)                     \
    X(Dstrike)                    \
    X(Caps)                       \
    X(SmallCaps)                  \
    X(Vanish)                     \
    X(KeepNext)                   \
    X(KeepLines)                  \
    X(PageBreakBefore)            \
    X(WidowControl)               \
    X(ContextualSpacing)          \
    X(TitlePg)                    \
    X(FormProt)

// w:val of a toggle as written; nothing without one (or for another kind).
std::optional<std::string> toggle_text(docx::Element const& element)
{
    switch (element.kind()) {
#define QUARVEL_CASE(Record)        \
    case docx::Kind::Record:        \
        if (auto const& val = element.as<docx::Record>()->val; val.present()) \
            return val.text();               \
        return std::nullopt;
        QUARVEL_CURSOR_TOGGLES(QUARVEL_CASE)
#undef QUARVEL_CASE
    default:
        return std::nullopt;
    }
}

}

docx::Text* text_of(docx::Element& element)
{
    if (auto* text = element.as<docx::T>())
        return &text->text;
    if (auto* deleted = element.as<docx::DelText>())
        return &deleted->text;
    return nullptr;
}

docx::Text const* text_of(docx::Element const& element)
{
    return text_of(const_cast<docx::Element&>(element));
}

char32_t symbol_character(docx::Sym const& symbol)
{
    char32_t code = symbol.code();
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code;
}

std::optional<int64_t> mark_id(docx::Element const& element)
{
    switch (element.kind()) {
    case docx::Kind::CommentReference:
        return element.as<docx::CommentReference>()->id();
    case docx::Kind::CommentRangeStart:
        return element.as<docx::CommentRangeStart>()->id();
    case docx::Kind::CommentRangeEnd:
        return element.as<docx::CommentRangeEnd>()->id();
    case docx::Kind::FootnoteReference:
        return element.as<docx::FootnoteReference>()->id();
    case docx::Kind::EndnoteReference:
        return element.as<docx::EndnoteReference>()->id();
    default:
        return std::nullopt;
    }
}

void set_mark_id(docx::Element& element, int64_t id)
{
    switch (element.kind()) {
    case docx::Kind::CommentReference:
        return element.as<docx::CommentReference>()->set_id(id);
    case docx::Kind::CommentRangeStart:
        return element.as<docx::CommentRangeStart>()->set_id(id);
    case docx::Kind::CommentRangeEnd:
        return element.as<docx::CommentRangeEnd>()->set_id(id);
    case docx::Kind::FootnoteReference:
        return element.as<docx::FootnoteReference>()->set_id(id);
    case docx::Kind::EndnoteReference:
        return element.as<docx::EndnoteReference>()->set_id(id);
    default:
        return;
    }
}

bool toggle_is_on(docx::Element const& element)
{
    switch (element.kind()) {
#define QUARVEL_CASE(Record)  \
    case docx::Kind::Record:  \
        return is_on(element.as<docx::Record>());
        QUARVEL_CURSOR_TOGGLES(QUARVEL_CASE)
#undef QUARVEL_CASE
    default:
        return false;
    }
}

#undef QUARVEL_CURSOR_TOGGLES

docx::Element toggle(docx::Kind kind, std::optional<bool> on)
{
    std::string xml = "<";
    xml.append(docx::kind_xml_name(kind));
    if (on)
        xml.append(*on ? " w:val=\"on\"" : " w:val=\"off\"");
    xml.append("/>");
    return docx::parse_fixed_element(xml);
}

docx::Element toggle_like(docx::Kind kind, docx::Element const& source)
{
    std::string xml = "<";
    xml.append(docx::kind_xml_name(kind));
    if (auto text = toggle_text(source)) {
        xml.append(" w:val=\"");
        // The value as written; a double quote is stored as &quot;.
        xml.append(*text);
        xml.append("\"");
    }
    xml.append("/>");
    return docx::parse_fixed_element(xml);
}

docx::Element single_underline()
{
    return docx::parse_fixed_element("<w:u w:val=\"single\"/>");
}

bool underlines(docx::U const* underline)
{
    if (!underline)
        return false;
    return !underline->val.understood() || *underline->val.value() != docx::ST_Underline::None;
}

docx::RPr clone(docx::RPr const& properties)
{
    return docx::RPr(properties);
}

docx::PPr clone(docx::PPr const& properties)
{
    return docx::PPr(properties);
}

docx::SectPr clone(docx::SectPr const& properties)
{
    return docx::SectPr(properties);
}

bool same_properties(docx::RPr const& a, docx::RPr const& b)
{
    if (a.children.size() != b.children.size() || a.attributes != b.attributes)
        return false;
    return docx::write_element_to_string(docx::Element::make<docx::RPr>(clone(a))) == docx::write_element_to_string(docx::Element::make<docx::RPr>(clone(b)));
}

}
