#include "html/HtmlReader.h"

#include "html/GumboDocument.h"
#include "html/HtmlScan.h"
#include "html/InlineStyle.h"
#include "html/ParagraphRecords.h"
#include "stdx/Utf8.h"

#include <array>
#include <gumbo.h>

namespace quarvel::html {

namespace {

// What an element means to the reader.
enum TagRole : uint8_t {
    Inline = 0,
    // Starts and ends a paragraph.
    Block = 1 << 0,
    // A block that gives an empty paragraph when nothing else comes of it.
    KeepsEmpty = 1 << 1,
    // Never shown.
    Hidden = 1 << 2,
    Bold = 1 << 3,
    Italic = 1 << 4,
    Underline = 1 << 5,
    Preformatted = 1 << 6,
};

using RoleTable = std::array<uint8_t, GUMBO_TAG_LAST + 1>;

RoleTable make_roles()
{
    RoleTable roles {};
    for (GumboTag tag : { GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY, GUMBO_TAG_CAPTION,
             GUMBO_TAG_CENTER, GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_FIELDSET,
             GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_FORM, GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP, GUMBO_TAG_HR,
             GUMBO_TAG_HTML, GUMBO_TAG_LEGEND, GUMBO_TAG_LISTING, GUMBO_TAG_MAIN, GUMBO_TAG_MENU, GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_PLAINTEXT,
             GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TR,
             GUMBO_TAG_UL, GUMBO_TAG_XMP })
        roles[tag] |= Block;
    for (GumboTag tag : { GUMBO_TAG_P, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_LI,
             GUMBO_TAG_DT, GUMBO_TAG_DD, GUMBO_TAG_PRE, GUMBO_TAG_TD, GUMBO_TAG_TH })
        roles[tag] |= Block | KeepsEmpty;
    for (GumboTag tag : { GUMBO_TAG_HEAD, GUMBO_TAG_TITLE, GUMBO_TAG_STYLE, GUMBO_TAG_SCRIPT, GUMBO_TAG_TEMPLATE, GUMBO_TAG_NOSCRIPT,
             GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_DATALIST })
        roles[tag] |= Hidden;
    roles[GUMBO_TAG_B] |= Bold;
    roles[GUMBO_TAG_STRONG] |= Bold;
    roles[GUMBO_TAG_I] |= Italic;
    roles[GUMBO_TAG_EM] |= Italic;
    roles[GUMBO_TAG_U] |= Underline;
    for (GumboTag tag : { GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_XMP, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_TEXTAREA })
        roles[tag] |= Preformatted;
    return roles;
}

uint8_t role_of(GumboElement const& element)
{
    static RoleTable const roles = make_roles();
    return element.tag <= GUMBO_TAG_LAST ? roles[element.tag] : 0;
}

// The inherited styles that shape pasted text.
struct Style {
    int weight { 400 };
    bool italic { false };
    bool underline { false };
    WhiteSpace white_space { WhiteSpace::Collapse };

