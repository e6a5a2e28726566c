/*
 * Reads HTML as a flat run of text, start tags and end tags, without building a tree. Three passes
 * share one Scanner: one bounds the nesting, one extracts plain text and one drops surplus
 * attributes. The scanner does not track open elements, so each pass must act on a tag itself:
 * call raw_text right after the start tag of an element such as script, and say when svg or math
 * content begins and ends. Tokens hold views into the scanned string, which must outlive them.
 */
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

// Compares exactly, so the lists below are in lower case, as the scanner gives its names; even
// "foreignobject" is.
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
// Shorter than the list above, so an end tag for div looks past an open ul but stops at an open
// table. Names that html_nesting_bound does not put on its stack, such as td, can only be met here
// when they were opened inside svg or math.
constexpr std::string_view scope_boundaries[] = { "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext", "annotation-xml" };
// Elements whose content a reader never sees.
constexpr std::string_view hidden_elements[] = { "head", "template" };
// Elements that end a line of text.
constexpr std::string_view block_elements[] = { "address", "article", "aside", "blockquote", "br", "caption", "center", "dd", "details", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "listing", "main", "nav", "ol", "p", "pre", "section", "summary", "table", "td", "th", "tr", "ul" };

// One step of the scan. A default-made token has the kind End, which is what the scanner returns
// when the input is used up.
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
    // Set only when "/" stands directly before ">". In "<a href=x/>" the slash belongs to the
    // unquoted value, so the tag is not self-closing.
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

    // Gives the next token and moves past it. The tests run from the particular to the general:
    // the CDATA test must come before the one for "<!", which would otherwise swallow the section
    // as a comment.
    Token next()
    {
        while (m_position < m_html.size()) {
            if (m_html[m_position] != '<') {
                // find gives npos, the largest size_t, when there is no further "<", so the
                // smaller of the two is then the end of the input.
                size_t end = std::min(m_html.find('<', m_position), m_html.size());
                return text_until(end);
            }
            std::string_view rest = m_html.substr(m_position);
            if (rest.size() >= 2 && is_ascii_letter(rest[1]))
                return tag(Token::Kind::StartTag, m_position + 1);
            if (rest.starts_with("</")) {
                if (rest.size() >= 3 && is_ascii_letter(rest[2]))
                    return tag(Token::Kind::EndTag, m_position + 2);
                // "</" without a letter after it opens a bogus comment, which lasts to the next
                // ">" and yields no token.
                skip_past('>', m_position + 2);
                continue;
            }
            if (rest.starts_with("<!--")) {
                skip_comment();
                continue;
            }
            // CDATA exists only inside svg and math. There "<![CDATA[a>b]]>" gives the text "a>b";
            // elsewhere the next branch skips to the first ">" and "b]]>" is read as text. The 9
            // below is the length of the opening mark.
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
            // The search began one character on, so the token holds at least the "<" and the scan
            // moves forward. "a < b" arrives as two text tokens, "a " and "< b".
            return text_until(end);
        }
        return {};
    }

    // After the start tag of a raw-text element: its text up to its end tag, which is taken.
    std::string_view raw_text(std::string_view name)
    {
        // `name` must be in lower case, as only the input's side of the comparison is lowered.
        // Tags inside the content are not looked at, and without an end tag everything left is
        // content.
        size_t start = m_position;
        size_t search = m_position;
        while (true) {
            size_t candidate = m_html.find("</", search);
            if (candidate == std::string_view::npos) {
                m_position = m_html.size();
                return m_html.substr(start);
            }
            size_t after = candidate + 2 + name.size();
            // The length test comes first, so the comparison cannot run past the end of the input.
            bool named = after <= m_html.size() && std::equal(name.begin(), name.end(), m_html.begin() + static_cast<ptrdiff_t>(candidate + 2), [](char a, char b) { return a == ascii_lower(b); });
            // The name must end here too: inside a script, "</scripts>" matches the first six
            // letters but is followed by "s", so it stays content and the search goes on.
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

    // Must be kept up to date by the caller after each tag that opens or closes svg or math,
    // before next() is called again; it decides whether CDATA is text.
    void set_foreign(bool foreign) { m_foreign = foreign; }

    // Where each attribute of the next tag stands: from its name to the end of its value.
    struct AttributeSpan {
        // Offsets into the scanned HTML, not into the tag. In `<a b = "c">` at the start of the
        // input, b has begin 3, name_end 4 and end 10, just after the closing quote. Without a
        // value, end equals name_end.
        size_t begin { 0 };
        size_t name_end { 0 };
        size_t end { 0 };
    };
    // Tags read from now on note their attributes here (cleared for each tag).
    void note_attributes(std::vector<AttributeSpan>* attributes) { m_attributes = attributes; }

private:
    // `end` must lie beyond the current position, or next() would return empty tokens for ever.
    Token text_until(size_t end)
    {
        Token token { Token::Kind::Text, m_html.substr(m_position, end - m_position), {}, false };
        m_position = end;
        return token;
    }

    // Moves to just after the first `c` at or after `from`, or to the end of the input when there
    // is none.
    void skip_past(char c, size_t from)
    {
        size_t end = m_html.find(c, from);
        m_position = end == std::string_view::npos ? m_html.size() : end + 1;
    }

    void skip_comment()
    {
        std::string_view rest = m_html.substr(m_position);
        // These two short forms are complete comments in HTML. The general search starts after the
        // fourth character and would miss them, running on to a later "-->".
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
            // Steps by one dash, not two, so that an odd run still ends the comment: in "--->" the
            // first pair is followed by "-", the second by ">".
            dashes = m_html.find("--", dashes + 1);
        }
        m_position = m_html.size();
    }

    // A tag whose name starts at `name_start`; attributes are read only as far as needed to
    // find the tag's end. A tag cut off by the end of the input is no tag.
    Token tag(Token::Kind kind, size_t name_start)
    {
        // The name is lowered while it is read, byte for byte, so it is as long as in the source;
        // thin_attributes counts on that to copy the name as written.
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
            // The first character is taken whatever it is. This makes a leading "=" part of the
            // name, as HTML has it, and ensures that each round moves forward.
            ++position;
            while (position < m_html.size() && !is_blank(m_html[position]) && m_html[position] != '/' && m_html[position] != '>' && m_html[position] != '=')
                ++position;
            size_t const name_end = position;
            while (position < m_html.size() && is_blank(m_html[position]))
                ++position;
            // Blanks may stand between a name and its "=", so they are skipped before the test.
            // For an attribute without a value they have been passed already, and the noted span
            // still ends at the name.
            if (position >= m_html.size() || m_html[position] != '=') {
                if (m_attributes)
                    m_attributes->push_back({ attribute_start, name_end, name_end });
                continue;
            }
            ++position;
            while (position < m_html.size() && is_blank(m_html[position]))
                ++position;
            if (position < m_html.size() && (m_html[position] == '"' || m_html[position] == '\'')) {
                // A ">" within quotes does not end the tag. A quote that is never closed takes the
                // rest of the input, and the tag is then dropped as cut off.
                size_t end = m_html.find(m_html[position], position + 1);
                position = end == std::string_view::npos ? m_html.size() : end + 1;
            } else {
                // An unquoted value ends at a blank or ">" only; "/" is part of it, as in an
                // address.
                while (position < m_html.size() && !is_blank(m_html[position]) && m_html[position] != '>')
                    ++position;
            }
            if (m_attributes)
                m_attributes->push_back({ attribute_start, name_end, position });
        }
        // The End token stops the caller's loop, so the text of a cut-off tag is not reported in
        // any form.
        m_position = m_html.size();
        return {};
    }

    std::string_view m_html;
    size_t m_position { 0 };
    bool m_foreign { false };
    std::vector<AttributeSpan>* m_attributes { nullptr };
};

