/*
 * Feeds XML strings to a pull reader and compares the events it delivers, with their byte offsets,
 * the position after each one, the nesting depth and the error state. Most tests drain the reader
 * through one bounded helper and compare the result with a table, while others call next() step by
 * step to look at the state in between. Two sorts of error are told apart. A wrong or unmatched
 * end tag gives an Error event and reading goes on, whereas malformed markup stops the reader for
 * good, with only EndOfInput after it. Names and data are views into the input, so the input has
 * to outlive the events.
 */
#include "xml/Reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::xml {

// The switch has no default, so a compiler can warn when an enumerator lacks a case. A value
// outside the listed ones ends at "?".
static std::string_view kind_name(EventKind kind)
{
    switch (kind) {
    case EventKind::StartTag:
        return "StartTag";
    case EventKind::EmptyTag:
        return "EmptyTag";
    case EventKind::EndTag:
        return "EndTag";
    case EventKind::Text:
        return "Text";
    case EventKind::CData:
        return "CData";
    case EventKind::Comment:
        return "Comment";
    case EventKind::Declaration:
        return "Declaration";
    case EventKind::ProcessingInstruction:
        return "ProcessingInstruction";
    case EventKind::Doctype:
        return "Doctype";
    case EventKind::Error:
        return "Error";
    case EventKind::EndOfInput:
        return "EndOfInput";
    }
    return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace,
// where that lookup would not see it. Failed comparisons then print a word for the kind.
void PrintTo(EventKind kind, std::ostream* os) { *os << kind_name(kind); }

namespace {

using enum EventKind;

struct Expected {
    EventKind kind;
    // Empty for text, comments, CDATA and DOCTYPE. For a wrong end tag it is the name found in the
    // input, not the one that was expected.
    std::string_view name;
    // For start and empty tags, what lies between the name and the closing '>' or "/>", white
    // space included. Comments, CDATA sections, declarations, processing instructions and DOCTYPE
    // keep their delimiters, so "<!---->" is its own data.
    std::string_view data;
    // Counted in bytes from the start of the input. In "<a></a>" the end tag has offset 3 and
    // position 7.
    uint64_t offset;
    uint64_t position; // position() right after the event
};

// Pairs an event with the position read straight after it, since the reader's own position has
// moved on by the time the events are compared.
struct Delivered {
    Event event;
    uint64_t position;
};

// Every event up to and including the first EndOfInput (bounded, so a reader that never
// ends fails the test instead of hanging it).
std::vector<Delivered> read_all(Reader& reader)
{
    std::vector<Delivered> events;
    // With at least one byte to an item, n bytes give at most n events and the end, n + 1 in all,
    // so the limit leaves one to spare. "<a/>" has a limit of 6 and needs 2.
    size_t const limit = reader.input().size() + 2;
    for (size_t i = 0; i < limit; ++i) {
        Event event = reader.next();
        // The position must be taken before the next call to next() moves it.
        events.push_back({ event, reader.position() });
        if (event.kind == EndOfInput)
            break;
    }
    return events;
}

// Compares a complete run, so the expected list has to finish with EndOfInput.
void expect_events(std::string_view input, std::vector<Expected> const& expected)
{
    SCOPED_TRACE(testing::Message() << "input: " << input);
    Reader reader(input);
    auto const events = read_all(reader);
    // Guards the indexing below. A failed assertion returns from this helper only, so the calling
    // test still goes on to its other cases.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i);
        EXPECT_EQ(events[i].event.kind, expected[i].kind);
        EXPECT_EQ(events[i].event.name, expected[i].name);
        EXPECT_EQ(events[i].event.data, expected[i].data);
        EXPECT_EQ(events[i].event.offset, expected[i].offset);
        EXPECT_EQ(events[i].position, expected[i].position);
    }
}

// One input with its whole event list, closing EndOfInput included.
struct EventCase {
    std::string_view input;
    std::vector<Expected> events;
};

TEST(Reader, DeliversEventsOfWellFormedInput)
{
    // The offsets in a row join up: each event starts where the one before it ended. In "<w:t>x
    // y</w:t>" the pieces are 0 to 5, 5 to 8 and 8 to 14. The target of "<?...?>" is compared
    // whole, so "xml" makes a Declaration but "xml-stylesheet" an ordinary processing instruction.
    std::vector<EventCase> const cases {
        { "", { { EndOfInput, "", "", 0, 0 } } },
        { "<a/>", { { EmptyTag, "a", "", 0, 4 }, { EndOfInput, "", "", 4, 4 } } },
        { "<a></a>", { { StartTag, "a", "", 0, 3 }, { EndTag, "a", "", 3, 7 }, { EndOfInput, "", "", 7, 7 } } },
        { "<w:t>x y</w:t>",
            { { StartTag, "w:t", "", 0, 5 }, { Text, "", "x y", 5, 8 }, { EndTag, "w:t", "", 8, 14 }, { EndOfInput, "", "", 14, 14 } } },
        { "<a x=\"1\" y='2'>",
            { { StartTag, "a", " x=\"1\" y='2'", 0, 15 }, { EndOfInput, "", "", 15, 15 } } },
        { "<a x=\"1\" />", { { EmptyTag, "a", " x=\"1\" ", 0, 11 }, { EndOfInput, "", "", 11, 11 } } },
        // '>' and '/' inside quotes do not end the tag.
        { "<a b=\"x>y\"/>", { { EmptyTag, "a", " b=\"x>y\"", 0, 12 }, { EndOfInput, "", "", 12, 12 } } },
        { "<a b='/'>", { { StartTag, "a", " b='/'", 0, 9 }, { EndOfInput, "", "", 9, 9 } } },
        { "<a b='\">\"'>", { { StartTag, "a", " b='\">\"'", 0, 11 }, { EndOfInput, "", "", 11, 11 } } },
        // Trailing white space in an end tag is not part of its name.
        { "<w:r></w:r \t\r\n>",
            { { StartTag, "w:r", "", 0, 5 }, { EndTag, "w:r", "", 5, 15 }, { EndOfInput, "", "", 15, 15 } } },
        // White space between tags is text, untrimmed.
        { "<a>\n  <b/>\n</a>",
            { { StartTag, "a", "", 0, 3 }, { Text, "", "\n  ", 3, 6 }, { EmptyTag, "b", "", 6, 10 }, { Text, "", "\n", 10, 11 },
                { EndTag, "a", "", 11, 15 }, { EndOfInput, "", "", 15, 15 } } },
        // References stay as written; '>' and "]]>" in text are text.
        { "<t>a &amp; b &#65; > ]]></t>",
            { { StartTag, "t", "", 0, 3 }, { Text, "", "a &amp; b &#65; > ]]>", 3, 24 }, { EndTag, "t", "", 24, 28 },
                { EndOfInput, "", "", 28, 28 } } },
        { "x<a/>y", { { Text, "", "x", 0, 1 }, { EmptyTag, "a", "", 1, 5 }, { Text, "", "y", 5, 6 }, { EndOfInput, "", "", 6, 6 } } },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>",
            { { Declaration, "xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0, 38 }, { Text, "", "\n", 38, 39 },
                { EmptyTag, "a", "", 39, 43 }, { EndOfInput, "", "", 43, 43 } } },
        { "<?xml?>", { { Declaration, "xml", "<?xml?>", 0, 7 }, { EndOfInput, "", "", 7, 7 } } },
        { "<?pi some data?>", { { ProcessingInstruction, "pi", "<?pi some data?>", 0, 16 }, { EndOfInput, "", "", 16, 16 } } },
        { "<?xml-stylesheet href='s'?>",
            { { ProcessingInstruction, "xml-stylesheet", "<?xml-stylesheet href='s'?>", 0, 27 }, { EndOfInput, "", "", 27, 27 } } },
        // Comments are not validated: "--" inside is fine.
        { "<!-- a -- b -->", { { Comment, "", "<!-- a -- b -->", 0, 15 }, { EndOfInput, "", "", 15, 15 } } },
        { "<!---->", { { Comment, "", "<!---->", 0, 7 }, { EndOfInput, "", "", 7, 7 } } },
        { "<a><![CDATA[<x>&]]></a>",
            { { StartTag, "a", "", 0, 3 }, { CData, "", "<![CDATA[<x>&]]>", 3, 19 }, { EndTag, "a", "", 19, 23 },
                { EndOfInput, "", "", 23, 23 } } },
        { "<!DOCTYPE html><html/>",
            { { Doctype, "", "<!DOCTYPE html>", 0, 15 }, { EmptyTag, "html", "", 15, 22 }, { EndOfInput, "", "", 22, 22 } } },
        // The internal subset may hold '>' and ']' in literals, comments and processing instructions.
        { "<!DOCTYPE a [<!ENTITY e \"x>]y\"><!-- ]> ' --><?p ]>?>]><a/>",
            { { Doctype, "", "<!DOCTYPE a [<!ENTITY e \"x>]y\"><!-- ]> ' --><?p ]>?>]>", 0, 54 }, { EmptyTag, "a", "", 54, 58 },
                { EndOfInput, "", "", 58, 58 } } },
        { "<!DOCTYPE a SYSTEM 'a>b.dtd'>", { { Doctype, "", "<!DOCTYPE a SYSTEM 'a>b.dtd'>", 0, 29 }, { EndOfInput, "", "", 29, 29 } } },
        // Bytes above 0x7F may appear in names.
        { "<\xC3\xA4:\xC3\xB6 x='\xE2\x82\xAC'/>", { { EmptyTag, "\xC3\xA4:\xC3\xB6", " x='\xE2\x82\xAC'", 0, 16 }, { EndOfInput, "", "", 16, 16 } } },
        { "<_a.b-c:d9/>", { { EmptyTag, "_a.b-c:d9", "", 0, 12 }, { EndOfInput, "", "", 12, 12 } } },
        // Open elements at the end of input are no error.
        { "<a><b>t", { { StartTag, "a", "", 0, 3 }, { StartTag, "b", "", 3, 6 }, { Text, "", "t", 6, 7 }, { EndOfInput, "", "", 7, 7 } } },
    };
    for (auto const& c : cases)
        expect_events(c.input, c.events);
}

TEST(Reader, SkipsByteOrderMark)
{
    // The three bytes of the mark are skipped but still counted, so the tag behind them runs from
    // 3 to 7.
    expect_events("\xEF\xBB\xBF<a/>", { { EmptyTag, "a", "", 3, 7 }, { EndOfInput, "", "", 7, 7 } });
    expect_events("\xEF\xBB\xBF", { { EndOfInput, "", "", 3, 3 } });
    // Only at the start; elsewhere the bytes are text.
    expect_events("<a>\xEF\xBB\xBF</a>",
        { { StartTag, "a", "", 0, 3 }, { Text, "", "\xEF\xBB\xBF", 3, 6 }, { EndTag, "a", "", 6, 10 }, { EndOfInput, "", "", 10, 10 } });
    // Half a mark is text.
    expect_events("\xEF\xBB<a/>", { { Text, "", "\xEF\xBB", 0, 2 }, { EmptyTag, "a", "", 2, 6 }, { EndOfInput, "", "", 6, 6 } });

    // The constructor already steps over the mark: the position is 3 before next() has been
    // called.
    Reader reader("\xEF\xBB\xBFx");
    EXPECT_EQ(reader.position(), 3u);
}

TEST(Reader, EventViewsPointIntoInput)
{
    // A named string, so that its address range can be compared with the views below.
    std::string const input = "<?xml version='1.0'?><a x='1'>t<!--c--><![CDATA[d]]><b/></a>";
    Reader reader(input);
    int count = 0;
    for (Event event = reader.next(); event.kind != EndOfInput; event = reader.next()) {
        ++count;
        for (std::string_view view : { event.name, event.data }) {
            // An empty view has no bytes to locate, and its pointer need not lie within the input.
            if (view.empty())
                continue;
            EXPECT_GE(view.data(), input.data());
            EXPECT_LE(view.data() + view.size(), input.data() + input.size());
        }
    }
    // Declaration, start tag, text, comment, CDATA section, empty tag and end tag. The count also
    // shows that the loop above did not end early.
    EXPECT_EQ(count, 7);
}

TEST(Reader, TracksDepth)
{
    // An empty tag opens nothing, so the depth stays 2 at "<c/>". An end tag has already closed
    // its element when its event is delivered, hence 1 and then 0.
    Reader reader("<a><b><c/></b></a>");
    std::vector<size_t> depths;
    for (Event event = reader.next(); event.kind != EndOfInput; event = reader.next())
        depths.push_back(reader.depth());
    EXPECT_EQ(depths, (std::vector<size_t> { 1, 2, 2, 1, 0 }));
}

TEST(Reader, WrongEndTagIsErrorAndClosesInnermostElement)
{
    // "</q>" meets the open r and closes it all the same. That leaves p innermost, so "</p>"
    // matches and only one error is reported.
    std::string_view const input = "<p><r>x</q></p><s/>";
    Reader reader(input);
    auto const events = read_all(reader);
    std::vector<Expected> const expected {
        { StartTag, "p", "", 0, 3 },
        { StartTag, "r", "", 3, 6 },
        { Text, "", "x", 6, 7 },
        { Error, "q", "", 7, 11 },
        { EndTag, "p", "", 11, 15 },
        { EmptyTag, "s", "", 15, 19 },
        { EndOfInput, "", "", 19, 19 },
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i);
        EXPECT_EQ(events[i].event.kind, expected[i].kind);
        EXPECT_EQ(events[i].event.name, expected[i].name);
        EXPECT_EQ(events[i].event.data, expected[i].data);
        EXPECT_EQ(events[i].event.offset, expected[i].offset);
        EXPECT_EQ(events[i].position, expected[i].position);
    }
    // The error position and message outlast the events after the error, so they can still be read
    // at the end of input.
    EXPECT_EQ(reader.error_position(), 7u);
    EXPECT_EQ(reader.error_message(), "unexpected end tag: q, expected: r");
    // A wrong end tag does not count as a failure, because the reader was able to go on.
    EXPECT_FALSE(reader.has_failed());
}

