/*
 * Reads HTML in one forward pass without building a tree, reporting elements and text to a
 * ParagraphBuilder as enter, leave and text calls, and gives up with false where the input would
 * need repairs or decoding it does not do. Reader::read takes one token at a time from m_position;
 * tags and text go on to process_start, process_end and process_characters, which act by m_mode,
 * the stage of the document reached. Elements implied by the standard (html, head, body) are
 * entered as if they had been written. The stack m_open mirrors the builder's unfinished enter
 * calls, and many of the shortcuts below hold only because unsupported tags never get onto it.
 */
#include "html/SimpleHtml.h"

#include "html/AsciiText.h"
#include "html/ParagraphBuilder.h"
#include "stdx/Utf8.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::html {

namespace {

// Tag sets, indexed by GumboTag.
struct TagSets {
    // Elements the HTML parser reopens after they are closed by something else. pop_implied
    // refuses to close one. The arrays have one slot beyond the tags so that GUMBO_TAG_LAST, which
    // current() gives for an empty stack, is a valid index that reads false.
    std::array<bool, GUMBO_TAG_LAST + 1> formatting {};
    // Elements that stop the outward search for a match in close_list_item and in the default case
    // of end_in_body.
    std::array<bool, GUMBO_TAG_LAST + 1> special {};
    // Start tags that close an open p, and end tags that close up to their element.
    std::array<bool, GUMBO_TAG_LAST + 1> closes_p {};
    std::array<bool, GUMBO_TAG_LAST + 1> block_end {};
    // Start tags this reader leaves to the full parser wherever they come.
    std::array<bool, GUMBO_TAG_LAST + 1> unsupported {};

    TagSets()
    {
        for (GumboTag tag : { GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT, GUMBO_TAG_I, GUMBO_TAG_NOBR,
                 GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U })
            formatting[tag] = true;
        for (GumboTag tag : { GUMBO_TAG_ADDRESS, GUMBO_TAG_APPLET, GUMBO_TAG_AREA, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BASE,
                 GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY, GUMBO_TAG_BR, GUMBO_TAG_BUTTON, GUMBO_TAG_CAPTION,
                 GUMBO_TAG_CENTER, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_MENUITEM, GUMBO_TAG_DD, GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,
                 GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_DT, GUMBO_TAG_EMBED, GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
                 GUMBO_TAG_FOOTER, GUMBO_TAG_FORM, GUMBO_TAG_FRAME, GUMBO_TAG_FRAMESET, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4,
                 GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_HEAD, GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP, GUMBO_TAG_HR, GUMBO_TAG_HTML, GUMBO_TAG_IFRAME,
                 GUMBO_TAG_IMG, GUMBO_TAG_INPUT, GUMBO_TAG_ISINDEX, GUMBO_TAG_LI, GUMBO_TAG_LINK, GUMBO_TAG_LISTING, GUMBO_TAG_MARQUEE,
                 GUMBO_TAG_MENU, GUMBO_TAG_META, GUMBO_TAG_NAV, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT,
                 GUMBO_TAG_OL, GUMBO_TAG_P, GUMBO_TAG_PARAM, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE, GUMBO_TAG_SCRIPT, GUMBO_TAG_SECTION,
                 GUMBO_TAG_SELECT, GUMBO_TAG_STYLE, GUMBO_TAG_SUMMARY, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TD, GUMBO_TAG_TEXTAREA,
                 GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TITLE, GUMBO_TAG_TR, GUMBO_TAG_UL, GUMBO_TAG_WBR, GUMBO_TAG_XMP })
            special[tag] = true;
        for (GumboTag tag : { GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER, GUMBO_TAG_DETAILS,
                 GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER,
                 GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP, GUMBO_TAG_MAIN, GUMBO_TAG_MENU, GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_P, GUMBO_TAG_SECTION,
                 GUMBO_TAG_SUMMARY, GUMBO_TAG_UL }) {
            closes_p[tag] = true;
            // The end tag of p is left out because it has its own case in end_in_body: with no p
            // open it makes an empty paragraph, where the others here are ignored.
            block_end[tag] = tag != GUMBO_TAG_P;
        }
        // These close up to their element on an end tag, but their start tags do more than close
        // an open p, so they stay out of closes_p: pre arms the line feed rule and dd looks for an
        // open dd or dt first.
        for (GumboTag tag : { GUMBO_TAG_BUTTON, GUMBO_TAG_LISTING, GUMBO_TAG_PRE, GUMBO_TAG_DD, GUMBO_TAG_DT })
            block_end[tag] = true;
        // process_start tests this set before anything else, in every mode, so none of these
        // elements is ever on m_open. The scope checks of the standard are simplified on that
        // ground; taking a tag out of this list means looking again at close_p_in_button_scope,
        // close_list_item and end_in_body.
        for (GumboTag tag : { GUMBO_TAG_TEMPLATE, GUMBO_TAG_FRAMESET, GUMBO_TAG_FRAME, GUMBO_TAG_FORM, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_BUTTON,
                 GUMBO_TAG_APPLET, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TABLE, GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP,
                 GUMBO_TAG_TBODY, GUMBO_TAG_TD, GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_ISINDEX,
                 GUMBO_TAG_TEXTAREA, GUMBO_TAG_XMP, GUMBO_TAG_SELECT, GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP, GUMBO_TAG_RP, GUMBO_TAG_RT,
                 GUMBO_TAG_MATH, GUMBO_TAG_SVG, GUMBO_TAG_NOSCRIPT })
            unsupported[tag] = true;
    }
};

TagSets const& sets()
{
    // Built on the first call and only read afterwards, so the tables are filled once for the
    // whole process.
    static TagSets const tag_sets;
    return tag_sets;
}

bool is_heading(GumboTag tag)
{
    return tag == GUMBO_TAG_H1 || tag == GUMBO_TAG_H2 || tag == GUMBO_TAG_H3 || tag == GUMBO_TAG_H4 || tag == GUMBO_TAG_H5 || tag == GUMBO_TAG_H6;
}

// Bytes that text cannot simply be copied over: markup, character references, carriage
// returns, and the lead bytes of characters the parser may replace (controls, noncharacters).
std::array<bool, 256> make_text_stops()
{
    // Indexed by the byte as unsigned char; a plain char could be negative for bytes from 0x80 up.
    std::array<bool, 256> stops {};
    for (int c = 0; c < 0x20; ++c)
        stops[c] = c != '\t' && c != '\n' && c != '\f';
    // 0xC2 leads U+0080 to U+009F, 0xED the surrogates, 0xEF the noncharacters around U+FDD0 and
    // U+FFFE, and 0xF0 to 0xF4 the last two code points of the higher planes. These bytes lead
    // many ordinary characters too, so a stop only means that characters() takes a closer look.
    for (int c : { int('<'), int('&'), int('\r'), 0x7F, 0xC2, 0xED, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4 })
        stops[c] = true;
    return stops;
}

// Good for one read, since position, mode and stack are never reset. The HTML is held as a view
// and the builder by reference, so both must outlive the reader.
class Reader {
public:
    Reader(std::string_view html, ParagraphBuilder& builder)
        : m_html(html)
        , m_builder(builder)
    {
    }

