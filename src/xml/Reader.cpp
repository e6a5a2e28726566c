/*
 * Turns XML held in memory into events, moving m_pos over one item at a time. Names and data are
 * views into the input, as are the entries of m_stack, so the input must outlive the reader and
 * its events. Start tags push their name and end tags are checked against the top of the stack.
 * With SSE2, read_classed_start_tag sorts a tag's bytes into bit masks, block by block, and falls
 * back to read_start_tag at the same offset for what it does not take. An error through fail()
 * ends the reading, while a wrong end tag lets it go on.
 */
#include "xml/Reader.h"

#include "xml/Scan.h"
#include "xml/TagClasses.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarvel::xml {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view comment_open = "<!--";
constexpr std::string_view cdata_open = "<![CDATA[";
constexpr std::string_view doctype_open = "<!DOCTYPE";
constexpr size_t initial_stack_capacity = 64;

// Length of the common prefix of two strings.
size_t common_prefix(std::string_view a, std::string_view b)
{
    // Bounding by the shorter string lets either argument be cut off by the end of input: "<!D"
    // against "<!DOCTYPE" gives 3.
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

constexpr uint64_t val_only_attribute = 0x223D6C61763A7720; // ` w:val="` as read on a little-endian machine

#if defined(__SSE2__)

// The classes of the bytes from a tag's name on, bit i for byte i (see scan::WindowClasses).
template<typename Word>
struct Window {
    Word quote;
    Word equals;
    Word space;
    Word name;
    Word odd;
    Word high;
};

// Adds the classes of the 16 bytes at p as bits `at` on.
template<typename Word>
[[gnu::always_inline]] inline void add_block(Window<Word>& window, char const* p, unsigned at)
{
    // The bits are or-ed in, so those from `at` on must still be zero. The cast comes before the
    // shift because `at` goes up to 112, beyond what a narrower type could hold.
    scan::BlockClasses const c = scan::classify_block(p);
    window.quote |= static_cast<Word>(c.quote) << at;
    window.equals |= static_cast<Word>(c.equals) << at;
    window.space |= static_cast<Word>(c.space) << at;
    window.name |= static_cast<Word>(c.name) << at;
    window.odd |= static_cast<Word>(c.odd) << at;
    window.high |= static_cast<Word>(c.high) << at;
}

template<typename Word>
[[gnu::always_inline]] inline Window<Word> shifted(Window<Word> const& w, size_t by)
{
    // Used to drop a tag's name: after a shift by the name's size, bit 0 stands for the first byte
    // behind the name, which is how note_classed_attributes counts.
    return { w.quote >> by, w.equals >> by, w.space >> by, w.name >> by, w.odd >> by, w.high >> by };
}

Window<scan::WideWord> widen(Window<uint64_t> const& w)
{
    // Keeps the 64 bits already classed and leaves the upper half zero, ready for add_block from
    // bit 64 on.
    return { w.quote, w.equals, w.space, w.name, w.odd, w.high };
}

// The count of trailing zeros is undefined for 0, so callers of either overload must pass at least
// one set bit.
size_t lowest_bit(uint64_t bits) { return static_cast<size_t>(__builtin_ctzll(bits)); }
size_t lowest_bit(scan::WideWord bits)
{
    auto const low = static_cast<uint64_t>(bits);
    return low != 0 ? lowest_bit(low) : 64 + lowest_bit(static_cast<uint64_t>(bits >> 64));
}

// The first byte from `from` on, outside the values, that is no name byte, white space, '=' or
// '"': in a tag of the usual shape its closing '>' or '/'. At or past the bytes classed when none.
// Quotes are paired as the attribute iterator pairs them (see usual_shape); a tag where that
// guess is wrong fails the shape check that follows.
template<typename Word>
[[gnu::always_inline]] inline size_t classed_stop(Window<Word> const& window, size_t from)
{
    // A quote right behind '=' is taken as opening, any other as closing. In `a="x="` the closing
    // quote also follows a '=', which is the kind of wrong guess meant above.
    Word const opening = window.quote & (window.equals << 1);
    // Subtracting each opening bit from its closing bit sets the bits from the opening quote up to
    // the byte before the closing one. For `p a="b">` the quotes are bits 4 and 6: 64 - 16 = 48,
    // bits 4 and 5, and the stop is bit 7. If the last value is not closed within the classed
    // bytes, the borrow runs to the top bit, so nothing in that value counts as a stop.
    Word const in_value = (window.quote ^ opening) - opening;
    // Bytes not classed yet have no bit in any mask and so count as stops unless they lie in an
    // open value. That is why a result at or past the classed bytes means that more must be read.
    Word const stops = ~(window.name | window.space | window.equals | window.quote | in_value) & (~Word { 0 } << from);
    return stops == 0 ? 8 * sizeof(Word) : lowest_bit(stops);
}

// Notes the masks of `n` attribute bytes at `data` (1 <= n < bits of Word), given their classes
// from bit 0 on; false when they are not of the usual shape or hold a '<'.
template<typename Word>
bool note_classed_attributes(ClassedAttributes& out, char const* data, Window<Word> const& classes, size_t n)
{
    // Keeps the low n bits, so that the closing '>' and whatever follows the tag have no say. An n
    // of 0 would shift by the whole width of Word, which is undefined.
    Word const all = ~Word { 0 } >> (8 * sizeof(Word) - n);
    if ((classes.odd & all) != 0)
        return false;
    bool const high = (classes.high & all) != 0;
    if constexpr (sizeof(Word) == sizeof(uint64_t)) {
        // Many tags hold only ` w:val="..."`: one compare of its first bytes and of where the
        // quotes are.
        constexpr uint64_t val_only = val_only_attribute;
        // Nine bytes is the shortest such list, with an empty value. Requiring exactly two quotes,
        // at bit 7 and at the last byte, rules out a second attribute and trailing blanks. For `
        // w:val="ab"` n is 11 and the quotes are bits 7 and 10.
        if (n >= 9 && n <= 64 && std::endian::native == std::endian::little && stdx::load_word<uint64_t>(data) == val_only
            && (classes.quote & all) == (uint64_t { 1 } << 7 | uint64_t { 1 } << (n - 1))) {
            out.data = data;
            out.size = n;
            out.ascii = !high;
            // Bit 0 is the blank, so the name starts at bit 1 and its '=' is bit 6. A '=' within
            // the value is left out of the mask.
            out.name_starts[0] = uint64_t { 1 } << 1;
            out.equals[0] = uint64_t { 1 } << 6;
            out.closing_quotes[0] = uint64_t { 1 } << (n - 1);
            return true;
        }
    }
    auto const shape = scan::usual_shape(scan::TagClasses<Word> { classes.quote & all, classes.equals & all, classes.space & all, classes.name & all, false, high }, n);
    if (!shape)
        return false;
    // `out` is written only once the shape is accepted. A refused tag therefore leaves the masks
    // of an earlier one in place, and `data` and `size` tell which bytes they belong to.
    out.data = data;
    out.size = n;
    out.ascii = !high;
    out.name_starts[0] = static_cast<uint64_t>(shape->name_starts);
    out.equals[0] = static_cast<uint64_t>(shape->equals);
    out.closing_quotes[0] = static_cast<uint64_t>(shape->closing_quotes);
    // Lists of up to 64 bytes use the first words only.
    if constexpr (sizeof(Word) > sizeof(uint64_t)) {
        // Compiled for the wide type only, since shifting a 64-bit word by 64 is undefined.
        out.name_starts[1] = static_cast<uint64_t>(shape->name_starts >> 64);
        out.equals[1] = static_cast<uint64_t>(shape->equals >> 64);
        out.closing_quotes[1] = static_cast<uint64_t>(shape->closing_quotes >> 64);
    }
    return true;
}

#endif

}