TEST(Reader, WrongEndTagsShiftTheRest)
{
    // A run closed by w:x: the run is closed by the reader, and then the paragraph's end tag
    // meets the paragraph.
    std::string_view const input = "<w:body><w:p><w:r></w:x></w:p></w:r></w:body >";
    // The name in the last error is "w:body" without the blank before '>', although the event
    // spans all ten bytes from 36 to 46.
    expect_events(input,
        {
            { StartTag, "w:body", "", 0, 8 },
            { StartTag, "w:p", "", 8, 13 },
            { StartTag, "w:r", "", 13, 18 },
            { Error, "w:x", "", 18, 24 },
            { EndTag, "w:p", "", 24, 30 },
            { Error, "w:r", "", 30, 36 },
            { Error, "w:body", "", 36, 46 },
            { EndOfInput, "", "", 46, 46 },
        });
    // The second error popped w:body, so its end tag has no open element left.
    Reader reader(input);
    // Strings rather than views, because each later error changes what error_message() reports.
    std::vector<std::string> messages;
    for (Event event = reader.next(); event.kind != EndOfInput; event = reader.next()) {
        if (event.kind == Error)
            messages.emplace_back(reader.error_message());
    }
    EXPECT_EQ(messages,
        (std::vector<std::string> {
            "unexpected end tag: w:x, expected: w:r",
            "unexpected end tag: w:r, expected: w:body",
            "unmatched end tag: w:body",
        }));
}

