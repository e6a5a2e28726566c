#include "html/ParagraphBuilder.h"

#include "html/AsciiText.h"
#include "html/ParagraphRecords.h"
#include "stdx/Utf8.h"

#include <array>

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

uint8_t role_of(GumboTag tag)
{
    static RoleTable const roles = make_roles();
    return tag <= GUMBO_TAG_LAST ? roles[tag] : 0;
}

}

ParagraphBuilder::ParagraphBuilder()
{
    // The document itself.
    m_frames.push_back({ Style {}, Inline, 0 });
}

namespace {

// What a document keeps out, which a character reference may name or a pre keep: shown, it
// would not be saved. Pasted plain text drops those characters as well, but for a carriage
// return, which there ends a line.
bool holds_kept_out(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || stdx::unholdable_at(text, i) != 0)
            return true;
    }
    return false;
}

// The text without what a document keeps out.
std::string without_kept_out(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (size_t const skipped = stdx::unholdable_at(text, i)) {
            i += skipped - 1;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}

void ParagraphBuilder::enter(GumboTag tag, std::optional<std::string_view> style_attribute)
{
    if (m_hidden_depth > 0) {
        ++m_hidden_depth;
        return;
    }
    uint8_t role = role_of(tag);
    InlineStyle declared = style_attribute ? InlineStyle::parse(*style_attribute) : InlineStyle {};
    if ((role & Hidden) || declared.hidden) {
        m_hidden_depth = 1;
        return;
    }
    Style const parent = m_frames.back().style;
    if (tag == GUMBO_TAG_BR) {
        add_break(parent.format());
        m_frames.push_back({ parent, Inline, 0 });
        return;
    }
    Style style = parent;
    bool own_underline = role & Underline;
    if (role & Bold)
        style.weight = FontWeight { FontWeight::Kind::Bolder, 0 }.resolve(parent.weight);
    if (role & Italic)
        style.italic = true;
    if (role & Preformatted)
        style.white_space = WhiteSpace::Preserve;
    if (declared.font_weight)
        style.weight = declared.font_weight->resolve(parent.weight);
    if (declared.italic)
        style.italic = *declared.italic;
    if (declared.underline)
        own_underline = *declared.underline;
    if (declared.white_space)
        style.white_space = *declared.white_space;
    // A decoration is drawn over the whole content; a child cannot take it away.
    style.underline = parent.underline || own_underline;
    if (role & Block)
        end_paragraph(false);
    m_frames.push_back({ style, role, m_paragraphs.size() });
}

void ParagraphBuilder::text(std::string_view text)
{
    if (m_hidden_depth > 0)
        return;
    Style const& style = m_frames.back().style;
    add_text(text, style.format(), style.white_space);
}

void ParagraphBuilder::leave()
{
    if (m_hidden_depth > 0) {
        --m_hidden_depth;
        return;
    }
    Frame const frame = m_frames.back();
    m_frames.pop_back();
    if (frame.role & Block)
        end_paragraph((frame.role & KeepsEmpty) && m_paragraphs.size() == frame.paragraphs_before);
}

std::vector<docx::Element> ParagraphBuilder::finish()
{
    end_paragraph(false);
    return std::move(m_paragraphs);
}

void ParagraphBuilder::add_text(std::string_view text, TextFormat format, WhiteSpace white_space)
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
        if (is_blank(c) && white_space != WhiteSpace::Preserve) {
            if (!m_line_start && !m_trailing_space) {
                text_piece(format).text.push_back(' ');
                m_trailing_space = true;
            }
            ++position;
            continue;
        }
        // A stretch of characters that go in as they are, but for those a document cannot hold.
        size_t end = position + 1;
        while (end < text.size() && text[end] != '\n' && text[end] != '\t' && (white_space == WhiteSpace::Preserve || !is_blank(text[end])))
            ++end;
        std::string_view const stretch = text.substr(position, end - position);
        position = end;
        if (holds_kept_out(stretch)) {
            std::string const holdable = without_kept_out(stretch);
            if (holdable.empty())
                continue;
            text_piece(format).text.append(holdable);
        } else {
            text_piece(format).text.append(stretch);
        }
        m_line_start = false;
        m_trailing_space = false;
    }
}

void ParagraphBuilder::add_break(TextFormat format)
{
    trim_trailing_space();
    m_pieces.push_back({ PastedPiece::Kind::Break, format, {} });
    m_line_start = true;
}

void ParagraphBuilder::end_paragraph(bool keep_empty)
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

PastedPiece& ParagraphBuilder::text_piece(TextFormat format)
{
    if (m_pieces.empty() || m_pieces.back().kind != PastedPiece::Kind::Text || m_pieces.back().format != format)
        m_pieces.push_back({ PastedPiece::Kind::Text, format, {} });
    return m_pieces.back();
}

void ParagraphBuilder::trim_trailing_space()
{
    if (!m_trailing_space)
        return;
    m_trailing_space = false;
    auto& last = m_pieces.back();
    last.text.pop_back();
    if (last.text.empty())
        m_pieces.pop_back();
}

}