// Inside these two elements the HTML rules for void, raw-text and self-closing names do not hold;
// only "/>" leaves an element without content.
bool is_foreign_root(std::string_view name)
{
    return name == "svg" || name == "math";
}

// The named character references of HTML 4 and "apos", sorted by name.
struct NamedReference {
    std::string_view name;
    char32_t code_point;
};
constexpr NamedReference named_references[] = {
    { "AElig", 0xC6 }, { "Aacute", 0xC1 }, { "Acirc", 0xC2 }, { "Agrave", 0xC0 }, { "Alpha", 0x391 },
    { "Aring", 0xC5 }, { "Atilde", 0xC3 }, { "Auml", 0xC4 }, { "Beta", 0x392 }, { "Ccedil", 0xC7 }, { "Chi", 0x3A7 },
    { "Dagger", 0x2021 }, { "Delta", 0x394 }, { "ETH", 0xD0 }, { "Eacute", 0xC9 }, { "Ecirc", 0xCA },
    { "Egrave", 0xC8 }, { "Epsilon", 0x395 }, { "Eta", 0x397 }, { "Euml", 0xCB }, { "Gamma", 0x393 },
    { "Iacute", 0xCD }, { "Icirc", 0xCE }, { "Igrave", 0xCC }, { "Iota", 0x399 }, { "Iuml", 0xCF }, { "Kappa", 0x39A },
    { "Lambda", 0x39B }, { "Mu", 0x39C }, { "Ntilde", 0xD1 }, { "Nu", 0x39D }, { "OElig", 0x152 }, { "Oacute", 0xD3 },
    { "Ocirc", 0xD4 }, { "Ograve", 0xD2 }, { "Omega", 0x3A9 }, { "Omicron", 0x39F }, { "Oslash", 0xD8 },
    { "Otilde", 0xD5 }, { "Ouml", 0xD6 }, { "Phi", 0x3A6 }, { "Pi", 0x3A0 }, { "Prime", 0x2033 }, { "Psi", 0x3A8 },
    { "Rho", 0x3A1 }, { "Scaron", 0x160 }, { "Sigma", 0x3A3 }, { "THORN", 0xDE }, { "Tau", 0x3A4 }, { "Theta", 0x398 },
    { "Uacute", 0xDA }, { "Ucirc", 0xDB }, { "Ugrave", 0xD9 }, { "Upsilon", 0x3A5 }, { "Uuml", 0xDC }, { "Xi", 0x39E },
    { "Yacute", 0xDD }, { "Yuml", 0x178 }, { "Zeta", 0x396 }, { "aacute", 0xE1 }, { "acirc", 0xE2 }, { "acute", 0xB4 },
    { "aelig", 0xE6 }, { "agrave", 0xE0 }, { "alefsym", 0x2135 }, { "alpha", 0x3B1 }, { "amp", 0x26 },
    { "and", 0x2227 }, { "ang", 0x2220 }, { "apos", 0x27 }, { "aring", 0xE5 }, { "asymp", 0x2248 }, { "atilde", 0xE3 },
    { "auml", 0xE4 }, { "bdquo", 0x201E }, { "beta", 0x3B2 }, { "brvbar", 0xA6 }, { "bull", 0x2022 },
    { "cap", 0x2229 }, { "ccedil", 0xE7 }, { "cedil", 0xB8 }, { "cent", 0xA2 }, { "chi", 0x3C7 }, { "circ", 0x2C6 },
    { "clubs", 0x2663 }, { "cong", 0x2245 }, { "copy", 0xA9 }, { "crarr", 0x21B5 }, { "cup", 0x222A },
    { "curren", 0xA4 }, { "dArr", 0x21D3 }, { "dagger", 0x2020 }, { "darr", 0x2193 }, { "deg", 0xB0 },
    { "delta", 0x3B4 }, { "diams", 0x2666 }, { "divide", 0xF7 }, { "eacute", 0xE9 }, { "ecirc", 0xEA },
    { "egrave", 0xE8 }, { "empty", 0x2205 }, { "emsp", 0x2003 }, { "ensp", 0x2002 }, { "epsilon", 0x3B5 },
    { "equiv", 0x2261 }, { "eta", 0x3B7 }, { "eth", 0xF0 }, { "euml", 0xEB }, { "euro", 0x20AC }, { "exist", 0x2203 },
    { "fnof", 0x192 }, { "forall", 0x2200 }, { "frac12", 0xBD }, { "frac14", 0xBC }, { "frac34", 0xBE },
    { "frasl", 0x2044 }, { "gamma", 0x3B3 }, { "ge", 0x2265 }, { "gt", 0x3E }, { "hArr", 0x21D4 }, { "harr", 0x2194 },
    { "hearts", 0x2665 }, { "hellip", 0x2026 }, { "iacute", 0xED }, { "icirc", 0xEE }, { "iexcl", 0xA1 },
    { "igrave", 0xEC }, { "image", 0x2111 }, { "infin", 0x221E }, { "int", 0x222B }, { "iota", 0x3B9 },
    { "iquest", 0xBF }, { "isin", 0x2208 }, { "iuml", 0xEF }, { "kappa", 0x3BA }, { "lArr", 0x21D0 },
    { "lambda", 0x3BB }, { "lang", 0x2329 }, { "laquo", 0xAB }, { "larr", 0x2190 }, { "lceil", 0x2308 },
    { "ldquo", 0x201C }, { "le", 0x2264 }, { "lfloor", 0x230A }, { "lowast", 0x2217 }, { "loz", 0x25CA },
    { "lrm", 0x200E }, { "lsaquo", 0x2039 }, { "lsquo", 0x2018 }, { "lt", 0x3C }, { "macr", 0xAF },
    { "mdash", 0x2014 }, { "micro", 0xB5 }, { "middot", 0xB7 }, { "minus", 0x2212 }, { "mu", 0x3BC },
    { "nabla", 0x2207 }, { "nbsp", 0xA0 }, { "ndash", 0x2013 }, { "ne", 0x2260 }, { "ni", 0x220B }, { "not", 0xAC },
    { "notin", 0x2209 }, { "nsub", 0x2284 }, { "ntilde", 0xF1 }, { "nu", 0x3BD }, { "oacute", 0xF3 },
    { "ocirc", 0xF4 }, { "oelig", 0x153 }, { "ograve", 0xF2 }, { "oline", 0x203E }, { "omega", 0x3C9 },
    { "omicron", 0x3BF }, { "oplus", 0x2295 }, { "or", 0x2228 }, { "ordf", 0xAA }, { "ordm", 0xBA },
    { "oslash", 0xF8 }, { "otilde", 0xF5 }, { "otimes", 0x2297 }, { "ouml", 0xF6 }, { "para", 0xB6 },
    { "part", 0x2202 }, { "permil", 0x2030 }, { "perp", 0x22A5 }, { "phi", 0x3C6 }, { "pi", 0x3C0 }, { "piv", 0x3D6 },
    { "plusmn", 0xB1 }, { "pound", 0xA3 }, { "prime", 0x2032 }, { "prod", 0x220F }, { "prop", 0x221D },
    { "psi", 0x3C8 }, { "quot", 0x22 }, { "rArr", 0x21D2 }, { "radic", 0x221A }, { "rang", 0x232A }, { "raquo", 0xBB },
    { "rarr", 0x2192 }, { "rceil", 0x2309 }, { "rdquo", 0x201D }, { "real", 0x211C }, { "reg", 0xAE },
    { "rfloor", 0x230B }, { "rho", 0x3C1 }, { "rlm", 0x200F }, { "rsaquo", 0x203A }, { "rsquo", 0x2019 },
    { "sbquo", 0x201A }, { "scaron", 0x161 }, { "sdot", 0x22C5 }, { "sect", 0xA7 }, { "shy", 0xAD },
    { "sigma", 0x3C3 }, { "sigmaf", 0x3C2 }, { "sim", 0x223C }, { "spades", 0x2660 }, { "sub", 0x2282 },
    { "sube", 0x2286 }, { "sum", 0x2211 }, { "sup", 0x2283 }, { "sup1", 0xB9 }, { "sup2", 0xB2 }, { "sup3", 0xB3 },
    { "supe", 0x2287 }, { "szlig", 0xDF }, { "tau", 0x3C4 }, { "there4", 0x2234 }, { "theta", 0x3B8 },
    { "thetasym", 0x3D1 }, { "thinsp", 0x2009 }, { "thorn", 0xFE }, { "tilde", 0x2DC }, { "times", 0xD7 },
    { "trade", 0x2122 }, { "uArr", 0x21D1 }, { "uacute", 0xFA }, { "uarr", 0x2191 }, { "ucirc", 0xFB },
    { "ugrave", 0xF9 }, { "uml", 0xA8 }, { "upsih", 0x3D2 }, { "upsilon", 0x3C5 }, { "uuml", 0xFC },
    { "weierp", 0x2118 }, { "xi", 0x3BE }, { "yacute", 0xFD }, { "yen", 0xA5 }, { "yuml", 0xFF }, { "zeta", 0x3B6 },
    { "zwj", 0x200D }, { "zwnj", 0x200C }
};
// named_reference searches by halves and needs this order. It is byte order, with capitals before
// small letters ("Zeta" before "aacute"), and an entry put in the wrong place stops the build.
static_assert(std::is_sorted(std::begin(named_references), std::end(named_references), [](NamedReference const& a, NamedReference const& b) { return a.name < b.name; }));