TEST(Reader, UnmatchedEndTagIsErrorAndReadingGoesOn)
{
    // "<a/>" leaves no element open, so "</b  >" has nothing to close. The error covers bytes 4 to
    // 10 and the next tag is read from there.
    Reader reader("<a/></b  ><c/>");
    auto const events = read_all(reader);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].event.kind, EmptyTag);
    EXPECT_EQ(events[1].event.kind, Error);
    EXPECT_EQ(events[1].event.name, "b");
    EXPECT_EQ(events[1].event.offset, 4u);
    EXPECT_EQ(events[1].position, 10u);
    EXPECT_EQ(events[2].event.kind, EmptyTag);
    EXPECT_EQ(events[2].event.name, "c");
    EXPECT_EQ(events[2].event.offset, 10u);
    EXPECT_EQ(events[3].event.kind, EndOfInput);
    // Still the offset of the end tag's '<', though two more events have been read since.
    EXPECT_EQ(reader.error_position(), 4u);
    EXPECT_EQ(reader.error_message(), "unmatched end tag: b");
}

TEST(Reader, NoErrorPositionWithoutError)
{
    Reader reader("<a><b/></a>");
    auto const events = read_all(reader);
    EXPECT_EQ(events.back().event.kind, EndOfInput);
    // An error at the very start, such as an unterminated "<a", also has position 0. The empty
    // message is what tells the two apart.
    EXPECT_EQ(reader.error_position(), 0u);
    EXPECT_EQ(reader.error_message(), "");
}