    // True once the whole input is consumed and each entered element has been left. Empty input
    // gives true without a single call to the builder, not even for the implied html and body.
    bool read()
    {
        // A token that succeeds moves m_position forward by at least one byte, which is what ends
        // this loop; a new kind of token has to keep to that.
        while (m_position < m_html.size()) {
            if (!next_token())
                return false;
        }
        // The end: every open element is closed.
        while (!m_open.empty())
            pop();
        return true;
    }

private:
    // Stages of tree construction as in the HTML standard. The mode only moves forward, except
    // that content after the body leads from AfterBody or AfterAfterBody back to InBody.
    enum class Mode : uint8_t {
        Initial,
        BeforeHtml,
        BeforeHead,
        InHead,
        AfterHead,
        InBody,
        AfterBody,
        AfterAfterBody,
    };

    struct StartTag {
        GumboTag tag { GUMBO_TAG_UNKNOWN };
        bool self_closing { false };
        // No value means there is no style attribute; an empty view means there is one without
        // content. The view points into the HTML or into m_style, so it is good only while this
        // tag is processed.
        std::optional<std::string_view> style;
    };

    // One token read and handed to the tree; false when it is beyond this reader.
    bool next_token()
    {
        size_t const start = m_position;
        if (m_html[start] != '<')
            return characters();
        std::string_view rest = m_html.substr(start);
        // The letter is required here because tag_name accepts an empty name, and digits or dashes
        // in front.
        if (rest.size() >= 2 && is_ascii_letter(rest[1])) {
            StartTag tag;
            if (!start_tag(tag))
                return false;
            return process_start(tag);
        }
        if (rest.starts_with("</")) {
            if (rest.size() < 3 || !is_ascii_letter(rest[2]))
                return false;
            GumboTag tag = GUMBO_TAG_UNKNOWN;
            if (!end_tag(tag))
                return false;
            return process_end(tag);
        }
        if (rest.starts_with("<!--"))
            return comment();
        // Nine bytes are "<!" and the seven letters of the word, matched in any letter case. The
        // kind of doctype is not kept: in tree construction it decides whether a table closes an
        // open p, and table is an unsupported tag.
        if (rest.size() >= 9 && rest[1] == '!' && equals_lower(rest.substr(2, 7), "doctype")) {
            if (!skip_past('>', start + 9))
                return false;
            // The line feed dropped after pre must come right after the start tag, so any other
            // token in between cancels it.
            m_ignore_next_linefeed = false;
            if (m_mode == Mode::Initial)
                m_mode = Mode::BeforeHtml;
            return true;
        }
        // Has to come after the tests for "<!--" and doctype, which begin with the same two bytes.
        // A bogus comment ends at the first ">", whatever stands before it.
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            // A bogus comment.
            m_ignore_next_linefeed = false;
            return skip_past('>', start + 2);
        }
        // A "<" that starts no markup: left to the parser.
        return false;
    }

    // Lowers only `text`; `lowered` must already be in lower case or nothing will match.
    static bool equals_lower(std::string_view text, std::string_view lowered)
    {
        if (text.size() != lowered.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (ascii_lower(text[i]) != lowered[i])
                return false;
        }
        return true;
    }

