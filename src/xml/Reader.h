#pragma once

#include "stdx/Bytes.h"
#include "xml/AttributeIterator.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::xml {

enum class EventKind : uint8_t {
    StartTag,              // <name attrs>
    EmptyTag,              // <name attrs/>  (one event, no matching end tag)
    EndTag,                // </name>
    Text,                  // character data between two markup items, raw
    CData,                 // <![CDATA[...]]>
    Comment,               // <!--...-->
    Declaration,           // <?xml ...?>
    ProcessingInstruction, // <?target ...?>
    Doctype,               // <!DOCTYPE ...>
    Error,                 // see Reader::error_message()
    EndOfInput,
};

// One event. Every view points into the reader's input; nothing is copied.
struct Event {
    EventKind kind { EventKind::EndOfInput };
    // Start, empty and end tags: the qualified name as written (end tags without trailing blanks).
    // Declaration and ProcessingInstruction: the target. Error after a wrong or unmatched end
    // tag: that end tag's name.
    std::string_view name;
    // Start and empty tags: the bytes between the name and the closing '>' or '/>', unparsed.
    // Text: the character data, references unexpanded. CData, Comment, Doctype, Declaration and
    // ProcessingInstruction: the whole markup item as written, delimiters included.
    std::string_view data;
    // Byte offset of the event's first byte in the input; for Error, the error position.
    uint64_t offset { 0 };
};

// A pull tokenizer over a whole part held in memory.
//
// - A UTF-8 byte-order mark at the start is skipped.
// - Character data is delivered unchanged; white space between tags is a Text event. One
//   Text event covers all the character data between two markup items.
// - Each end tag is checked against the reader's own stack of open elements. A different
//   name, or an end tag with no open element, is an Error event; the reader then pops that
//   element (if any) and goes on with the markup that follows. The mismatching end tag itself
//   is not delivered as an EndTag event.
// - Any other error (malformed markup, '<' in the wrong place, ...) is an Error event, after
//   which only EndOfInput is delivered.
// - Reaching the end of input with open elements is not an error: EndOfInput is delivered.
//
// Tags are checked for their names, their quoting and stray '<'; attributes are parsed only on
// demand (AttributeIterator). Text, comments and bytes above 0x7F are not validated.
class Reader {
public:
    explicit Reader(std::string_view input);

    // The next item. Start tags and the end tag of the element open last are picked out inline
    // at the caller, and such an end tag read there too; everything else out of line.
    Event next() { return next_reading_start_tags_by<&Reader::read_start_tag>(); }

    // As next(), with each start tag of the usual shape classed once for both its end and its
    // attributes: classed_attributes() then holds the masks an AttributeIterator over the
    // tag's data starts from. Events, errors and positions are those next() gives.
    Event next_classed() { return next_reading_start_tags_by<&Reader::read_classed_start_tag>(); }
    // The masks of the last start tag next_classed() classed; they name the data they are of.
    ClassedAttributes const* classed_attributes() const { return &m_classed; }

    // Moves past the content and the end tag of the element open last, whose start tag at
    // `start` was the last item read, to `end`: for a caller that knows those bytes, having
    // read the same bytes before as one whole element without an error.
    void pass_over_content([[maybe_unused]] uint64_t start, uint64_t end)
    {
        assert(!m_stack.empty() && m_stack.back().data() == m_input.data() + start + 1);
        assert(end >= m_pos && end <= m_input.size());
        m_pos = end;
        m_stack.pop_back();
    }

    // Bytes consumed so far (the offset just past the last event delivered). A markup item
    // that failed is not consumed: after such an error this is the offset of its '<'.
    uint64_t position() const { return m_pos; }
    // Offset where the last reported error began; 0 while none was reported. That is the '<'
    // of a wrong or unmatched end tag and of an unterminated item, else the offending byte.
    uint64_t error_position() const { return m_error_position; }
    // Message of the last Error event.
    std::string_view error_message() const { return m_error_message; }
    // Number of elements open in the reader's own bookkeeping.
    size_t depth() const { return m_stack.size(); }
    // True once an error ended the reading.
    bool has_failed() const { return m_failed; }

    std::string_view input() const { return m_input; }

private:
    // Start tags read by `read_start`, and the end tag of the element open last, picked out
    // inline; everything else out of line.
    template<Event (Reader::*read_start)(size_t)>
    Event next_reading_start_tags_by()
    {
        size_t const start = m_pos;
        if (!m_failed && m_input.size() - start >= 2 && m_input[start] == '<') [[likely]] {
            char const after = m_input[start + 1];
            if (after == '/')
                return read_own_end_tag(start);
            if (after != '?' && after != '!')
                return (this->*read_start)(start);
        }
        return next_other();
    }
    // Text, other markup, errors and the end of input.
    Event next_other();
    // An end tag of the element open last, as written at `start` ("</name>"), read inline;
    // anything else as read_end_tag reads it.
    Event read_own_end_tag(size_t start)
    {
        if (!m_stack.empty()) {
            std::string_view const open = m_stack.back();
            size_t const size = open.size();
            char const* const name = m_input.data() + start + 2;
            if (m_input.size() - start - 2 > size && name[size] == '>' && stdx::same_short_bytes(name, open.data(), size)) {
                m_pos = start + 3 + size;
                m_stack.pop_back();
                return Event { .kind = EventKind::EndTag, .name = std::string_view(name, size), .offset = start };
            }
        }
        return read_end_tag(start);
    }
    Event fail(uint64_t at, std::string_view message);
    Event end_tag_error(size_t start, std::string_view name);
    Event read_text();
    Event read_markup();
    Event read_start_tag(size_t start);
    Event read_classed_start_tag(size_t start);
    Event start_tag_without_attributes(size_t start, size_t name_size, EventKind);
    Event read_end_tag(size_t start);
    Event read_processing_instruction(size_t start);
    Event read_markup_declaration(size_t start);
    Event read_doctype(size_t start);
    Event deliver(EventKind, std::string_view name, size_t start, size_t stop);

    std::string_view m_input;
    size_t m_pos { 0 };
    bool m_failed { false };
    uint64_t m_error_position { 0 };
    std::string m_error_message;
    std::vector<std::string_view> m_stack;
    ClassedAttributes m_classed;
};

}