struct FatalCase {
    std::string_view input;
    // Where the fault lies, which may be inside the item. An unterminated item points to its '<',
    // an unterminated attribute value to its opening quote, and a bad character to that character.
    // In "<r><a b='x<y'/></r>" this is 10, the '<' within the value, while position stays at 3.
    uint64_t error_position;
    std::string_view message;
    uint64_t position; // where reading stopped: the '<' of the failed item
};

TEST(Reader, FatalErrorsStopAtExactOffset)
{
    // Markup after "<!" is matched byte by byte and case matters: "<![CDAT>" fails at 7, the first
    // byte to differ from "<![CDATA[", and "<!doctype" at 2. If the input ends while it still
    // fits, as in "<!", the markup counts as unterminated. "<!-->" is an unterminated comment
    // because the opening dashes do not serve as the closing ones too.
    std::vector<FatalCase> const cases {
        { "<", 0, "unterminated tag", 0 },
        { "<a", 0, "unterminated tag", 0 },
        { "<a b='1'", 0, "unterminated tag", 0 },
        { "<r>x<a b='>'", 4, "unterminated tag", 4 },
        { "< a/>", 1, "expected a name after '<'", 0 },
        { "<1/>", 1, "expected a name after '<'", 0 },
        { "<>", 1, "expected a name after '<'", 0 },
        { "<-a/>", 1, "expected a name after '<'", 0 },
        { "<r>a<=b</r>", 5, "expected a name after '<'", 4 },
        { "<a\"b\"/>", 2, "invalid character in tag name", 0 },
        { "<a=/>", 2, "invalid character in tag name", 0 },
        { "<a b='1' <c/>", 9, "'<' inside a tag", 0 },
        { "<a b='1>", 5, "unterminated attribute value", 0 },
        { "<a b=\"1'/>", 5, "unterminated attribute value", 0 },
        { "<r><a b='x<y'/></r>", 10, "'<' in an attribute value", 3 },
        { "<r>text</", 7, "unterminated end tag", 7 },
        { "<r></r", 3, "unterminated end tag", 3 },
        { "<r></r  ", 3, "unterminated end tag", 3 },
        { "<r></ r>", 5, "expected a name after '</'", 3 },
        { "<r></>", 5, "expected a name after '</'", 3 },
        { "<r></r x>", 7, "invalid character in end tag", 3 },
        { "<r></r/>", 6, "invalid character in end tag", 3 },
        { "<!-- x", 0, "unterminated comment", 0 },
        { "<!-->", 0, "unterminated comment", 0 },
        { "<a><![CDATA[x]]", 3, "unterminated CDATA section", 3 },
        { "<?pi x", 0, "unterminated processing instruction", 0 },
        { "<?", 0, "unterminated processing instruction", 0 },
        { "<?xml", 0, "unterminated processing instruction", 0 },
        { "<? x?>", 2, "expected a target after '<?'", 0 },
        { "<?a\"b?>", 3, "invalid character in processing instruction target", 0 },
        { "<!DOCTYPE a [", 0, "unterminated DOCTYPE", 0 },
        { "<!DOCTYPE a '>", 0, "unterminated DOCTYPE", 0 },
        { "<!DOCTYPE a [<!-- ]>", 0, "unterminated DOCTYPE", 0 },
        { "<!x>", 2, "invalid markup after '<!'", 0 },
        { "<!-x>", 3, "invalid markup after '<!'", 0 },
        { "<![CDAT>", 7, "invalid markup after '<!'", 0 },
        { "<!doctype html>", 2, "invalid markup after '<!'", 0 },
        { "<!", 0, "unterminated markup", 0 },
        { "<a>x<![CD", 4, "unterminated markup", 4 },
        { "\xEF\xBB\xBF<", 3, "unterminated tag", 3 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << c.input);
        Reader reader(c.input);
        auto const events = read_all(reader);
        // An error and the end at the least, which makes the index size() - 2 below valid.
        ASSERT_GE(events.size(), 2u);
        auto const& error = events[events.size() - 2];
        EXPECT_EQ(error.event.kind, Error);
        // For a fatal error the event's offset is that of the fault, not the start of the item it
        // belongs to.
        EXPECT_EQ(error.event.offset, c.error_position);
        EXPECT_EQ(reader.error_position(), c.error_position);
        EXPECT_EQ(reader.error_message(), c.message);
        EXPECT_EQ(reader.position(), c.position);
        // Set for each of these, unlike after a wrong end tag.
        EXPECT_TRUE(reader.has_failed());
        EXPECT_EQ(events.back().event.kind, EndOfInput);
        // The failing item gives one Error and the items before it none. Writing i + 2 < size()
        // avoids a subtraction that could wrap around in an unsigned type.
        for (size_t i = 0; i + 2 < events.size(); ++i)
            EXPECT_NE(events[i].event.kind, Error);
        // Nothing but the end follows.
        EXPECT_EQ(reader.next().kind, EndOfInput);
        // Asking again after a failure does not move the reader past the item it stopped at.
        EXPECT_EQ(reader.position(), c.position);
    }
}

