/*
 * Walks a JSON text with one cursor, `m_at`, which only the scanning steps move. The public calls
 * use `peek` or `take` to pass white space and check the first byte, then hand over to
 * `scan_string`, `scan_number` or `scan_word`, which expect the cursor to stand on their token
 * already. A caller enters a container, asks for the next item, and reads or skips that item's
 * value before asking again. `skip_value` runs the same scanners over a whole value without
 * decoding its strings. Failures are built by `error` from the cursor's place at that moment, so
 * some paths move the cursor before they report.
 */
#include "stdx/JsonReader.h"

#include "stdx/Hex.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace quarvel::stdx {

namespace {

// The four white space characters of JSON and no others; `std::isspace` would also let through a
// vertical tab or a form feed.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number in the grammar reads as a finite double. Without an exponent and with at
// most 308 digits before the point it is below 1e308; otherwise the conversion tells, and
// when it reports the value out of range, the place of the first significant digit tells
// an overflow (far above 1) from an underflow (far below 1, which reads as zero).
bool is_finite_number(std::string_view text)
{
    size_t const exponent_at = text.find_first_of("eE");
    size_t const point_at = text.find('.');
    size_t const digits_from = text.starts_with('-') ? 1 : 0;
    // `npos` is the largest `size_t`, so the minimum picks whichever of the point and the exponent
    // is there, and is `npos` only when both are missing.
    size_t const integer_end = std::min(point_at, exponent_at) == std::string_view::npos ? text.size() : std::min(point_at, exponent_at);
    if (exponent_at == std::string_view::npos && integer_end - digits_from <= 308)
        return true;
    double value = 0;
    auto const [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem == std::errc())
        return std::isfinite(value);
    // A written exponent, saturated far beyond any double's.
    int64_t exponent = 0;
    if (exponent_at != std::string_view::npos) {
        size_t at = exponent_at + 1;
        bool const negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        // The cap keeps a long run of exponent digits from overflowing: 2^40 times ten plus nine
        // still fits in 64 bits, and the minimum then brings it back to 2^40.
        for (; at < text.size(); ++at)
            exponent = std::min<int64_t>(exponent * 10 + (text[at] - '0'), int64_t(1) << 40);
        if (negative)
            exponent = -exponent;
    }
    // The power of ten of the first significant digit (the integer part has no leading zero).
    int64_t lead = 0;
    if (text[digits_from] != '0') {
        // For "1234.5e400" the integer part has four digits, so the first one stands for 10^3 and
        // the lead is 3.
        lead = static_cast<int64_t>(integer_end - digits_from) - 1;
    } else {
        size_t const fraction_end = exponent_at == std::string_view::npos ? text.size() : exponent_at;
        size_t at = integer_end + 1;
        while (at < fraction_end && text[at] == '0')
            ++at;
        // For "0.001e400" the point is at index 1 and the first digit other than zero at index 4,
        // so the lead is -3. With the exponent that makes 397, an overflow.
        lead = -static_cast<int64_t>(at - integer_end);
    }
    // "1e-999" gives -999 and passes as a number that reads as zero; "1e999" gives 999 and is
    // refused.
    return lead + exponent < 0;
}

}

Report JsonReader::error(std::string_view what) const
{
    return Report(std::string(what) + " at byte " + std::to_string(m_at));
}

void JsonReader::skip_space()
{
    while (m_at < m_text.size() && is_space(m_text[m_at]))
        ++m_at;
}

// Leaves the cursor on the first byte of the value, which the reading methods rely on when they
// scan or note a start. The kind is judged from that byte alone: "tx" is reported as True, and
// only scanning the word finds the mistake.
JsonReader::Kind JsonReader::peek()
{
    skip_space();
    if (m_at >= m_text.size())
        return Kind::None;
    switch (m_text[m_at]) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
        return Kind::True;
    case 'f':
        return Kind::False;
    case 'n':
        return Kind::Null;
    case '-':
        return Kind::Number;
    default:
        return is_digit(m_text[m_at]) ? Kind::Number : Kind::None;
    }
}

ErrorOr<void> JsonReader::take(char expected)
{
    skip_space();
    if (m_at >= m_text.size() || m_text[m_at] != expected)
        return error(std::string("expected '") + expected + "'");
    ++m_at;
    return {};
}

ErrorOr<void> JsonReader::enter_object() { return take('{'); }
ErrorOr<void> JsonReader::enter_array() { return take('['); }

// For {"a":1,"b":2} the first call takes "a" and its colon, the second the comma, "b" and its
// colon, and the third the closing brace, returning false. The caller must consume each value in
// between, or the next call finds it where a comma or brace should be.
ErrorOr<bool> JsonReader::next_member(bool& first, std::string& name)
{
    skip_space();
    if (m_at < m_text.size() && m_text[m_at] == '}' && first) {
        ++m_at;
        return false;
    }
    if (!first) {
        if (m_at < m_text.size() && m_text[m_at] == '}') {
            ++m_at;
            return false;
        }
        TRY(take(','));
        skip_space();
    }
    first = false;
    // A closing brace after a comma ends up here, so {"a":1,} is refused.
    if (m_at >= m_text.size() || m_text[m_at] != '"')
        return error("expected a member name");
    TRY(scan_string(&name));
    TRY(take(':'));
    return true;
}