Reader::Reader(std::string_view input)
    : m_input(input)
{
    // Only the reading position moves, so offsets in events still count the three bytes of the
    // mark.
    if (m_input.starts_with(byte_order_mark))
        m_pos = byte_order_mark.size();
    m_stack.reserve(initial_stack_capacity);
}

Event Reader::next_other()
{
    // After a failure each further call ends here, whatever input is left. The offset is then the
    // start of the item that failed, because fail() does not move m_pos.
    if (m_failed || m_pos >= m_input.size())
        return Event { .kind = EventKind::EndOfInput, .offset = m_pos };
    if (m_input[m_pos] != '<')
        return read_text();
    return read_markup();
}

Event Reader::fail(uint64_t at, std::string_view message)
{
    // m_pos stays at the start of the failed item, while `at` may point further in, to the
    // offending byte.
    m_failed = true;
    m_error_position = at;
    m_error_message.assign(message);
    return Event { .kind = EventKind::Error, .offset = at };
}

Event Reader::end_tag_error(size_t start, std::string_view name)
{
    // m_failed stays unset and read_end_tag has already moved m_pos past the '>', so reading goes
    // on behind the wrong tag.
    m_error_position = start;
    if (m_stack.empty()) {
        m_error_message.assign("unmatched end tag: ");
        m_error_message.append(name);
    } else {
        m_error_message.assign("unexpected end tag: ");
        m_error_message.append(name);
        m_error_message.append(", expected: ");
        m_error_message.append(m_stack.back());
        // Popped only after its name went into the message. In `<a><b></a></a>` the first `</a>`
        // is reported with b expected and closes b; the second then matches a.
        m_stack.pop_back();
    }
    return Event { .kind = EventKind::Error, .name = name, .offset = start };
}