TEST(Reader, EndOfInputRepeats)
{
    // The element is left open on purpose: reaching the end neither closes it nor makes an error
    // of it, so the depth is still 1 after repeated calls.
    Reader reader("<a>");
    EXPECT_EQ(reader.next().kind, StartTag);
    for (int i = 0; i < 3; ++i) {
        Event event = reader.next();
        EXPECT_EQ(event.kind, EndOfInput);
        EXPECT_EQ(event.offset, 3u);
    }
    EXPECT_EQ(reader.depth(), 1u);
}

TEST(Reader, DeepNestingNeedsNoRecursion)
{
    // Deep enough that a reader using a stack frame for each open element would risk overflowing
    // the call stack.
    constexpr size_t levels = 100000;
    std::string input;
    for (size_t i = 0; i < levels; ++i)
        input += "<a>";
    for (size_t i = 0; i < levels; ++i)
        input += "</a>";
    Reader reader(input);
    size_t starts = 0;
    size_t ends = 0;
    size_t max_depth = 0;
    for (Event event = reader.next(); event.kind != EndOfInput; event = reader.next()) {
        // The comparison adds 0 or 1.
        starts += event.kind == StartTag;
        ends += event.kind == EndTag;
        max_depth = std::max(max_depth, reader.depth());
    }
    EXPECT_EQ(starts, levels);
    EXPECT_EQ(ends, levels);
    // All elements are open at once after the last start tag, so the peak equals the number of
    // levels, and the matching end tags bring it back to 0.
    EXPECT_EQ(max_depth, levels);
    EXPECT_EQ(reader.depth(), 0u);
    EXPECT_EQ(reader.error_position(), 0u);
}