std::optional<char32_t> named_reference(std::string_view name)
{
    // lower_bound gives the first name not less than the wanted one, which need not be equal:
    // "foo" lands on "forall" and is refused below. Case counts, so "Alpha" and "alpha" are
    // different letters.
    auto found = std::lower_bound(std::begin(named_references), std::end(named_references), name, [](NamedReference const& entry, std::string_view wanted) { return entry.name < wanted; });
    if (found == std::end(named_references) || found->name != name)
        return std::nullopt;
    return found->code_point;
}

// Appends text with its character references resolved: numeric ones, and the named ones of
// HTML 4; any other stays as written.
void append_resolved(std::string& out, std::string_view text)
{
    // Each part of the input is read once and the output is never read again, so "&amp;lt;"
    // becomes "&lt;" and not "<".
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
        // Ten characters cover every name in the table, the longest having eight, and keep a
        // numeric reference to nine decimal or eight hexadecimal digits, which fit in 32 bits.
        if (semicolon == std::string_view::npos || semicolon - position > 10) {
            // Only the "&" is written; what follows is scanned again as ordinary text. In "a & b
            // &lt; c" the first "&" finds the semicolon six characters on, " b &lt" is no
            // reference, and the next round still resolves "&lt;".
            out.push_back('&');
            continue;
        }
        std::string_view reference = text.substr(position, semicolon - position);
        std::optional<char32_t> code_point;
        if (reference.starts_with("#x") || reference.starts_with("#X")) {
            uint32_t value = 0;
            auto [end, error] = std::from_chars(reference.data() + 2, reference.data() + reference.size(), value, 16);
            // The digits must reach up to the semicolon: "&#x41;" gives "A", while "&#x4g;" stays
            // as written.
            if (error == std::errc() && end == reference.data() + reference.size() && reference.size() > 2)
                code_point = value;
        } else if (reference.starts_with("#")) {
            uint32_t value = 0;
            auto [end, error] = std::from_chars(reference.data() + 1, reference.data() + reference.size(), value);
            if (error == std::errc() && end == reference.data() + reference.size() && reference.size() > 1)
                code_point = value;
        } else {
            code_point = named_reference(reference);
        }
        if (!code_point) {
            out.push_back('&');
            continue;
        }
        // "&#0;" reads as U+FFFD, as in HTML, so that no reference puts a null character in the
        // text.
        stdx::append_utf8(out, *code_point == 0 ? 0xFFFD : *code_point);
        position = semicolon + 1;
    }
}

}