ErrorOr<bool> JsonReader::next_element(bool& first)
{
    skip_space();
    if (m_at < m_text.size() && m_text[m_at] == ']') {
        ++m_at;
        return false;
    }
    if (!first)
        TRY(take(','));
    first = false;
    // The element's first byte is checked here without being taken. After a comma, a closing
    // bracket counts as no value, so [1,] is refused while [] ended above.
    if (peek() == Kind::None)
        return error("expected a value");
    return true;
}

ErrorOr<void> JsonReader::read_string(std::string& out)
{
    if (peek() != Kind::String)
        return error("expected a string");
    return scan_string(&out);
}

// A string from its opening quote; unescaped into `out` when given. Control characters and
// bytes that are not UTF-8 are refused.
ErrorOr<void> JsonReader::scan_string(std::string* out)
{
    // Steps over the opening quote without looking at it; each caller has checked that it is
    // there.
    size_t const start = ++m_at;
    if (out)
        out->clear();
    // Where the bytes not yet copied to `out` begin. Plain runs are appended whole at the next
    // quote or backslash rather than byte by byte.
    size_t plain_from = start;
    auto flush = [&](size_t to) {
        if (out)
            out->append(m_text.data() + plain_from, to - plain_from);
    };
    while (true) {
        // The run of plain bytes up to a quote, a backslash or a control character.
        size_t at = m_at;
        while (at < m_text.size()) {
            unsigned char c = static_cast<unsigned char>(m_text[at]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++at;
        }
        // A run can be checked by itself because the bytes that end it are ASCII and cannot lie
        // inside a multibyte character. On failure the cursor moves to the end of the run, so that
        // is the offset reported.
        if (!is_valid_utf8(m_text.substr(m_at, at - m_at))) {
            m_at = at;
            return error("a string is not UTF-8");
        }
        m_at = at;
        if (m_at >= m_text.size())
            return error("a string does not end");
        char const c = m_text[m_at];
        if (c == '"') {
            flush(m_at);
            ++m_at;
            return {};
        }
        if (c != '\\')
            return error("a control character in a string");
        flush(m_at);
        if (m_at + 1 >= m_text.size())
            return error("a string does not end");
        char const escape = m_text[m_at + 1];
        m_at += 2;
        char32_t code_point = 0;
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            code_point = static_cast<char32_t>(escape);
            break;
        case 'b':
            code_point = '\b';
            break;
        case 'f':
            code_point = '\f';
            break;
        case 'n':
            code_point = '\n';
            break;
        case 'r':
            code_point = '\r';
            break;
        case 't':
            code_point = '\t';
            break;
        case 'u': {
            auto read_hex4 = [&](char32_t& value) -> bool {
                if (m_at + 4 > m_text.size())
                    return false;
                value = 0;
                for (size_t i = 0; i < 4; ++i) {
                    int digit = hex_digit_value(m_text[m_at + i]);
                    if (digit < 0)
                        return false;
                    value = value * 16 + static_cast<char32_t>(digit);
                }
                m_at += 4;
                return true;
            };
            if (!read_hex4(code_point))
                return error("a bad \\u escape");
            if (code_point >= 0xDC00 && code_point <= 0xDFFF)
                return error("a lone low surrogate");
            if (code_point >= 0xD800 && code_point <= 0xDBFF) {
                char32_t low = 0;
                if (m_at + 2 > m_text.size() || m_text[m_at] != '\\' || m_text[m_at + 1] != 'u')
                    return error("a lone high surrogate");
                m_at += 2;
                if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return error("a lone high surrogate");
                code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
            }
            break;
        }
        default:
            return error("an unknown escape");
        }
        if (out)
            append_utf8(*out, code_point);
        // The next run starts after the escape, so the escape's own bytes are not copied.
        plain_from = m_at;
    }
}

ErrorOr<void> JsonReader::scan_word(std::string_view word)
{
    // `substr` shortens at the end of the text, so a cut-off word simply compares unequal. The
    // byte after the word is not looked at: "nullx" passes and leaves the x to whatever is read
    // next.
    if (m_text.substr(m_at, word.size()) != word)
        return error("an unknown word");
    m_at += word.size();
    return {};
}