    // On failure m_position stays where it was. A start beyond the end of the input is fine, as
    // find then reports no match.
    bool skip_past(char c, size_t from)
    {
        size_t end = m_html.find(c, from);
        if (end == std::string_view::npos)
            return false;
        m_position = end + 1;
        return true;
    }

    // Finds the end of a comment by the standard's rules, which allow more than the usual closing.
    // Comments reach neither the builder nor the mode; one without an end makes the read fail.
    bool comment()
    {
        m_ignore_next_linefeed = false;
        size_t const body = m_position + 4;
        // A ">" right after the opening, or after one more dash, closes an empty comment. The
        // search below would miss both, because it needs two dashes after the opening.
        if (body < m_html.size() && m_html[body] == '>') {
            m_position = body + 1;
            return true;
        }
        if (body + 1 < m_html.size() && m_html[body] == '-' && m_html[body + 1] == '>') {
            m_position = body + 2;
            return true;
        }
        // Moves on by one byte, not two, so that a longer row of dashes still closes. With the
        // body "a" and three dashes before the ">", the dashes are at 5, 6 and 7: the pair at 5 is
        // followed by a dash, the pair at 6 by the ">" at 8, and reading goes on at 9.
        for (size_t dashes = m_html.find("--", body); dashes != std::string_view::npos; dashes = m_html.find("--", dashes + 1)) {
            std::string_view after = m_html.substr(dashes + 2);
            if (after.starts_with(">")) {
                m_position = dashes + 3;
                return true;
            }
            // A "!" between the dashes and the ">" also ends a comment in the standard, hence four
            // bytes passed instead of three.
            if (after.starts_with("!>")) {
                m_position = dashes + 4;
                return true;
            }
        }
        return false;
    }

    // The tag's name from `m_position`, lower-cased, as its tag.
    bool tag_name(GumboTag& tag)
    {
        char name[24];
        size_t length = 0;
        while (m_position < m_html.size()) {
            char c = m_html[m_position];
            if (is_blank(c) || c == '/' || c == '>')
                break;
            // Other characters are legal in a tag name but rare, so they are left to the full
            // parser rather than guessed at. A zero byte ends up here too.
            if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') && c != ':' && c != '-' && c != '_' && c != '.')
                return false;
            // Bytes past the buffer are counted but not stored. The length then shows that the
            // name did not fit, and a name of 25 bytes or more becomes GUMBO_TAG_UNKNOWN instead
            // of being matched by its first 24.
            if (length < sizeof name)
                name[length] = ascii_lower(c);
            ++length;
            ++m_position;
        }
        tag = length <= sizeof name ? gumbo_tagn_enum(name, static_cast<unsigned>(length)) : GUMBO_TAG_UNKNOWN;
        return true;
    }

    void skip_blanks()
    {
        while (m_position < m_html.size() && is_blank(m_html[m_position]))
            ++m_position;
    }

    // Starts at the "<" and on success leaves m_position just after the closing ">". Of the
    // attributes only style is kept; the others are scanned just to find where the tag ends. On
    // failure m_position stays inside the tag, which does no harm as read() stops there.
    bool start_tag(StartTag& token)
    {
        ++m_position;
        if (!tag_name(token.tag))
            return false;
        bool style_seen = false;
        while (true) {
            skip_blanks();
            if (m_position >= m_html.size())
                return false;
            char c = m_html[m_position];
            if (c == '>') {
                ++m_position;
                return true;
            }
            // A slash that is not directly before the ">" counts as a separator, and attributes
            // may follow it.
            if (c == '/') {
                ++m_position;
                if (m_position < m_html.size() && m_html[m_position] == '>') {
                    token.self_closing = true;
                    ++m_position;
                    return true;
                }
                continue;
            }
            if (c == '"' || c == '\'' || c == '<' || c == '=')
                return false;
            // An attribute: its name, then perhaps "=" and a value.
            size_t const name_start = m_position;
            while (m_position < m_html.size()) {
                char n = m_html[m_position];
                if (is_blank(n) || n == '/' || n == '>' || n == '=')
                    break;
                if (n == '"' || n == '\'' || n == '<' || n == '\0')
                    return false;
                ++m_position;
            }
            // The first style attribute wins, as the standard drops later attributes of the same
            // name. The name is compared in any letter case.
            bool is_style = !style_seen && equals_lower(m_html.substr(name_start, m_position - name_start), "style");
            style_seen = style_seen || is_style;
            skip_blanks();
            if (m_position >= m_html.size())
                return false;
            // No "=" after the blanks: the attribute has no value, and m_position already stands
            // at whatever comes next, so the loop simply goes on from there.
            if (m_html[m_position] != '=') {
                if (is_style)
                    token.style = std::string_view();
                continue;
            }
            ++m_position;
            skip_blanks();
            if (m_position >= m_html.size())
                return false;
            std::string_view value;
            char quote = m_html[m_position];
            if (quote == '"' || quote == '\'') {
                // Only the same kind of quote ends the value, so a ">" or the other quote inside
                // it is plain content.
                size_t end = m_html.find(quote, m_position + 1);
                if (end == std::string_view::npos)
                    return false;
                value = m_html.substr(m_position + 1, end - m_position - 1);
                m_position = end + 1;
            } else if (quote == '>') {
                // A missing value: the tag ends.
                if (is_style)
                    token.style = std::string_view();
                ++m_position;
                return true;
            } else {
                size_t const value_start = m_position;
                // A slash does not end an unquoted value: with href=x/ before the ">", the value
                // is "x/" and the tag is not self-closing.
                while (m_position < m_html.size() && !is_blank(m_html[m_position]) && m_html[m_position] != '>') {
                    char v = m_html[m_position];
                    if (v == '"' || v == '\'' || v == '<' || v == '=' || v == '`')
                        return false;
                    ++m_position;
                }
                value = m_html.substr(value_start, m_position - value_start);
            }
            if (value.find('\0') != std::string_view::npos)
                return false;
            // Values of other attributes are dropped, so an "&" in an href is no reason to give
            // up.
            if (is_style) {
                // References in the style would need resolving; carriage returns read as line feeds.
                if (value.find('&') != std::string_view::npos)
                    return false;
                if (value.find('\r') != std::string_view::npos) {
                    m_style.assign(value);
                    // A pair of carriage return and line feed loses its first byte, a lone
                    // carriage return is overwritten: "a\r\nb\rc" becomes "a\nb\nc". After an
                    // erase `at` stands on the line feed, from where the search goes on.
                    for (size_t at = m_style.find('\r'); at != std::string::npos; at = m_style.find('\r', at)) {
                        if (at + 1 < m_style.size() && m_style[at + 1] == '\n')
                            m_style.erase(at, 1);
                        else
                            m_style[at++] = '\n';
                    }
                    // The token now points into m_style, a member so that the text outlives this
                    // function. The next style holding a carriage return overwrites it.
                    value = m_style;
                }
                token.style = value;
            }
        }
    }