    TextFormat format() const { return { weight >= 600, italic, underline }; }
};

bool is_collapsible(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The content of the paragraph being read, white space collapsed as it comes, and the
// paragraphs finished so far.
class ParagraphCollector {
public:
    void add_text(std::string_view text, TextFormat format, WhiteSpace white_space)
    {
        for (size_t position = 0; position < text.size();) {
            char c = text[position];
            if (c == '\n' && white_space != WhiteSpace::Collapse) {
                add_break(format);
                ++position;
                continue;
            }
            if (c == '\t' && white_space == WhiteSpace::Preserve) {
                trim_trailing_space();
                m_pieces.push_back({ PastedPiece::Kind::Tab, format, {} });
                m_line_start = false;
                ++position;
                continue;
            }
            if (is_collapsible(c) && white_space != WhiteSpace::Preserve) {
                if (!m_line_start && !m_trailing_space) {
                    text_piece(format).text.push_back(' ');
                    m_trailing_space = true;
                }
                ++position;
                continue;
            }
            // A stretch of characters that go in as they are.
            size_t end = position + 1;
            while (end < text.size() && text[end] != '\n' && text[end] != '\t' && (white_space == WhiteSpace::Preserve || !is_collapsible(text[end])))
                ++end;
            text_piece(format).text.append(text.substr(position, end - position));
            m_line_start = false;
            m_trailing_space = false;
            position = end;
        }
    }

    void add_break(TextFormat format)
    {
        trim_trailing_space();
        m_pieces.push_back({ PastedPiece::Kind::Break, format, {} });
        m_line_start = true;
    }

    // Finishes the paragraph when it holds anything, or when `keep_empty` says so.
    void end_paragraph(bool keep_empty)
    {
        trim_trailing_space();
        // A break ends the line it stands on; the empty line after a last break is not shown.
        bool ends_with_break = !m_pieces.empty() && m_pieces.back().kind == PastedPiece::Kind::Break;
        if (ends_with_break)
            m_pieces.pop_back();
        if (!m_pieces.empty() || keep_empty || ends_with_break)
            m_paragraphs.push_back(build_paragraph(m_pieces));
        m_pieces.clear();
        m_line_start = true;
    }

    size_t paragraph_count() const { return m_paragraphs.size(); }
    std::vector<docx::Element> take() { return std::move(m_paragraphs); }

private:
    PastedPiece& text_piece(TextFormat format)
    {
        if (m_pieces.empty() || m_pieces.back().kind != PastedPiece::Kind::Text || m_pieces.back().format != format)
            m_pieces.push_back({ PastedPiece::Kind::Text, format, {} });
        return m_pieces.back();
    }

    void trim_trailing_space()
    {
        if (!m_trailing_space)
            return;
        m_trailing_space = false;
        auto& last = m_pieces.back();
        last.text.pop_back();
        if (last.text.empty())
            m_pieces.pop_back();
    }

    std::vector<docx::Element> m_paragraphs;
    std::vector<PastedPiece> m_pieces;
    bool m_line_start { true };
    // The last character added is a blank that collapsing may still take away.
    bool m_trailing_space { false };
};

Style style_of(GumboElement const& element, uint8_t role, Style const& parent)
{
    Style style = parent;
    bool own_underline = role & Underline;
    if (role & Bold)
        style.weight = FontWeight { FontWeight::Kind::Bolder, 0 }.resolve(parent.weight);
    if (role & Italic)
        style.italic = true;
    if (role & Preformatted)
        style.white_space = WhiteSpace::Preserve;
    if (GumboAttribute const* attribute = gumbo_get_attribute(&element.attributes, "style")) {
        auto declared = InlineStyle::parse(attribute->value);
        if (declared.font_weight)
            style.weight = declared.font_weight->resolve(parent.weight);
        if (declared.italic)
            style.italic = *declared.italic;
        if (declared.underline)
            own_underline = *declared.underline;
        if (declared.white_space)
            style.white_space = *declared.white_space;
    }
    // A decoration is drawn over the whole content; a child cannot take it away.
    style.underline = parent.underline || own_underline;
    return style;
}

bool is_hidden_by_style(GumboElement const& element)
{
    GumboAttribute const* attribute = gumbo_get_attribute(&element.attributes, "style");
    return attribute && InlineStyle::parse(attribute->value).hidden;
}

std::vector<docx::Element> paragraphs_of(GumboNode const* document)
{
    struct Frame {
        GumboNode const* node;
        size_t next_child;
        Style style;
        uint8_t role;
        size_t paragraphs_before;
    };
    ParagraphCollector collector;
    std::vector<Frame> stack;
    stack.push_back({ document, 0, Style {}, 0, 0 });
    while (!stack.empty()) {
        Frame& frame = stack.back();
        GumboVector const& children = frame.node->type == GUMBO_NODE_DOCUMENT ? frame.node->v.document.children : frame.node->v.element.children;
        if (frame.next_child >= children.length) {
            if (frame.role & Block)
                collector.end_paragraph((frame.role & KeepsEmpty) && collector.paragraph_count() == frame.paragraphs_before);
            stack.pop_back();
            continue;
        }
        auto const* child = static_cast<GumboNode const*>(children.data[frame.next_child++]);
        Style const parent = frame.style;
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            collector.add_text(child->v.text.text, parent.format(), parent.white_space);
            break;
        case GUMBO_NODE_ELEMENT: {
            GumboElement const& element = child->v.element;
            uint8_t role = role_of(element);
            if ((role & Hidden) || is_hidden_by_style(element))
                break;
            if (element.tag == GUMBO_TAG_BR) {
                collector.add_break(parent.format());
                break;
            }
            Style style = style_of(element, role, parent);
            if (role & Block)
                collector.end_paragraph(false);
            stack.push_back({ child, 0, style, role, collector.paragraph_count() });
            break;
        }
        default:
            // Comments, and the content of templates, are never text.
            break;
        }
    }
    collector.end_paragraph(false);
    return collector.take();
}

}

std::optional<std::vector<docx::Element>> read_html_paragraphs(std::string_view html)
{
    if (html.size() > html_size_limit)
        return std::nullopt;
    std::string text = stdx::to_valid_utf8(strip_clipboard_header(html));
    if (html_nesting_bound(text, html_depth_limit) > html_depth_limit)
        return std::nullopt;
    GumboDocument document(text);
    return paragraphs_of(document.document());
}

std::vector<docx::Element> html_to_paragraphs(std::string_view html)
{
    if (auto paragraphs = read_html_paragraphs(html))
        return std::move(*paragraphs);
    return text_to_paragraphs(html_plain_text(html));
}

std::vector<docx::Element> text_to_paragraphs(std::string_view text)
{
    std::vector<docx::Element> paragraphs;
    if (text.empty())
        return paragraphs;
    std::string valid = stdx::to_valid_utf8(text);
    std::vector<PastedPiece> pieces;
    std::string_view rest = valid;
    while (true) {
        size_t end = rest.find_first_of("\r\n\t");
        std::string_view stretch = rest.substr(0, end);
        if (!stretch.empty())
            pieces.push_back({ PastedPiece::Kind::Text, {}, std::string(stretch) });
        if (end == std::string_view::npos) {
            paragraphs.push_back(build_paragraph(pieces));
            return paragraphs;
        }
        char c = rest[end];
        rest.remove_prefix(end + 1);
        if (c == '\t') {
            pieces.push_back({ PastedPiece::Kind::Tab, {}, {} });
            continue;
        }
        if (c == '\r' && rest.starts_with('\n'))
            rest.remove_prefix(1);
        paragraphs.push_back(build_paragraph(pieces));
        pieces.clear();
    }
}

}