Event Reader::deliver(EventKind kind, std::string_view name, size_t start, size_t stop)
{
    m_pos = stop;
    return Event { .kind = kind, .name = name, .data = m_input.substr(start, stop - start), .offset = start };
}

Event Reader::read_text()
{
    char const* const base = m_input.data();
    char const* const end = base + m_input.size();
    // Without a further '<' the search gives `end`, and the text runs to the end of the input.
    char const* const lt = scan::find_byte(base + m_pos, end, '<');
    return deliver(EventKind::Text, {}, m_pos, static_cast<size_t>(lt - base));
}

// Markup at the reading position. next() reads tags itself, so this mostly sees declarations,
// comments, processing instructions and a '<' that ends the input.
Event Reader::read_markup()
{
    size_t const start = m_pos;
    // The switch below reads the byte after '<', and the functions it calls rely on that byte
    // being there.
    if (m_input.size() - start < 2)
        return fail(start, "unterminated tag");
    switch (m_input[start + 1]) {
    case '/':
        return read_own_end_tag(start);
    case '?':
        return read_processing_instruction(start);
    case '!':
        return read_markup_declaration(start);
    default:
        return read_start_tag(start);
    }
}

// A start or empty tag whose name of `name_size` bytes from start + 1 is followed by its '>'
// or "/>".
inline Event Reader::start_tag_without_attributes(size_t start, size_t name_size, EventKind kind)
{
    std::string_view const name(m_input.data() + start + 1, name_size);
    if (kind == EventKind::StartTag) {
        // Past '<', the name and '>': `<p>` at offset 10 leaves the position at 13, and `<p/>`
        // leaves it at 14.
        m_pos = start + 2 + name_size;
        m_stack.push_back(name);
    } else {
        m_pos = start + 3 + name_size;
    }
    // The data is empty but still points right behind the name, as it does for tags with
    // attributes.
    return Event { .kind = kind, .name = name, .data = std::string_view(name.data() + name_size, 0), .offset = start };
}

Event Reader::read_start_tag(size_t start)
{
    char const* const base = m_input.data();
    char const* const end = base + m_input.size();
    char const* const name_begin = base + start + 1;
    if (!scan::is_name_start(*name_begin))
        return fail(start + 1, "expected a name after '<'");
    char const* const name_end = scan::skip_name_chars(name_begin + 1, end);
    if (name_end == end)
        return fail(start, "unterminated tag");
    // Most tags without attributes end right after their name.
    if (*name_end == '>')
        return start_tag_without_attributes(start, static_cast<size_t>(name_end - name_begin), EventKind::StartTag);
    // The '/' may be the last byte of the input, so the byte after it is looked at only once `end`
    // is ruled out.
    if (*name_end == '/' && name_end + 1 != end && name_end[1] == '>')
        return start_tag_without_attributes(start, static_cast<size_t>(name_end - name_begin), EventKind::EmptyTag);
    if (!scan::is_space(*name_end) && *name_end != '/' && *name_end != '>')
        return fail(static_cast<size_t>(name_end - base), "invalid character in tag name");

    // The closing '>' is the first one outside quotes.
    scan::TagEnd const tag_end = scan::find_tag_end(name_end, end);
    switch (tag_end.kind) {
    case scan::TagEnd::Kind::Closed:
        break;
    case scan::TagEnd::Kind::Unterminated:
        return fail(start, "unterminated tag");
    case scan::TagEnd::Kind::UnterminatedValue:
        return fail(static_cast<size_t>(tag_end.at - base), "unterminated attribute value");
    case scan::TagEnd::Kind::LessThan:
        return fail(static_cast<size_t>(tag_end.at - base), "'<' inside a tag");
    case scan::TagEnd::Kind::LessThanInValue:
        return fail(static_cast<size_t>(tag_end.at - base), "'<' in an attribute value");
    }
    char const* const gt = tag_end.at;

    // A '/' right before '>' is never inside quotes, and never part of the name.
    std::string_view const name(name_begin, static_cast<size_t>(name_end - name_begin));
    bool const empty = gt[-1] == '/';
    // Only the '/' is cut off; a blank before it stays in the data. `<a b="1" />` gives ` b="1" `.
    char const* const data_end = empty ? gt - 1 : gt;
    Event event {
        .kind = empty ? EventKind::EmptyTag : EventKind::StartTag,
        .name = name,
        .data = std::string_view(name_end, static_cast<size_t>(data_end - name_end)),
        .offset = start,
    };
    m_pos = static_cast<size_t>(gt - base) + 1;
    if (!empty)
        m_stack.push_back(name);
    return event;
}

