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

HtmlWriter::HtmlWriter(size_t expected_characters)
{
    // Text and its tags take about half as much again as the characters.
    m_html.reserve(expected_characters + expected_characters / 2);
}

void HtmlWriter::push_other_char(char32_t character, RunFormat const& format)
{
    // Other text in the format already open.
    if (character > 0x20 && character != '&' && character != '<' && character != '>' && m_in_paragraph && m_blanks.empty() && format == m_format) {
        stdx::append_utf8(m_html, character);
        m_line_start = false;
        m_ends_with_break = false;
        return;
    }
    if (character == U'\n') {
        end_paragraph();
        return;
    }
    open_paragraph();
    if (character == U' ' || character == U'\t' || character == U'\f' || character == U'\r') {
        m_blanks.push_back({ character, format });
        return;
    }
    write_blanks(LineEnd::No);
    write_char(character, format);
}

void HtmlWriter::push_line_break()
{
    open_paragraph();
    write_blanks(LineEnd::Yes);
    m_html += "<br>";
    m_line_start = true;
    m_ends_with_break = true;
}

void HtmlWriter::open_paragraph()
{
    if (m_in_paragraph)
        return;
    m_html += "<p>";
    m_in_paragraph = true;
    m_line_start = true;
    m_ends_with_break = false;
}

void HtmlWriter::end_paragraph()
{
    if (!m_in_paragraph) {
        m_html += "<p></p>";
        return;
    }
    write_blanks(LineEnd::Yes);
    // A break that ends a paragraph shows no line unless another follows it.
    if (m_ends_with_break)
        m_html += "<br>";
    write_format_transition({});
    m_html += "</p>";
    m_in_paragraph = false;
}

void HtmlWriter::write_char(char32_t character, RunFormat const& format)
{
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
        stdx::append_utf8(m_html, character);
    }
    m_line_start = false;
    m_ends_with_break = false;
}

void HtmlWriter::write_blanks(LineEnd line_end)
{
    if (m_blanks.empty())
        return;
    // Readers of HTML show one blank between two characters of a line and collapse or drop
    // every other blank, tab, form feed and carriage return; those are written in spans that
    // keep them.
    if (m_blanks.size() == 1 && m_blanks[0].first == U' ' && !m_line_start && line_end == LineEnd::No) {
        write_char(U' ', m_blanks[0].second);
    } else {
        for (size_t index = 0; index < m_blanks.size();) {
            if (!(m_blanks[index].second == m_format))
                write_format_transition(m_blanks[index].second);
            m_html += "<span style=\"white-space:pre-wrap\">";
            for (; index < m_blanks.size() && m_blanks[index].second == m_format; ++index) {
                // A reader turns a carriage return into a line feed and a form feed into a
                // blank; as references they stay what they are.
                char32_t blank = m_blanks[index].first;
                if (blank == U'\r')
                    m_html += "&#13;";
                else if (blank == U'\f')
                    m_html += "&#12;";
                else
                    m_html.push_back(static_cast<char>(blank));
            }
            m_html += "</span>";
        }
        m_line_start = false;
        m_ends_with_break = false;
    }
    m_blanks.clear();
}

std::string HtmlWriter::finish() &&
{
    end_paragraph();
    return std::move(m_html);
}

}