std::string_view strip_clipboard_header(std::string_view html)
{
    // Only text that opens with this field is taken to have a description; other HTML comes back
    // whole.
    if (!html.starts_with("Version:"))
        return html;
    // Lines of the form "Name:value" up to the first markup, which may follow a value on
    // its own line ("EndFragment:0000000999<html>").
    size_t position = 0;
    while (position < html.size() && html[position] != '<') {
        size_t colon = html.find(':', position);
        // A field name is one or more ASCII letters. A line that starts otherwise ends the
        // description, and the HTML is taken to begin with that line even though it has no "<" at
        // its start.
        bool is_field = colon != std::string_view::npos && colon > position
            && std::all_of(html.begin() + static_cast<ptrdiff_t>(position), html.begin() + static_cast<ptrdiff_t>(colon), is_ascii_letter);
        if (!is_field)
            return html.substr(position);
        // The search starts at the colon, so a value may hold further colons, as an address does.
        size_t stop = html.find_first_of("\n<", colon);
        // The last value runs to the end of the input, so there is a description but no HTML after
        // it.
        if (stop == std::string_view::npos)
            return {};
        // A line feed is passed over, but a "<" must stay, as it is the first character of the
        // HTML.
        position = html[stop] == '\n' ? stop + 1 : stop;
    }
    return html.substr(position);
}

