// Tokenizes arbitrary bytes to the end, walks the attributes of every tag and checks the
// reader's invariants: every view and offset lies within the input, every event makes
// progress, errors are reported where they are documented, and the end is reached.

#include "xml/AttributeIterator.h"
#include "xml/Escape.h"
#include "xml/Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using quarvel::xml::AttributeIterator;
using quarvel::xml::Event;
using quarvel::xml::EventKind;
using quarvel::xml::RawAttribute;
using quarvel::xml::Reader;

void check(bool condition, char const* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        std::abort();
    }
}

bool within(std::string_view inner, std::string_view outer)
{
    if (inner.empty())
        return true;
    return inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size();
}

void walk_attributes(std::string_view data)
{
    AttributeIterator it(data);
    RawAttribute attribute;
    size_t count = 0;
    while (it.next(attribute)) {
        check(++count <= data.size(), "attribute count bounded by tag size");
        check(!attribute.name.empty(), "attribute name not empty");
        check(within(attribute.name, data), "attribute name within tag");
        check(within(attribute.value, data), "attribute value within tag");
        check(attribute.quote == '"' || attribute.quote == '\'', "quote is a quote");
        check(attribute.value.find(attribute.quote) == std::string_view::npos, "value holds no own quote");
    }
    if (!it.error().empty())
        check(it.error_offset() <= data.size(), "attribute error offset within tag");
    check(!it.next(attribute), "iteration stays ended");
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(bytes), size);
    Reader reader(input);

    uint64_t last_position = reader.position();
    check(last_position <= size, "start position within input");
    bool must_end = false;
    size_t events = 0;

    for (;;) {
        Event const event = reader.next();
        uint64_t const position = reader.position();
        check(event.offset <= size, "event offset within input");
        check(position <= size, "position within input");
        check(position >= last_position, "position never goes back");
        check(within(event.name, input), "name within input");
        check(within(event.data, input), "data within input");

        if (event.kind == EventKind::EndOfInput) {
            check(event.offset == position, "end of input at position");
            check(reader.next().kind == EventKind::EndOfInput, "end of input repeats");
            check(reader.position() == position, "end of input keeps position");
            break;
        }
        check(!must_end, "nothing but the end after a fatal error");
        check(++events <= size, "one event per consumed byte at most");

        switch (event.kind) {
        case EventKind::Error:
            check(reader.error_position() == event.offset, "error event at error position");
            check(!reader.error_message().empty(), "error has a message");
            if (reader.has_failed()) {
                check(position == last_position, "a failed item is not consumed");
                must_end = true;
            } else {
                check(position > last_position, "end tag error consumes the end tag");
                check(input[event.offset] == '<', "end tag error at '<'");
            }
            break;
        case EventKind::StartTag:
        case EventKind::EmptyTag:
            check(!event.name.empty(), "tag has a name");
            check(position > last_position, "tag consumed");
            check(input[event.offset] == '<', "tag starts with '<'");
            walk_attributes(event.data);
            break;
        case EventKind::Text: {
            check(!event.data.empty(), "no empty text");
            check(event.data.find('<') == std::string_view::npos, "text holds no '<'");
            check(event.offset == last_position && position == last_position + event.data.size(), "text spans the consumed bytes");
            // Escaping and unescaping arbitrary text never fails.
            std::string escaped;
            quarvel::xml::append_escaped_text(escaped, event.data);
            check(escaped.size() <= event.data.size() * 6, "escaped size bounded");
            check(quarvel::xml::unescape(event.data).size() <= event.data.size(), "unescaped size bounded");
            break;
        }
        default:
            check(position > last_position, "markup consumed");
            check(input[event.offset] == '<', "markup starts with '<'");
            break;
        }
        last_position = position;
    }
    return 0;
}