// A start tag classed once for its end and its attributes. Any tag not of the usual shape, with
// a name of 16 bytes or more, ending 128 bytes or more after its '<' or too near the end of
// input is read again as next() reads it, which finds any error.
Event Reader::read_classed_start_tag(size_t start)
{
#if defined(__SSE2__)
    char const* const base = m_input.data();
    char const* const p = base + start + 1;
    // Counts the bytes after the '<'. Each size check below asks for one byte more than is
    // classed, so that at[1] can be read when a '/' is the last byte classed.
    size_t const left = m_input.size() - start - 1;
    // Classed 16 bytes, then 32, 64 and 128; the byte after those classed is read for a "/>"
    // at their end.
    if (left <= 16 || !scan::is_name_start(*p)) [[unlikely]]
        return read_start_tag(start);
    __m128i const first = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
    uint32_t const first_names = scan::block_name_bits(first);
    // The lowest bit that is no name byte is the length of the name. With 16 name bytes in a row
    // the end of the name is not in this block.
    size_t const name_size = static_cast<size_t>(__builtin_ctz(~first_names));
    if (name_size >= 16) [[unlikely]]
        return read_start_tag(start);
    // A tag without attributes ends right after its name: no more classes needed.
    if (p[name_size] == '>')
        return start_tag_without_attributes(start, name_size, EventKind::StartTag);
    if (p[name_size] == '/' && p[name_size + 1] == '>')
        return start_tag_without_attributes(start, name_size, EventKind::EmptyTag);
    // Many tags hold only ` w:val="..."`: their value found by one compare and one block.
    if (left >= name_size + 8 + 18 && std::endian::native == std::endian::little
        && stdx::load_word<uint64_t>(p + name_size) == val_only_attribute) {
        size_t const value = name_size + 8;
        __m128i const block = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + value));
        auto const quotes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('"'))));
        if (quotes != 0) {
            // The block starts just behind the opening quote, so its first quote closes the value
            // and its index is the value's size.
            auto const value_size = static_cast<unsigned>(__builtin_ctz(quotes));
            // Selects the value's own bytes: a size of 3 gives binary 111. A '<' or a non-ASCII
            // byte behind the closing quote must not count.
            uint32_t const before = (uint32_t { 1 } << value_size) - 1;
            auto const less = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('<'))));
            char const* const at = p + value + value_size + 1;
            bool const empty = *at == '/';
            // Requires the tag to end right behind the value. A second attribute, a blank or a '<'
            // in the value goes on to the general path below, with nothing changed so far.
            if ((less & before) == 0 && (*at == '>' || (empty && at[1] == '>'))) {
                char const* const data = p + name_size;
                // Eight bytes up to the opening quote, the value, and the closing quote. For `<w:b
                // w:val="on"/>` that is 11, with the closing quote at bit 10.
                size_t const size = 8 + value_size + 1;
                m_classed.data = data;
                m_classed.size = size;
                m_classed.ascii = (static_cast<uint32_t>(_mm_movemask_epi8(block)) & before) == 0;
                m_classed.name_starts[0] = uint64_t { 1 } << 1;
                m_classed.equals[0] = uint64_t { 1 } << 6;
                m_classed.closing_quotes[0] = uint64_t { 1 } << (size - 1);
                std::string_view const name(p, name_size);
                m_pos = static_cast<size_t>(at - base) + (empty ? 2 : 1);
                if (!empty)
                    m_stack.push_back(name);
                return Event {
                    .kind = empty ? EventKind::EmptyTag : EventKind::StartTag,
                    .name = name,
                    .data = std::string_view(data, size),
                    .offset = start,
                };
            }
        }
    }
    Window<uint64_t> narrow {};
    scan::BlockClasses const c = scan::classify_block_with(first, first_names);
    narrow.quote = c.quote;
    narrow.equals = c.equals;
    narrow.space = c.space;
    narrow.name = c.name;
    narrow.odd = c.odd;
    narrow.high = c.high;
    size_t stop = classed_stop(narrow, name_size);
    // Holds no classes until is_wide is set; up to then `narrow` is the one to use.
    Window<scan::WideWord> wide;
    bool is_wide = false;
    if (stop >= 16) {
        if (left <= 32)
            return read_start_tag(start);
        add_block(narrow, p + 16, 16);
        stop = classed_stop(narrow, name_size);
        if (stop >= 32) {
            if (left <= 64)
                return read_start_tag(start);
            add_block(narrow, p + 32, 32);
            add_block(narrow, p + 48, 48);
            stop = classed_stop(narrow, name_size);
            if (stop >= 64) {
                if (left <= 128)
                    return read_start_tag(start);
                // The first 64 bytes keep their classes, so only the next 64 are read.
                wide = widen(narrow);
                add_block(wide, p + 64, 64);
                add_block(wide, p + 80, 80);
                add_block(wide, p + 96, 96);
                add_block(wide, p + 112, 112);
                stop = classed_stop(wide, name_size);
                if (stop >= 128)
                    return read_start_tag(start);
                is_wide = true;
            }
        }
    }
    char const* const at = p + stop;
    bool const empty = *at == '/';
    // A stop can be some other byte, or a '/' without '>' behind it. read_start_tag then decides
    // whether that is an error and where.
    if (*at != '>' && !(empty && at[1] == '>'))
        return read_start_tag(start);
    char const* const data = p + name_size;
    size_t const size = stop - name_size;
    if (size != 0) {
        bool const usual = is_wide
            ? note_classed_attributes(m_classed, data, shifted(wide, name_size), size)
            : note_classed_attributes(m_classed, data, shifted(narrow, name_size), size);
        if (!usual)
            return read_start_tag(start);
    }

    std::string_view const name(p, name_size);
    Event event {
        .kind = empty ? EventKind::EmptyTag : EventKind::StartTag,
        .name = name,
        .data = std::string_view(data, size),
        .offset = start,
    };
    // m_pos and m_stack change only here, after the last fallback. Changing them earlier would
    // make read_start_tag work from a wrong state or push the name twice.
    m_pos = static_cast<size_t>(at - base) + (empty ? 2 : 1);
    if (!empty)
        m_stack.push_back(name);
    return event;
