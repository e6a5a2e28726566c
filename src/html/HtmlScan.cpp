#include "html/HtmlScan.h"

#include "html/AsciiText.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::html {

namespace {

template<size_t N>
bool is_one_of(std::string_view name, std::string_view const (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Elements whose content is text up to their own end tag.
constexpr std::string_view raw_text_elements[] = { "script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title" };
// Elements that never hold content.
constexpr std::string_view void_elements[] = { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr" };
// Elements that HTML closes by itself when a sibling or the parent's end comes.
constexpr std::string_view self_closing_elements[] = { "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody", "thead", "tfoot", "caption", "colgroup", "rb", "rt", "rtc", "rp", "html", "head", "body" };
// Elements an end tag of another name does not close (they stop its search), and the
// boundaries of the scope in which an end tag of such an element looks for it.
constexpr std::string_view special_elements[] = { "address", "applet", "article", "aside", "blockquote", "button", "center", "details", "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "listing", "main", "marquee", "menu", "nav", "object", "ol", "pre", "section", "select", "summary", "table", "template", "ul", "foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext", "annotation-xml" };
constexpr std::string_view scope_boundaries[] = { "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext", "annotation-xml" };
// Elements whose content a reader never sees.
constexpr std::string_view hidden_elements[] = { "head", "template" };
// Elements that end a line of text.
constexpr std::string_view block_elements[] = { "address", "article", "aside", "blockquote", "br", "caption", "center", "dd", "details", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "listing", "main", "nav", "ol", "p", "pre", "section", "summary", "table", "td", "th", "tr", "ul" };

struct Token {
    enum class Kind : uint8_t {
        Text,
        StartTag,
        EndTag,
        End,
    };
    Kind kind { Kind::End };
    // The text, or a tag's whole source from "<" to ">".
    std::string_view text;
    // Lower case.
    std::string name;
    bool self_closing { false };
};

// A pass over HTML as its tokenizer sees it, without attributes' values or a tree: text,
// start tags and end tags; comments, doctypes and processing instructions passed over.
class Scanner {
public:
    explicit Scanner(std::string_view html)
        : m_html(html)
    {
    }

    Token next()
    {
        while (m_position < m_html.size()) {
            if (m_html[m_position] != '<') {
                size_t end = std::min(m_html.find('<', m_position), m_html.size());
                return text_until(end);
            }
            std::string_view rest = m_html.substr(m_position);
            if (rest.size() >= 2 && is_ascii_letter(rest[1]))
                return tag(Token::Kind::StartTag, m_position + 1);
            if (rest.starts_with("</")) {
                if (rest.size() >= 3 && is_ascii_letter(rest[2]))
                    return tag(Token::Kind::EndTag, m_position + 2);
                skip_past('>', m_position + 2);
                continue;
            }
            if (rest.starts_with("<!--")) {
                skip_comment();
                continue;
            }
            if (rest.starts_with("<![CDATA[") && m_foreign) {
                size_t end = m_html.find("]]>", m_position + 9);
                size_t stop = end == std::string_view::npos ? m_html.size() : end;
                Token token { Token::Kind::Text, m_html.substr(m_position + 9, stop - m_position - 9), {}, false };
                m_position = end == std::string_view::npos ? m_html.size() : end + 3;
                return token;
            }
            if (rest.starts_with("<!") || rest.starts_with("<?")) {
                skip_past('>', m_position + 2);
                continue;
            }
            // A lone "<" is text.
            size_t end = std::min(m_html.find('<', m_position + 1), m_html.size());
            return text_until(end);
        }
        return {};
    }

    // After the start tag of a raw-text element: its text up to its end tag, which is taken.
    std::string_view raw_text(std::string_view name)
    {
        size_t start = m_position;
        size_t search = m_position;
        while (true) {
            size_t candidate = m_html.find("</", search);
            if (candidate == std::string_view::npos) {
                m_position = m_html.size();
                return m_html.substr(start);
            }
            size_t after = candidate + 2 + name.size();
            bool named = after <= m_html.size() && std::equal(name.begin(), name.end(), m_html.begin() + static_cast<ptrdiff_t>(candidate + 2), [](char a, char b) { return a == ascii_lower(b); });
            if (named && (after == m_html.size() || is_blank(m_html[after]) || m_html[after] == '/' || m_html[after] == '>')) {
                skip_past('>', after);
                return m_html.substr(start, candidate - start);
            }
            search = candidate + 2;
        }
    }

    // Whatever is left is text (after plaintext).
    std::string_view rest()
    {
        auto text = m_html.substr(m_position);
        m_position = m_html.size();
        return text;
    }

    void set_foreign(bool foreign) { m_foreign = foreign; }

    // Where each attribute of the next tag stands: from its name to the end of its value.
    struct AttributeSpan {
        size_t begin { 0 };
        size_t name_end { 0 };
        size_t end { 0 };
    };
    // Tags read from now on note their attributes here (cleared for each tag).
    void note_attributes(std::vector<AttributeSpan>* attributes) { m_attributes = attributes; }

private:
    Token text_until(size_t end)
    {
        Token token { Token::Kind::Text, m_html.substr(m_position, end - m_position), {}, false };
        m_position = end;
        return token;
    }

    void skip_past(char c, size_t from)
    {
        size_t end = m_html.find(c, from);
        m_position = end == std::string_view::npos ? m_html.size() : end + 1;
    }

    void skip_comment()
    {
        std::string_view rest = m_html.substr(m_position);
        if (rest.starts_with("<!-->")) {
            m_position += 5;
            return;
        }
        if (rest.starts_with("<!--->")) {
            m_position += 6;
            return;
        }
        size_t dashes = m_html.find("--", m_position + 4);
        while (dashes != std::string_view::npos) {
            std::string_view after = m_html.substr(dashes + 2);
            if (after.starts_with(">")) {
                m_position = dashes + 3;
                return;
            }
            if (after.starts_with("!>")) {
                m_position = dashes + 4;
                return;
            }
            dashes = m_html.find("--", dashes + 1);
        }
        m_position = m_html.size();
    }

    // A tag whose name starts at `name_start`; attributes are read only as far as needed to
    // find the tag's end. A tag cut off by the end of the input is no tag.
    Token tag(Token::Kind kind, size_t name_start)
    {
        Token token { kind, {}, {}, false };
        if (m_attributes)
            m_attributes->clear();
        size_t position = name_start;
        while (position < m_html.size() && !is_blank(m_html[position]) && m_html[position] != '/' && m_html[position] != '>')
            token.name.push_back(ascii_lower(m_html[position++]));
        while (position < m_html.size()) {
            char c = m_html[position];
            if (c == '>') {
                token.text = m_html.substr(m_position, position + 1 - m_position);
                m_position = position + 1;
                return token;
            }
            if (c == '/') {
                token.self_closing = position + 1 < m_html.size() && m_html[position + 1] == '>';
                ++position;
                continue;
            }
            if (is_blank(c)) {
                ++position;
                continue;
            }
            // An attribute: its name, then perhaps "=" and a value.
            size_t const attribute_start = position;
            ++position;
            while (position < m_html.size() && !is_blank(m_html[position]) && m_html[position] != '/' && m_html[position] != '>' && m_html[position] != '=')
                ++position;
            size_t const name_end = position;
            while (position < m_html.size() && is_blank(m_html[position]))
                ++position;
            if (position >= m_html.size() || m_html[position] != '=') {
                if (m_attributes)
                    m_attributes->push_back({ attribute_start, name_end, name_end });
                continue;
            }
            ++position;
            while (position < m_html.size() && is_blank(m_html[position]))
                ++position;
            if (position < m_html.size() && (m_html[position] == '"' || m_html[position] == '\'')) {
                size_t end = m_html.find(m_html[position], position + 1);
                position = end == std::string_view::npos ? m_html.size() : end + 1;
            } else {
                while (position < m_html.size() && !is_blank(m_html[position]) && m_html[position] != '>')
                    ++position;
            }
            if (m_attributes)
                m_attributes->push_back({ attribute_start, name_end, position });
        }
        m_position = m_html.size();
        return {};
    }

    std::string_view m_html;
    size_t m_position { 0 };
    bool m_foreign { false };
    std::vector<AttributeSpan>* m_attributes { nullptr };
};

bool is_foreign_root(std::string_view name)
{
    return name == "svg" || name == "math";
}

// Appends text with its character references resolved: numeric ones, and the named ones
// clipboard HTML uses; any other stays as written.
void append_resolved(std::string& out, std::string_view text)
{
    static constexpr struct {
        std::string_view name;
        char32_t code_point;
    } named[] = { { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }, { "nbsp", 0xA0 } };
    size_t position = 0;
    while (position < text.size()) {
        size_t ampersand = text.find('&', position);
        if (ampersand == std::string_view::npos) {
            out.append(text.substr(position));
            return;
        }
        out.append(text.substr(position, ampersand - position));
        position = ampersand + 1;
        size_t semicolon = text.find(';', position);
        if (semicolon == std::string_view::npos || semicolon - position > 10) {
            out.push_back('&');
            continue;
        }
        std::string_view reference = text.substr(position, semicolon - position);
        std::optional<char32_t> code_point;
        if (reference.starts_with("#x") || reference.starts_with("#X")) {
            uint32_t value = 0;
            auto [end, error] = std::from_chars(reference.data() + 2, reference.data() + reference.size(), value, 16);
            if (error == std::errc() && end == reference.data() + reference.size() && reference.size() > 2)
                code_point = value;
        } else if (reference.starts_with("#")) {
            uint32_t value = 0;
            auto [end, error] = std::from_chars(reference.data() + 1, reference.data() + reference.size(), value);
            if (error == std::errc() && end == reference.data() + reference.size() && reference.size() > 1)
                code_point = value;
        } else {
            for (auto const& entry : named) {
                if (entry.name == reference)
                    code_point = entry.code_point;
            }
        }
        if (!code_point) {
            out.push_back('&');
            continue;
        }
        stdx::append_utf8(out, *code_point == 0 ? 0xFFFD : *code_point);
        position = semicolon + 1;
    }
}

}

std::string_view strip_clipboard_header(std::string_view html)
{
    if (!html.starts_with("Version:"))
        return html;
    // Lines of the form "Name:value" up to the first markup, which may follow a value on
    // its own line ("EndFragment:0000000999<html>").
    size_t position = 0;
    while (position < html.size() && html[position] != '<') {
        size_t colon = html.find(':', position);
        bool is_field = colon != std::string_view::npos && colon > position
            && std::all_of(html.begin() + static_cast<ptrdiff_t>(position), html.begin() + static_cast<ptrdiff_t>(colon), is_ascii_letter);
        if (!is_field)
            return html.substr(position);
        size_t stop = html.find_first_of("\n<", colon);
        if (stop == std::string_view::npos)
            return {};
        position = html[stop] == '\n' ? stop + 1 : stop;
    }
    return html.substr(position);
}

size_t html_nesting_bound(std::string_view html, size_t limit)
{
    Scanner scanner(html);
    std::vector<std::string> open;
    size_t foreign = 0;
    size_t deepest = 0;
    while (true) {
        Token token = scanner.next();
        if (token.kind == Token::Kind::End)
            return deepest;
        if (token.kind == Token::Kind::StartTag) {
            if (foreign > 0) {
                if (token.self_closing)
                    continue;
            } else {
                if (is_one_of(token.name, void_elements) || is_one_of(token.name, self_closing_elements))
                    continue;
                if (is_one_of(token.name, raw_text_elements)) {
                    scanner.raw_text(token.name);
                    continue;
                }
                if (token.name == "plaintext")
                    return deepest;
            }
            if (is_foreign_root(token.name))
                ++foreign;
            scanner.set_foreign(foreign > 0);
            open.push_back(std::move(token.name));
            deepest = std::max(deepest, open.size());
            if (deepest > limit)
                return deepest;
            continue;
        }
        if (token.kind != Token::Kind::EndTag)
            continue;
        // An end tag closes what HTML would close for it, or less, never more: the innermost
        // element of its name, unless an element it cannot close lies above that.
        bool special = is_one_of(token.name, special_elements);
        for (size_t index = open.size(); index-- > 0;) {
            if (open[index] == token.name) {
                for (size_t popped = index; popped < open.size(); ++popped)
                    foreign -= is_foreign_root(open[popped]) ? 1 : 0;
                open.resize(index);
                break;
            }
            if (special ? is_one_of(open[index], scope_boundaries) : is_one_of(open[index], special_elements))
                break;
        }
        scanner.set_foreign(foreign > 0);
    }
}

std::string html_plain_text(std::string_view html)
{
    std::string valid = stdx::to_valid_utf8(strip_clipboard_header(html));
    Scanner scanner(valid);
    std::string text;
    bool pending_blank = false;
    size_t hidden = 0;
    auto end_line = [&] {
        pending_blank = false;
        if (!text.empty() && text.back() != '\n')
            text.push_back('\n');
    };
    while (true) {
        Token token = scanner.next();
        if (token.kind == Token::Kind::End)
            break;
        if (token.kind == Token::Kind::Text) {
            if (hidden > 0)
                continue;
            std::string resolved;
            append_resolved(resolved, token.text);
            for (char c : resolved) {
                if (is_blank(c)) {
                    pending_blank = !text.empty() && text.back() != '\n';
                    continue;
                }
                if (pending_blank)
                    text.push_back(' ');
                pending_blank = false;
                text.push_back(c);
            }
            continue;
        }
        bool start = token.kind == Token::Kind::StartTag;
        if (start && is_one_of(token.name, raw_text_elements)) {
            scanner.raw_text(token.name);
            continue;
        }
        if (start && token.name == "plaintext") {
            append_resolved(text, scanner.rest());
            break;
        }
        if (is_one_of(token.name, hidden_elements)) {
            if (start)
                ++hidden;
            else if (hidden > 0)
                --hidden;
            continue;
        }
        if (is_one_of(token.name, block_elements))
            end_line();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::optional<std::string> thin_attributes(std::string_view html, size_t max_attributes, std::span<std::string_view const> kept_names)
{
    Scanner scanner(html);
    // A CDATA section is passed over whole even where HTML reads it as a bogus comment: then
    // fewer tags are thinned, never a text.
    scanner.set_foreign(true);
    std::vector<Scanner::AttributeSpan> attributes;
    scanner.note_attributes(&attributes);
    std::string out;
    size_t copied = 0;
    std::vector<bool> taken;
    while (true) {
        Token token = scanner.next();
        if (token.kind == Token::Kind::End)
            break;
        if (token.kind == Token::Kind::Text)
            continue;
        bool const start = token.kind == Token::Kind::StartTag;
        // The parser gathers the attributes of every html and body tag on one element.
        bool const gathered = start && (token.name == "html" || token.name == "body");
        if (attributes.size() > max_attributes || (gathered && !attributes.empty())) {
            size_t const tag_start = static_cast<size_t>(token.text.data() - html.data());
            out.append(html.substr(copied, tag_start - copied));
            // "<" or "</" and the name as written.
            out.append(html.substr(tag_start, (start ? 1 : 2) + token.name.size()));
            taken.assign(kept_names.size(), false);
            for (auto const& attribute : attributes) {
                if (!start)
                    break;
                std::string name(html.substr(attribute.begin, attribute.name_end - attribute.begin));
                std::transform(name.begin(), name.end(), name.begin(), ascii_lower);
                auto kept = std::find(kept_names.begin(), kept_names.end(), name);
                if (kept == kept_names.end() || taken[static_cast<size_t>(kept - kept_names.begin())])
                    continue;
                taken[static_cast<size_t>(kept - kept_names.begin())] = true;
                out.push_back(' ');
                out.append(html.substr(attribute.begin, attribute.end - attribute.begin));
            }
            // A blank before the end, so that no value runs into it.
            out.append(start && token.self_closing ? " />" : " >");
            copied = tag_start + token.text.size();
        }
        // Raw text is passed over wherever it may be raw text: thinning less, never more.
        if (start && is_one_of(token.name, raw_text_elements))
            scanner.raw_text(token.name);
        else if (start && token.name == "plaintext")
            break;
    }
    if (copied == 0)
        return std::nullopt;
    out.append(html.substr(copied));
    return out;
}

}