// Keeps a stack of open element names and returns its greatest height. It stops as soon as the
// height passes `limit`, so a result of limit + 1 means "too deep", not the real depth, and the
// stack never grows beyond that.
size_t html_nesting_bound(std::string_view html, size_t limit)
{
    Scanner scanner(html);
    std::vector<std::string> open;
    // The number of svg and math elements now in `open`; it must change together with the stack.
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
                // None of these goes on the stack. Counting p, for one, would raise the depth by
                // one for each paragraph of a text that leaves out its end tags, though each p
                // closes the one before.
                if (is_one_of(token.name, void_elements) || is_one_of(token.name, self_closing_elements))
                    continue;
                if (is_one_of(token.name, raw_text_elements)) {
                    // Called for its effect on the position: a "<div>" written in a script must
                    // not count. The text itself is not needed.
                    scanner.raw_text(token.name);
                    continue;
                }
                // Nothing after this tag is markup, so the depth can no longer grow.
                if (token.name == "plaintext")
                    return deepest;
            }
            if (is_foreign_root(token.name))
                ++foreign;
            scanner.set_foreign(foreign > 0);
            // The name is moved away here, so the svg and math test above has to come first.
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
                // Closing an element closes all those above it, so every svg or math among them
                // must leave the count before the names are cut off.
                for (size_t popped = index; popped < open.size(); ++popped)
                    foreign -= is_foreign_root(open[popped]) ? 1 : 0;
                open.resize(index);
                break;
            }
            if (special ? is_one_of(open[index], scope_boundaries) : is_one_of(open[index], special_elements))
                break;
        }
        // Needed after end tags too, as "</svg>" may bring the scan back to plain HTML, where
        // CDATA is a comment.
        scanner.set_foreign(foreign > 0);
    }
}