    bool end_tag(GumboTag& tag)
    {
        // Past "</"; next_token has checked that a letter follows.
        m_position += 2;
        if (!tag_name(tag))
            return false;
        skip_blanks();
        // An end tag with attributes or a slash is given up, so only blanks may stand between the
        // name and the ">".
        if (m_position >= m_html.size() || m_html[m_position] != '>')
            return false;
        ++m_position;
        return true;
    }

    // The text of a raw-text or escapable raw-text element after its start tag, passed over
    // with its end tag.
    bool skip_raw_text(GumboTag tag)
    {
        // The normalized name is in lower case, as equals_lower needs for its second argument.
        std::string_view name = gumbo_normalized_tagname(tag);
        size_t search = m_position;
        while (true) {
            size_t candidate = m_html.find("</", search);
            if (candidate == std::string_view::npos)
                return false;
            size_t after = candidate + 2 + name.size();
            // The byte after the name must end it, so that "</styles" does not close a style
            // element. Requiring that byte to exist also keeps the reads of m_html[after] in
            // range.
            if (after < m_html.size() && equals_lower(m_html.substr(candidate + 2, name.size()), name)
                && (is_blank(m_html[after]) || m_html[after] == '/' || m_html[after] == '>')) {
                // After "<!--" a script may be in one of the escaped states of the standard, where
                // an inner "</script" need not end the element. Telling them apart is left to the
                // parser.
                if (tag == GUMBO_TAG_SCRIPT && m_html.substr(m_position, candidate - m_position).find("<!--") != std::string_view::npos)
                    return false;
                m_position = after;
                skip_blanks();
                if (m_position >= m_html.size() || m_html[m_position] != '>')
                    return false;
                ++m_position;
                return true;
            }
            search = candidate + 2;
        }
    }

    // A run of text up to the next "<", references resolved and line ends made line feeds.
    bool characters()
    {
        static std::array<bool, 256> const stops = make_text_stops();
        size_t const start = m_position;
        size_t position = start;
        while (position < m_html.size() && !stops[static_cast<unsigned char>(m_html[position])])
            ++position;
        // The common case: nothing needed changing, so the text is passed on as a view into the
        // HTML without a copy.
        if (position == m_html.size() || m_html[position] == '<') {
            m_position = position;
            return process_characters(m_html.substr(start, position - start));
        }
        // From the first stop on, the text is put together in m_text, beginning with the part
        // already scanned. It is one token up to the next "<", so the mode logic sees the same
        // text as if the references had been written out.
        m_text.assign(m_html.substr(start, position - start));
        while (position < m_html.size() && m_html[position] != '<') {
            unsigned char c = static_cast<unsigned char>(m_html[position]);
            if (!stops[c]) {
                size_t end = position + 1;
                while (end < m_html.size() && !stops[static_cast<unsigned char>(m_html[end])])
                    ++end;
                m_text.append(m_html.substr(position, end - position));
                position = end;
                continue;
            }
            if (c == '\r') {
                m_text.push_back('\n');
                // A carriage return with its line feed counts as one line end, so both bytes are
                // passed and one line feed is added.
                position += position + 1 < m_html.size() && m_html[position + 1] == '\n' ? 2 : 1;
                continue;
            }
            if (c == '&') {
                if (!reference(position))
                    return false;
                continue;
            }
            // What is left below 0x80 is a control character, the zero byte and 0x7F included.
            if (c < 0x80)
                return false;
            // A character of several bytes that the parser may replace.
            size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // A character cut off by the end of the input is given up. The check also keeps
            // byte(1) to byte(3) within the input, as each is read only for lead bytes whose
            // length covers it.
            if (position + length > m_html.size())
                return false;
            auto byte = [&](size_t i) { return static_cast<unsigned char>(m_html[position + i]); };
            // The bytes F0 9F BF BE are U+1FFFE: the low half of the second byte is F, then come
            // BF and BE, so it is caught. F0 9F 98 80 differs in the third byte and is copied as
            // it stands.
            bool replaced = (c == 0xC2 && byte(1) <= 0x9F)
                || (c == 0xED && byte(1) >= 0xA0)
                || (c == 0xEF && byte(1) == 0xB7 && byte(2) >= 0x90 && byte(2) <= 0xAF)
                || (c == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE)
                || (length == 4 && (byte(1) & 0x0F) == 0x0F && byte(2) == 0xBF && byte(3) >= 0xBE);
            if (replaced)
                return false;
            m_text.append(m_html.substr(position, length));
            position += length;
        }
        m_position = position;
        return process_characters(m_text);
    }

