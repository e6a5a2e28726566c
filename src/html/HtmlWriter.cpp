#include "html/HtmlWriter.h"

#include "stdx/Utf8.h"

namespace quarvel::html {

namespace {

constexpr std::array<char const*, 6> closing_tags = { "</u>", "</font>", "</s>", "</u>", "</b>", "</i>" };

}

bool HtmlWriter::is_wanted(Tag tag, RunFormat const& format) const
{
    switch (tag) {
    case Tag::DoubleUnderline:
        return format.double_underline;
    case Tag::Font:
        return format.color.has_value();
    case Tag::Strike:
        return format.strike;
    case Tag::Underline:
        return format.underline;
    case Tag::Bold:
        return format.bold;
    case Tag::Italic:
        return format.italic;
    }
    return false;
}

void HtmlWriter::open(Tag tag, RunFormat const& format)
{
    switch (tag) {
    case Tag::DoubleUnderline:
        m_html += "<u style='text-underline:double;'>";
        break;
    case Tag::Font:
        // Six digits: a reader of HTML takes eight as another colour.
        m_html += "<font color=\"";
        m_html.append(stdx::color_to_hex(*format.color), 0, 7);
        m_html += "\">";
        break;
    case Tag::Strike:
        m_html += "<s>";
        break;
    case Tag::Underline:
        m_html += "<u>";
        break;
    case Tag::Bold:
        m_html += "<b>";
        break;
    case Tag::Italic:
        m_html += "<i>";
        break;
    }
    m_open[m_open_count++] = tag;
}

void HtmlWriter::close(Tag tag)
{
    m_html += closing_tags[static_cast<size_t>(tag)];
}

void HtmlWriter::write_format_transition(RunFormat const& format)
{
    // The open tags that still fit stay, from the outermost in, up to the first that does not
    // (its flag went off, or the colour changed); it and every tag above it close.
    size_t keep = 0;
    while (keep < m_open_count && is_wanted(m_open[keep], format) && (m_open[keep] != Tag::Font || format.color == m_format.color))
        ++keep;
    for (size_t index = m_open_count; index-- > keep;)
        close(m_open[index]);
    m_open_count = keep;
    // What is wanted and not open opens, in the order double underline, font, s, u, b, i.
    for (Tag tag : { Tag::DoubleUnderline, Tag::Font, Tag::Strike, Tag::Underline, Tag::Bold, Tag::Italic }) {
        if (!is_wanted(tag, format))
            continue;
        bool is_open = false;
        for (size_t index = 0; index < m_open_count; ++index)
            is_open = is_open || m_open[index] == tag;
        if (!is_open)
            open(tag, format);
    }
    m_format = format;
}

void HtmlWriter::push_char(char32_t character, RunFormat const& format)
{
    // Most characters: plain ASCII in the format already open.
    if (character >= 0x20 && character < 0x7f && character != '&' && character != '<' && character != '>' && m_in_paragraph && format == m_format) {
        m_html.push_back(static_cast<char>(character));
        return;
    }
    if (character == U'\n') {
        if (m_in_paragraph) {
            write_format_transition({});
            m_html += "</p>";
            m_in_paragraph = false;
        } else {
            m_html += "<p></p>";
        }
        return;
    }
    if (!m_in_paragraph) {
        m_html += "<p>";
        m_in_paragraph = true;
    }
    if (!(format == m_format))
        write_format_transition(format);
    switch (character) {
    case U'&':
        m_html += "&amp;";
        break;
    case U'<':
        m_html += "&lt;";
        break;
    case U'>':
        m_html += "&gt;";
        break;
    default:
        if (character < 0x80)
            m_html.push_back(static_cast<char>(character));
        else
            stdx::append_utf8(m_html, character);
    }
}

std::string HtmlWriter::finish() &&
{
    if (m_in_paragraph) {
        write_format_transition({});
        m_html += "</p>";
        m_in_paragraph = false;
    } else {
        m_html += "<p></p>";
    }
    return std::move(m_html);
}

}