std::string html_plain_text(std::string_view html)
{
    // A named copy, since the scanner and its tokens only point into it.
    std::string valid = stdx::to_valid_utf8(strip_clipboard_header(html));
    Scanner scanner(valid);
    std::string text;
    // A blank is remembered and written only when a visible character follows on the same line. So
    // runs of blanks become one space, even across tags ("a <b> c" gives "a c"), and lines neither
    // start nor end with one.
    bool pending_blank = false;
    // The depth of open head and template elements, since templates can be nested; text counts
    // only at zero.
    size_t hidden = 0;
    // Adds no line feed at the start or after another one, so empty blocks and neighbouring tags
    // leave no empty lines. "<p>a</p><p>b</p>" gives "a\nb" once the end is trimmed.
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
            // References are resolved before blanks are collapsed, so a space written as "&#32;"
            // collapses like any other.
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
            // This text goes straight to the result, so its own line feeds and runs of blanks are
            // kept.
            append_resolved(text, scanner.rest());
            break;
        }
        // An end tag without a start tag is ignored, so that the unsigned count cannot wrap round.
        if (is_one_of(token.name, hidden_elements)) {
            if (start)
                ++hidden;
            else if (hidden > 0)
                --hidden;
            continue;
        }
        // Start and end tags both end the line, which also separates a block from text that stands
        // directly before it.
        if (is_one_of(token.name, block_elements))
            end_line();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Copies the HTML, rewriting tags with more than `max_attributes` attributes, and any html or body
// start tag that has one, to keep only those in `kept_names`, which must be in lower case. With a
// limit of 1 and "href" kept, "<a id=1 HREF=x class=c>" becomes "<a HREF=x >". An end tag over the
// limit loses all its attributes.
std::optional<std::string> thin_attributes(std::string_view html, size_t max_attributes, std::span<std::string_view const> kept_names)
{
    Scanner scanner(html);
    // A CDATA section is passed over whole even where HTML reads it as a bogus comment: then
    // fewer tags are thinned, never a text.
    scanner.set_foreign(true);
    std::vector<Scanner::AttributeSpan> attributes;
    scanner.note_attributes(&attributes);
    std::string out;
    // Everything in `html` before this offset is already in `out` or was dropped; the stretches
    // between rewritten tags are copied in one piece.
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
            // The token's text points into `html` itself, so the difference of the two pointers is
            // the tag's offset.
            size_t const tag_start = static_cast<size_t>(token.text.data() - html.data());
            out.append(html.substr(copied, tag_start - copied));
            // "<" or "</" and the name as written.
            out.append(html.substr(tag_start, (start ? 1 : 2) + token.name.size()));
            // One flag for each kept name, reset for each tag: of a repeated attribute the first
            // is kept, as HTML does.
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
                // Copied as written, with its case and quotes; the lowered name serves only for
                // the comparison.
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
    // A rewritten tag leaves this above zero, so zero means that nothing changed and the caller
    // can go on with its own string.
    if (copied == 0)
        return std::nullopt;
    // The tail after the last rewritten tag, including whatever the scan did not read after a
    // plaintext tag.
    out.append(html.substr(copied));
    return out;
}

}
