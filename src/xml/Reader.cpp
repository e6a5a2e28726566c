#include "xml/Reader.h"

#include "xml/Scan.h"

#include <algorithm>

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
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}

Reader::Reader(std::string_view input)
    : m_input(input)
{
    if (m_input.starts_with(byte_order_mark))
        m_pos = byte_order_mark.size();
    m_stack.reserve(initial_stack_capacity);
}

Event Reader::next_other()
{
    if (m_failed || m_pos >= m_input.size())
        return Event { .kind = EventKind::EndOfInput, .offset = m_pos };
    if (m_input[m_pos] != '<')
        return read_text();
    return read_markup();
}

Event Reader::fail(uint64_t at, std::string_view message)
{
    m_failed = true;
    m_error_position = at;
    m_error_message.assign(message);
    return Event { .kind = EventKind::Error, .offset = at };
}

Event Reader::end_tag_error(size_t start, std::string_view name)
{
    m_error_position = start;
    if (m_stack.empty()) {
        m_error_message.assign("unmatched end tag: ");
        m_error_message.append(name);
    } else {
        m_error_message.assign("unexpected end tag: ");
        m_error_message.append(name);
        m_error_message.append(", expected: ");
        m_error_message.append(m_stack.back());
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
    char const* const lt = scan::find_byte(base + m_pos, end, '<');
    return deliver(EventKind::Text, {}, m_pos, static_cast<size_t>(lt - base));
}

// Markup at the reading position. next() reads tags itself, so this mostly sees declarations,
// comments, processing instructions and a '<' that ends the input.
Event Reader::read_markup()
{
    size_t const start = m_pos;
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

Event Reader::read_end_tag(size_t start)
{
    char const* const base = m_input.data();
    char const* const end = base + m_input.size();
    char const* const name_begin = base + start + 2;
    if (name_begin == end)
        return fail(start, "unterminated end tag");
    if (!scan::is_name_start(*name_begin))
        return fail(start + 2, "expected a name after '</'");
    char const* const name_end = scan::skip_name_chars(name_begin + 1, end);
    char const* const gt = scan::skip_spaces(name_end, end);
    if (gt == end)
        return fail(start, "unterminated end tag");
    if (*gt != '>')
        return fail(static_cast<size_t>(gt - base), "invalid character in end tag");

    std::string_view const name(name_begin, static_cast<size_t>(name_end - name_begin));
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

    size_t const close = m_input.find("?>", static_cast<size_t>(target_end - base));
    if (close == std::string_view::npos)
        return fail(start, "unterminated processing instruction");
    std::string_view const target(target_begin, static_cast<size_t>(target_end - target_begin));
    auto const kind = target == "xml" ? EventKind::Declaration : EventKind::ProcessingInstruction;
    return deliver(kind, target, start, close + 2);
}

Event Reader::read_markup_declaration(size_t start)
{
    std::string_view const rest = m_input.substr(start);
    if (rest.starts_with(comment_open)) {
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
        if (closer.empty()) {
            ++p;
            continue;
        }
        size_t const close = here.find(closer, opener_size);
        if (close == std::string_view::npos)
            return unterminated();
        p += close + closer.size();
    }
    return deliver(EventKind::Doctype, {}, start, static_cast<size_t>(p - base) + 1);
}

}