TEST(Reader, LongItemsCrossScanningBlocks)
{
    // Quotes, '>' and '<' at every offset within and across 16-byte blocks.
    for (size_t pad = 0; pad < 40; ++pad) {
        SCOPED_TRACE(testing::Message() << "pad: " << pad);
        std::string const value(pad, 'v');
        std::string const spaces(pad, ' ');
        // The quoted '>' must not end the tag, however far the padding pushes it. The data checked
        // below therefore runs on past it to just before the closing "/>".
        std::string const input = "<a" + spaces + " b='" + value + ">'" + spaces + "/>";
        Reader reader(input);
        Event event = reader.next();
        EXPECT_EQ(event.kind, EmptyTag);
        EXPECT_EQ(event.data, spaces + " b='" + value + ">'" + spaces);
        EXPECT_EQ(reader.next().kind, EndOfInput);

        // The same layout with '<' in the value, which is not allowed there even within quotes.
        std::string const bad = "<a" + spaces + " b='" + value + "<'/>";
        Reader bad_reader(bad);
        EXPECT_EQ(bad_reader.next().kind, Error);
        // Two bytes for "<a", the spaces, four for " b='", then the value. With a pad of 3 the '<'
        // is at 2 + 3 + 4 + 3 = 12.
        EXPECT_EQ(bad_reader.error_position(), 2 + pad + 4 + pad);
        EXPECT_EQ(bad_reader.error_message(), "'<' in an attribute value");
    }
}