#else
    return read_start_tag(start);
#endif
}

Event Reader::read_end_tag(size_t start)
{
    char const* const base = m_input.data();
    char const* const end = base + m_input.size();
    char const* const name_begin = base + start + 2;
    // read_own_end_tag sends here whatever is not exactly the open name followed by '>': other
    // names, blanks before the '>' and broken tags.
    if (name_begin == end)
        return fail(start, "unterminated end tag");
    if (!scan::is_name_start(*name_begin))
        return fail(start + 2, "expected a name after '</'");
    char const* const name_end = scan::skip_name_chars(name_begin + 1, end);
    // Blanks may stand between the name and '>', as in `</a >`, but not before the name. If the
    // input ends within the name, this gives `end` as well.
    char const* const gt = scan::skip_spaces(name_end, end);
    if (gt == end)
        return fail(start, "unterminated end tag");
    if (*gt != '>')
        return fail(static_cast<size_t>(gt - base), "invalid character in end tag");

    std::string_view const name(name_begin, static_cast<size_t>(name_end - name_begin));
    // Moved before the name is compared, so a mismatching tag counts as consumed.
    m_pos = static_cast<size_t>(gt - base) + 1;
    if (m_stack.empty() || m_stack.back() != name)
        return end_tag_error(start, name);
    m_stack.pop_back();
    return Event { .kind = EventKind::EndTag, .name = name, .offset = start };
}