    // A character reference at `position` appended to m_text; false for one beyond this reader.
    bool reference(size_t& position)
    {
        std::string_view rest = m_html.substr(position + 1);
        // An "&" before a blank, "<", another "&" or the end of the input begins no reference and
        // stands for itself. Only that one byte is consumed, so a second "&" gets its own look.
        if (rest.empty() || is_blank(rest[0]) || rest[0] == '<' || rest[0] == '&') {
            m_text.push_back('&');
            ++position;
            return true;
        }
        if (rest[0] == '#') {
            bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            size_t digits_start = hex ? 2 : 1;
            size_t end = digits_start;
            uint32_t value = 0;
            // At most seven digits are read, which cannot overflow 32 bits even in hexadecimal.
            // With an eighth digit the byte at `end` is no ";" and the reference is given up.
            while (end < rest.size() && end - digits_start < 7) {
                char d = rest[end];
                int digit = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
                ++end;
            }
            if (end == digits_start || end >= rest.size() || rest[end] != ';')
                return false;
            // Leaves out what the parser would replace or report: controls, surrogates and
            // noncharacters. Masking with 0xFFFE catches the last two code points of each plane at
            // once, as 0x1FFFE and 0x1FFFF both give 0xFFFE. Tab and line feed written as numbers
            // fall outside the ranges too and are given up.
            bool plain = (value >= 0x20 && value <= 0x7E) || (value >= 0xA0 && value <= 0xD7FF) || (value >= 0xE000 && value <= 0xFDCF)
                || (value >= 0xFDF0 && value <= 0x10FFFF && (value & 0xFFFE) != 0xFFFE);
            if (!plain)
                return false;
            stdx::append_utf8(m_text, value);
            // Counts the "&", the part of `rest` before the semicolon, and the semicolon: for
            // "&#65;" `end` is 3, so the position moves by 5.
            position += 1 + end + 1;
            return true;
        }
        static constexpr struct {
            std::string_view name;
            std::string_view text;
        } named[] = { { "amp;", "&" }, { "lt;", "<" }, { "gt;", ">" }, { "quot;", "\"" }, { "apos;", "'" }, { "nbsp;", "\xC2\xA0" } };
        // The names include their semicolon. A name without it, or one not in this table, falls
        // through to false, because the standard's rules for those need the full list of names.
        for (auto const& entry : named) {
            if (rest.starts_with(entry.name)) {
                m_text.append(entry.text);
                position += 1 + entry.name.size();
                return true;
            }
        }
        return false;
    }

    // Elements of the tree.

    void insert(GumboTag tag, std::optional<std::string_view> style)
    {
        // Each enter here is matched by one push, and each leave in pop() by one pop_back.
        // Changing m_open anywhere else would put the builder out of step.
        m_builder.enter(tag, style);
        m_open.push_back(tag);
    }

    // For elements without content: entered and left at once and never put on m_open, so no end
    // tag can find them.
    void insert_void(GumboTag tag, std::optional<std::string_view> style)
    {
        m_builder.enter(tag, style);
        m_builder.leave();
    }

    // The stack must not be empty.
    void pop()
    {
        m_builder.leave();
        m_open.pop_back();
    }

    // GUMBO_TAG_LAST stands for an empty stack. It equals no real tag and can index the tag sets,
    // so callers may compare or look it up without a check of their own.
    GumboTag current() const { return m_open.empty() ? GUMBO_TAG_LAST : m_open.back(); }

    // Pops the current element for a tag that does not name it; a formatting element would be
    // reopened later by the parser, which this reader does not follow.
    bool pop_implied()
    {
        // With a b open inside a p, the end tag of p would have to close the b and open it again
        // in the next paragraph; the read gives up instead.
        if (sets().formatting[current()])
            return false;
        pop();
        return true;
    }

    // Searches the whole stack and knows no scope limits; where a limit matters, the caller walks
    // m_open itself.
    bool is_open(GumboTag tag) const
    {
        for (GumboTag open : m_open) {
            if (open == tag)
                return true;
        }
        return false;
    }