TEST(Reader, EndTagsThatAlmostMatchTheOpenElement)
{
    struct Case {
        std::string_view input;
        std::string_view error;
        uint64_t error_position;
        // Depth straight after the error. A wrong name still closes the innermost element, while
        // an end tag that is unterminated or malformed leaves it open: "<nnn></nn>" gives 0 but
        // "<nnn></nnn " gives 1.
        size_t depth;
    };
    // The pairs differ as little as possible: a name one byte shorter or longer, a two-byte
    // character that differs in its second byte only, and names that share everything but the
    // prefix.
    std::vector<Case> const cases {
        { "<nnn></nn>", "unexpected end tag: nn, expected: nnn", 5, 0 },
        { "<nnn></nnnn>", "unexpected end tag: nnnn, expected: nnn", 5, 0 },
        { "<nnn></nnn ", "unterminated end tag", 5, 1 },
        { "<nnn></nnn/", "invalid character in end tag", 10, 1 },
        { "<\xC3\xA9></\xC3\xA8>", "unexpected end tag: \xC3\xA8, expected: \xC3\xA9", 4, 0 },
        { "<a:x><b:x></a:x>", "unexpected end tag: a:x, expected: b:x", 10, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        Reader reader(c.input);
        Event event;
        // Stops at the first error so that depth() shows the state at that point. The check for
        // the end keeps the loop finite if no error comes.
        do
            event = reader.next();
        while (event.kind != Error && event.kind != EndOfInput);
        EXPECT_EQ(event.kind, Error);
        EXPECT_EQ(reader.error_message(), c.error);
        EXPECT_EQ(reader.error_position(), c.error_position);
        EXPECT_EQ(reader.depth(), c.depth);
    }
    // A name of bytes above 0x7F, matched.
    Reader reader("<a><\xC3\xA9></\xC3\xA9></a>");
    // These two calls step over the start tags, so the third event is the inner end tag and the
    // outer element is still open after it.
    reader.next();
    reader.next();
    Event end = reader.next();
    EXPECT_EQ(end.kind, EndTag);
    EXPECT_EQ(end.name, "\xC3\xA9");
    EXPECT_EQ(reader.depth(), 1u);
}

TEST(Reader, EndTagsOfEveryNameSizeMatchedByteForByte)
{
    // Names of every size to past 16 bytes: the end tag as written, unterminated, with one
    // wrong byte at each place, and with white space before '>'.
    for (size_t size = 1; size <= 20; ++size) {
        // One repeated letter, so a comparison that is shifted or cut short can only be noticed
        // through the length or through the byte altered further down.
        std::string const name(size, 'n');
        SCOPED_TRACE(testing::Message() << "name size " << size);
        {
            std::string const input = "<" + name + "></" + name + ">";
            Reader reader(input);
            EXPECT_EQ(reader.next().kind, StartTag);
            Event end = reader.next();
            EXPECT_EQ(end.kind, EndTag);
            EXPECT_EQ(end.name, name);
            // The start tag takes the name and two brackets, so a name of 3 bytes puts the end tag
            // at 5.
            EXPECT_EQ(end.offset, size + 2);
            EXPECT_EQ(reader.position(), input.size());
            EXPECT_EQ(reader.depth(), 0u);
            EXPECT_EQ(reader.next().kind, EndOfInput);
        }
        {
            // The name matches but '>' does not follow at once. The blank is consumed without
            // becoming part of the name.
            std::string const input = "<" + name + "></" + name + " >";
            Reader reader(input);
            reader.next();
            Event end = reader.next();
            EXPECT_EQ(end.kind, EndTag);
            EXPECT_EQ(end.name, name);
            EXPECT_EQ(reader.position(), input.size());
        }
        {
            // The input stops on the last byte of the name. A matching name is not enough for an
            // EndTag: without the '>' it is an error at the tag's '<'.
            std::string const input = "<" + name + "></" + name;
            Reader reader(input);
            reader.next();
            Event error = reader.next();
            EXPECT_EQ(error.kind, Error);
            EXPECT_EQ(reader.error_message(), "unterminated end tag");
            EXPECT_EQ(reader.error_position(), size + 2);
        }
        // The altered name keeps its length, so only comparing every byte finds the difference.
        // Sizes 1 to 20 make 210 such inputs.
        for (size_t wrong = 0; wrong < size; ++wrong) {
            std::string other = name;
            other[wrong] = 'm';
            std::string const input = "<" + name + "></" + other + ">";
            Reader reader(input);
            reader.next();
            Event error = reader.next();
            EXPECT_EQ(error.kind, Error);
            // The event carries the name as written in the end tag, and the message below gives
            // both names.
            EXPECT_EQ(error.name, other);
            EXPECT_EQ(reader.error_message(), "unexpected end tag: " + other + ", expected: " + name);
            EXPECT_EQ(reader.error_position(), size + 2);
            // The wrong end tag has closed the only open element.
            EXPECT_EQ(reader.depth(), 0u);
        }
    }
}

}

}