// The text of a number in JSON's grammar.
ErrorOr<std::string_view> JsonReader::scan_number()
{
    size_t const start = m_at;
    auto digits = [&] {
        size_t from = m_at;
        while (m_at < m_text.size() && is_digit(m_text[m_at]))
            ++m_at;
        return m_at - from;
    };
    if (m_at < m_text.size() && m_text[m_at] == '-')
        ++m_at;
    // A leading zero stands alone: from "012" only "0" is taken, and the "12" is left for the next
    // step to refuse.
    if (m_at < m_text.size() && m_text[m_at] == '0') {
        ++m_at;
    } else if (digits() == 0) {
        return error("a bad number");
    }
    if (m_at < m_text.size() && m_text[m_at] == '.') {
        ++m_at;
        if (digits() == 0)
            return error("a bad number");
    }
    if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
        ++m_at;
        if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
            ++m_at;
        if (digits() == 0)
            return error("a bad number");
    }
    std::string_view const text = m_text.substr(start, m_at - start);
    if (m_rules.numbers == JsonNumbers::Finite && !is_finite_number(text)) {
        // Back to the first byte, so that the error names where the number starts.
        m_at = start;
        return error("a number past the range of a double");
    }
    return text;
}

ErrorOr<std::string_view> JsonReader::read_number()
{
    if (peek() != Kind::Number)
        return error("expected a number");
    return scan_number();
}

// Scans by the full grammar first, then converts, so that a well-formed number that does not fit
// gets a message saying why.
template<typename Integer>
ErrorOr<Integer> JsonReader::read_integer()
{
    if (peek() != Kind::Number)
        return error("expected a number");
    size_t const start = m_at;
    auto text = TRY(scan_number());
    Integer value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The conversion stops at a point or an exponent, so 1.5 and 1e3 both fail the test on `end`
    // even though their leading digits were read.
    if (problem == std::errc() && end == text.data() + text.size())
        return value;
    m_at = start;
    if (text.find_first_of(".eE") != std::string_view::npos)
        return error("a fraction where an integer is expected");
    // An unsigned conversion takes no minus sign, so even "-0" is refused here, while the signed
    // reader gives 0 for it.
    if (std::is_unsigned_v<Integer> && text.starts_with('-'))
        return error("a negative number where none may be");
    return error("a number out of range");
}

ErrorOr<uint64_t> JsonReader::read_unsigned() { return read_integer<uint64_t>(); }
ErrorOr<int64_t> JsonReader::read_signed() { return read_integer<int64_t>(); }

bool JsonReader::take_null()
{
    // When something else comes next this is no error, and only white space has been passed, so
    // the caller can go on to read the value as another kind.
    if (peek() != Kind::Null || m_text.substr(m_at, 4) != "null")
        return false;
    m_at += 4;
    return true;
}

ErrorOr<std::string_view> JsonReader::skip_value()
{
    skip_space();
    // Taken after the white space, and the return below comes before any more is skipped, so the
    // returned text has none around it.
    size_t const start = m_at;
    // Brackets still open, checked in pairs; no recursion. (A string holds the first levels
    // without allocating.)
    std::string open;
    bool expect_value = true;
    while (true) {
        if (expect_value) {
            switch (peek()) {
            case Kind::Object:
            case Kind::Array: {
                // Checked before the bracket is taken, so an empty container counts too: with a
                // limit of 2, [[[]]] is refused at the third bracket.
                if (open.size() >= m_rules.max_depth)
                    return error("values nested too deep");
                char const close = m_text[m_at] == '{' ? '}' : ']';
                ++m_at;
                skip_space();
                if (m_at < m_text.size() && m_text[m_at] == close) {
                    ++m_at;
                    expect_value = false;
                    break;
                }
                open.push_back(close);
                if (close == '}') {
                    skip_space();
                    if (m_at >= m_text.size() || m_text[m_at] != '"')
                        return error("expected a member name");
                    TRY(scan_string(nullptr));
                    TRY(take(':'));
                }
                // Goes round with `expect_value` still true, for the first element or the first
                // member's value.
                continue;
            }
            case Kind::String:
                TRY(scan_string(nullptr));
                break;
            case Kind::Number:
                TRY(scan_number());
                break;
            case Kind::True:
                TRY(scan_word("true"));
                break;
            case Kind::False:
                TRY(scan_word("false"));
                break;
            case Kind::Null:
                TRY(scan_word("null"));
                break;
            case Kind::None:
                return error("expected a value");
            }
            expect_value = false;
        }
        if (open.empty())
            return m_text.substr(start, m_at - start);
        skip_space();
        if (m_at >= m_text.size())
            return error("the text ends inside a value");
        char const c = m_text[m_at];
        if (c == open.back()) {
            ++m_at;
            open.pop_back();
            // The closed container was itself a value, so the loop goes back to look for the end,
            // a comma or the next closing bracket.
            continue;
        }
        if (c != ',')
            return error(std::string("expected ',' or '") + open.back() + "'");
        ++m_at;
        if (open.back() == '}') {
            skip_space();
            if (m_at >= m_text.size() || m_text[m_at] != '"')
                return error("expected a member name");
            TRY(scan_string(nullptr));
            TRY(take(':'));
        }
        // After a comma a value must follow, so a closing bracket there reaches the None case and
        // is refused.
        expect_value = true;
    }
}

// The reading methods stop right after their value, so without this call a text such as "1 2"
// would pass as 1.
ErrorOr<void> JsonReader::expect_end()
{
    skip_space();
    if (m_at != m_text.size())
        return error("text after the value");
    return {};
}

}