    // Closes the elements up to and including the innermost `tag`, which is open.
    bool close_through(GumboTag tag)
    {
        // If `tag` were not open this would run past the bottom of the stack, so callers check
        // first. Elements popped before a failure have already been left in the builder.
        while (current() != tag) {
            if (!pop_implied())
                return false;
        }
        pop();
        return true;
    }

    bool close_p_in_button_scope()
    {
        // The elements that bound the button scope are html, which is only at the bottom of the
        // stack, and ones the unsupported set keeps off it. An open p anywhere is therefore in
        // scope.
        return !is_open(GUMBO_TAG_P) || close_through(GUMBO_TAG_P);
    }

    // Before a new li, or a new dd or dt: the open one closed.
    bool close_list_item(bool is_li)
    {
        for (size_t i = m_open.size(); i-- > 0;) {
            GumboTag node = m_open[i];
            if (is_li ? node == GUMBO_TAG_LI : (node == GUMBO_TAG_DD || node == GUMBO_TAG_DT))
                return close_through(node);
            // A special element such as ul shields the items outside it: with ul, li, ul open, a
            // new li meets the inner ul first and the outer li stays open. Address, div and p do
            // not shield, so an li holding an open div is still closed.
            if (sets().special[node] && node != GUMBO_TAG_ADDRESS && node != GUMBO_TAG_DIV && node != GUMBO_TAG_P)
                return true;
        }
        return true;
    }

    bool process_characters(std::string_view text)
    {
        // The flag is cleared whatever the text turns out to be, so it reaches no further than the
        // first text after the start tag.
        bool const ignore_linefeed = std::exchange(m_ignore_next_linefeed, false);
        // Only one line feed goes: text starting with two keeps the second. Carriage returns were
        // already turned into line feeds by characters(), so this covers them as well.
        if (ignore_linefeed && m_mode == Mode::InBody && text.starts_with('\n'))
            text.remove_prefix(1);
        // Each round either uses up the text or moves the mode on. For " hi" at the very start,
        // the blank is dropped in Initial, five implied steps enter html, enter and leave head and
        // enter body, and then "hi" goes to the builder.
        while (!text.empty()) {
            size_t blanks = 0;
            while (blanks < text.size() && text[blanks] != '\r' && is_blank(text[blanks]))
                ++blanks;
            switch (m_mode) {
            case Mode::Initial:
            case Mode::BeforeHtml:
            case Mode::BeforeHead:
                text.remove_prefix(blanks);
                if (text.empty())
                    return true;
                implied_step();
                continue;
            case Mode::InHead:
                // Blanks in the head are never shown.
                text.remove_prefix(blanks);
                if (text.empty())
                    return true;
                implied_step();
                continue;
            case Mode::AfterHead:
                // Blanks between head and body belong to the html element, so they are passed on
                // before the body is entered. The builder gets an empty text here when there are
                // none.
                m_builder.text(text.substr(0, blanks));
                text.remove_prefix(blanks);
                if (text.empty())
                    return true;
                implied_step();
                continue;
            case Mode::InBody:
                m_builder.text(text);
                return true;
            case Mode::AfterBody:
            case Mode::AfterAfterBody:
                // The body's elements are still on m_open, so trailing blanks land in the
                // innermost one. They do not change the mode; the first other character does.
                m_builder.text(text.substr(0, blanks));
                text.remove_prefix(blanks);
                if (text.empty())
                    return true;
                m_mode = Mode::InBody;
                continue;
            }
        }
        return true;
    }

    // What the parser does before the body for a token that does not belong there: the next
    // element it implies, and the mode after it.
    void implied_step()
    {
        // Takes one step only; callers loop and look at the same token again in the new mode. In
        // InBody it does nothing, so a loop that called it there would never end.
        switch (m_mode) {
        case Mode::Initial:
            m_mode = Mode::BeforeHtml;
            break;
        case Mode::BeforeHtml:
            insert(GUMBO_TAG_HTML, std::nullopt);
            m_mode = Mode::BeforeHead;
            break;
        case Mode::BeforeHead:
            insert(GUMBO_TAG_HEAD, std::nullopt);
            m_mode = Mode::InHead;
            break;
        case Mode::InHead:
            // The current element is the head itself: elements read in the head are either left at
            // once or skipped, so nothing lies above it on the stack.
            pop();
            m_mode = Mode::AfterHead;
            break;
        case Mode::AfterHead:
            insert(GUMBO_TAG_BODY, std::nullopt);
            m_mode = Mode::InBody;
            break;
        case Mode::InBody:
            break;
        case Mode::AfterBody:
        case Mode::AfterAfterBody:
            m_mode = Mode::InBody;
            break;
        }
    }