Event Reader::read_processing_instruction(size_t start)
{
    char const* const base = m_input.data();
    char const* const end = base + m_input.size();
    char const* const target_begin = base + start + 2;
    if (target_begin == end)
        return fail(start, "unterminated processing instruction");
    if (!scan::is_name_start(*target_begin))
        return fail(start + 2, "expected a target after '<?'");
    char const* const target_end = scan::skip_name_chars(target_begin + 1, end);
    if (target_end == end)
        return fail(start, "unterminated processing instruction");
    if (!scan::is_space(*target_end) && *target_end != '?')
        return fail(static_cast<size_t>(target_end - base), "invalid character in processing instruction target");

    // Searching from the end of the target, not past it, lets `<?a?>` close with the '?' right
    // behind the name.
    size_t const close = m_input.find("?>", static_cast<size_t>(target_end - base));
    if (close == std::string_view::npos)
        return fail(start, "unterminated processing instruction");
    std::string_view const target(target_begin, static_cast<size_t>(target_end - target_begin));
    // The whole target has to match, case included: `<?XML ...?>` is a ProcessingInstruction.
    auto const kind = target == "xml" ? EventKind::Declaration : EventKind::ProcessingInstruction;
    return deliver(kind, target, start, close + 2);
}

Event Reader::read_markup_declaration(size_t start)
{
    std::string_view const rest = m_input.substr(start);
    if (rest.starts_with(comment_open)) {
        // The search starts behind the opener, so its dashes cannot serve as part of the "-->":
        // `<!-->` is not a complete comment.
        size_t const close = m_input.find("-->", start + comment_open.size());
        if (close == std::string_view::npos)
            return fail(start, "unterminated comment");
        return deliver(EventKind::Comment, {}, start, close + 3);
    }
    if (rest.starts_with(cdata_open)) {
        size_t const close = m_input.find("]]>", start + cdata_open.size());
        if (close == std::string_view::npos)
            return fail(start, "unterminated CDATA section");
        return deliver(EventKind::CData, {}, start, close + 3);
    }
    if (rest.starts_with(doctype_open))
        return read_doctype(start);

    // Not one of the three: either cut short by the end of input or wrong at the first byte
    // that matches none of them.
    size_t const matched = std::max({ common_prefix(rest, comment_open), common_prefix(rest, cdata_open), common_prefix(rest, doctype_open) });
    if (matched == rest.size())
        return fail(start, "unterminated markup");
    return fail(start + matched, "invalid markup after '<!'");
}

Event Reader::read_doctype(size_t start)
{
    char const* const base = m_input.data();
    char const* const end = base + m_input.size();
    char const* p = base + start + doctype_open.size();
    bool in_subset = false;
    auto unterminated = [&] { return fail(start, "unterminated DOCTYPE"); };

    for (;;) {
        // Within the subset '>' is not searched for, as it ends declarations there and not the
        // DOCTYPE. In `<!DOCTYPE a [<!ENTITY b "]">]>` the quoted ']' is skipped with its string,
        // the last ']' leaves the subset and the '>' behind it ends the item.
        p = in_subset ? scan::find_any_of(p, end, ']', '"', '\'', '<')
                      : scan::find_any_of(p, end, '>', '[', '"', '\'');
        if (p == end)
            return unterminated();
        char const c = *p;
        if (c == '>')
            break;
        if (c == '[' || c == ']') {
            in_subset = c == '[';
            ++p;
            continue;
        }
        if (c == '"' || c == '\'') {
            // Only the same kind of quote closes the string, so the other kind, brackets and '>'
            // may stand inside.
            p = scan::find_byte(p + 1, end, c);
            if (p == end)
                return unterminated();
            ++p;
            continue;
        }
        // '<' inside the internal subset: comments and processing instructions may hold
        // quotes and brackets of their own.
        std::string_view const here(p, static_cast<size_t>(end - p));
        std::string_view closer;
        size_t opener_size = 0;
        if (here.starts_with(comment_open)) {
            closer = "-->";
            opener_size = comment_open.size();
        } else if (here.starts_with("<?")) {
            closer = "?>";
            opener_size = 2;
        }
        // Any other '<', such as that of `<!ENTITY`, is stepped over by one byte; the loop then
        // handles the quotes of that declaration itself.
        if (closer.empty()) {
            ++p;
            continue;
        }
        size_t const close = here.find(closer, opener_size);
        if (close == std::string_view::npos)
            return unterminated();
        // `close` counts from p, where `here` begins, so adding it and the closer's size puts p
        // just behind the comment or instruction.
        p += close + closer.size();
    }
    return deliver(EventKind::Doctype, {}, start, static_cast<size_t>(p - base) + 1);
}

}