    bool process_start(StartTag const& token)
    {
        // Cleared before the tag is handled, because pre and listing set it again in
        // start_in_body.
        m_ignore_next_linefeed = false;
        GumboTag const tag = token.tag;
        if (sets().unsupported[tag])
            return false;
        while (true) {
            switch (m_mode) {
            case Mode::Initial:
                implied_step();
                continue;
            case Mode::BeforeHtml:
                if (tag == GUMBO_TAG_HTML) {
                    insert(GUMBO_TAG_HTML, token.style);
                    m_mode = Mode::BeforeHead;
                    return true;
                }
                implied_step();
                continue;
            case Mode::BeforeHead:
                if (tag == GUMBO_TAG_HEAD) {
                    insert(GUMBO_TAG_HEAD, token.style);
                    m_mode = Mode::InHead;
                    return true;
                }
                implied_step();
                continue;
            case Mode::InHead:
                // A second html tag would add its attributes to the element already entered, which
                // the builder cannot be told afterwards.
                if (tag == GUMBO_TAG_HTML)
                    return false;
                // The condition tests whether there is an answer, not what it is: a head element
                // that could not be read gives an optional holding false, and that false must be
                // returned.
                if (auto read = head_element(token))
                    return *read;
                if (tag == GUMBO_TAG_HEAD)
                    return true;
                // Any other tag ends the head and is looked at again in AfterHead.
                implied_step();
                continue;
            case Mode::AfterHead:
                switch (tag) {
                case GUMBO_TAG_HTML:
                    return false;
                case GUMBO_TAG_BODY:
                    insert(GUMBO_TAG_BODY, token.style);
                    m_mode = Mode::InBody;
                    return true;
                case GUMBO_TAG_BASE:
                case GUMBO_TAG_BASEFONT:
                case GUMBO_TAG_BGSOUND:
                case GUMBO_TAG_LINK:
                case GUMBO_TAG_META:
                    // Put into the head, never shown.
                    return true;
                case GUMBO_TAG_NOFRAMES:
                case GUMBO_TAG_SCRIPT:
                case GUMBO_TAG_STYLE:
                case GUMBO_TAG_TITLE:
                    return skip_raw_text(tag);
                case GUMBO_TAG_HEAD:
                    return true;
                default:
                    implied_step();
                    continue;
                }
            case Mode::InBody:
                return start_in_body(token);
            case Mode::AfterBody:
            case Mode::AfterAfterBody:
                if (tag == GUMBO_TAG_HTML)
                    return false;
                // Content after the end of the body goes back into it, and the tag is then handled
                // by start_in_body.
                implied_step();
                continue;
            }
        }
    }

    // An element that belongs in the head, read where it stands as the parser reads it there;
    // nothing for another.
    std::optional<bool> head_element(StartTag const& token)
    {
        switch (token.tag) {
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_BGSOUND:
        case GUMBO_TAG_MENUITEM:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
            insert_void(token.tag, token.style);
            return true;
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_SCRIPT:
            // Never shown: the element and its text leave nothing.
            return skip_raw_text(token.tag);
        default:
            return std::nullopt;
        }
    }

    bool start_in_body(StartTag const& token)
    {
        GumboTag const tag = token.tag;
        // Tested first, so the tags of this set never reach the switch below. An open p is left
        // before the new element is entered, which is how a p directly followed by a div stays a
        // paragraph of its own.
        if (sets().closes_p[tag]) {
            if (!close_p_in_button_scope())
                return false;
            insert(tag, token.style);
            return true;
        }
        if (auto read = head_element(token))
            return *read;
        switch (tag) {
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_BODY:
            // Their attributes would go to the open element.
            return false;
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOEMBED:
            // Never shown: the element and its text leave nothing.
            return skip_raw_text(tag);
        case GUMBO_TAG_HEAD:
            return true;
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
            if (!close_p_in_button_scope())
                return false;
            // Only a heading that is the current element is closed. One further out stays open and
            // the new heading is nested in it.
            if (is_heading(current()))
                pop();
            insert(tag, token.style);
            return true;
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_LISTING:
            if (!close_p_in_button_scope())
                return false;
            insert(tag, token.style);
            // Taken up by the next token: process_characters drops a leading line feed, anything
            // else just clears the flag.
            m_ignore_next_linefeed = true;
            return true;
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT:
            // The item goes first, and with it a p inside it. The second check is for a p that
            // encloses the place where the item is added.
            if (!close_list_item(tag == GUMBO_TAG_LI) || !close_p_in_button_scope())
                return false;
            insert(tag, token.style);
            return true;
        case GUMBO_TAG_A:
        case GUMBO_TAG_NOBR:
            // A second one while the first is open is repaired by the parser.
            if (is_open(tag))
                return false;
            insert(tag, token.style);
            return true;
        case GUMBO_TAG_B:
        case GUMBO_TAG_BIG:
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_FONT:
        case GUMBO_TAG_I:
        case GUMBO_TAG_S:
        case GUMBO_TAG_SMALL:
        case GUMBO_TAG_STRIKE:
        case GUMBO_TAG_STRONG:
        case GUMBO_TAG_TT:
        case GUMBO_TAG_U: {
            // The parser keeps only three alike in its list of formatting elements.
            size_t alike = 0;
            for (GumboTag open : m_open)
                alike += open == tag ? 1 : 0;
            // Attributes are not compared, while the parser counts only elements with equal ones.
            // A fourth nested font is therefore given up even if all four differ.
            if (alike >= 3)
                return false;
            insert(tag, token.style);
            return true;
        }
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_WBR:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
            insert_void(tag, token.style);
            return true;
        case GUMBO_TAG_IMAGE:
            // The standard reads an image tag as img.
            insert_void(GUMBO_TAG_IMG, token.style);
            return true;
        case GUMBO_TAG_HR:
            if (!close_p_in_button_scope())
                return false;
            insert_void(tag, token.style);
            return true;
        default:
            // Span, unknown names and the like need no repair on opening. A slash before the ">"
            // changes nothing, so such an element stays open until it is closed.
            insert(tag, token.style);
            return true;
        }
    }

    bool process_end(GumboTag tag)
    {
        m_ignore_next_linefeed = false;
        while (true) {
            switch (m_mode) {
            case Mode::Initial:
                implied_step();
                continue;
            case Mode::BeforeHtml:
            case Mode::BeforeHead:
                // Only these four end tags imply the elements not yet seen; any other is ignored
                // here and leaves the mode as it is. An end tag of head therefore enters html and
                // head, and closes the head in InHead.
                if (tag != GUMBO_TAG_HEAD && tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML && tag != GUMBO_TAG_BR)
                    return true;
                implied_step();
                continue;
            case Mode::InHead:
                if (tag == GUMBO_TAG_HEAD) {
                    implied_step();
                    return true;
                }
                if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML && tag != GUMBO_TAG_BR)
                    return true;
                implied_step();
                continue;
            case Mode::AfterHead:
                if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML && tag != GUMBO_TAG_BR)
                    return true;
                implied_step();
                continue;
            case Mode::InBody:
                return end_in_body(tag);
            case Mode::AfterBody:
                if (tag == GUMBO_TAG_HTML) {
                    m_mode = Mode::AfterAfterBody;
                    return true;
                }
                // Any other end tag after the body returns to InBody and may still close an
                // element there, as nothing was popped when the body ended.
                implied_step();
                continue;
            case Mode::AfterAfterBody:
                implied_step();
                continue;
            }
        }
    }

    bool end_in_body(GumboTag tag)
    {
        // Searching the whole stack is enough, since the elements that would limit the scope are
        // unsupported and never open.
        if (sets().block_end[tag])
            return !is_open(tag) || close_through(tag);
        if (sets().formatting[tag]) {
            // Only the innermost element can be closed this way. With b and then i open, the end
            // tag of b finds i on top and the read gives up.
            if (current() == tag) {
                pop();
                return true;
            }
            // Not open at all: ignored; open further out: repaired by the parser.
            return !is_open(tag);
        }
        switch (tag) {
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_HTML:
            if (!is_open(GUMBO_TAG_BODY))
                return true;
            // Only the mode changes. Body and whatever is open in it stay on m_open, because later
            // content may still be added to them; read() closes them at the end.
            m_mode = tag == GUMBO_TAG_HTML ? Mode::AfterAfterBody : Mode::AfterBody;
            return true;
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_BR:
            return false;
        case GUMBO_TAG_P:
            if (!is_open(GUMBO_TAG_P)) {
                // An empty paragraph.
                insert_void(GUMBO_TAG_P, std::nullopt);
                return true;
            }
            return close_through(GUMBO_TAG_P);
        case GUMBO_TAG_LI:
            for (size_t i = m_open.size(); i-- > 0;) {
                if (m_open[i] == GUMBO_TAG_LI)
                    return close_through(GUMBO_TAG_LI);
                // A list bounds the search: with ul, li, ul open, an end tag of li meets the inner
                // ul first and is ignored, so the outer li stays open. This limit is why li is not
                // in block_end.
                if (m_open[i] == GUMBO_TAG_OL || m_open[i] == GUMBO_TAG_UL)
                    return true;
            }
            return true;
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: {
            bool any = false;
            for (GumboTag open : m_open)
                any = any || is_heading(open);
            if (!any)
                return true;
            // Any heading end tag closes the innermost open heading, whatever its level: an h1
            // ended by the tag of h2 is closed.
            while (!is_heading(current())) {
                if (!pop_implied())
                    return false;
            }
            pop();
            return true;
        }
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
            // Their start tags are unsupported, so none can be open and the end tag has nothing to
            // close.
            return true;
        default:
            for (size_t i = m_open.size(); i-- > 0;) {
                GumboTag node = m_open[i];
                if (node == tag) {
                    // Pops until the match at index `i` is on top. With html, body, sub and span
                    // open, the end tag of sub gives i = 2: the size of 4 is above 3, so span
                    // goes, and the pop after the loop takes sub.
                    while (m_open.size() > i + 1) {
                        if (!pop_implied())
                            return false;
                    }
                    pop();
                    return true;
                }
                // A special element in between makes the end tag void: with a div open inside a
                // span, the end tag of span is ignored and both stay open.
                if (sets().special[node])
                    return true;
            }
            return true;
        }
    }

    std::string_view m_html;
    // Byte offset of the next unread input; never beyond the end of m_html.
    size_t m_position { 0 };
    ParagraphBuilder& m_builder;
    Mode m_mode { Mode::Initial };
    // Open elements from html at the bottom to the innermost at the back, without the void and the
    // skipped ones.
    std::vector<GumboTag> m_open;
    bool m_ignore_next_linefeed { false };
    // Text with references resolved, and a style attribute with its line ends made line feeds.
    std::string m_text;
    std::string m_style;
};

}

// On false the builder may already have been given part of the content, with elements entered and
// not left.
bool read_simple_html(std::string_view html, ParagraphBuilder& builder)
{
    return Reader(html, builder).read();
}

}
