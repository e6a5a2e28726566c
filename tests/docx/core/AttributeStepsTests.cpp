/*
 * Each case runs one attribute step over a single parsed start tag, then looks at the result from
 * two sides: the typed value it gives and the text it writes back. The run_step helper does the
 * parsing and written does the writing. Comparing the two shows that a value the step cannot
 * interpret falls back to a default while its original spelling is kept, until set_val replaces
 * it.
 */
#include "docx/core/AttributeSteps.h"
#include "docx/core/ElementReader.h"
#include "docx/core/TextSink.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::docx;

namespace {

// Runs one attribute step on the first tag of `xml`.
template<typename Step>
auto run_step(std::string const& xml, Step step, ReadContext* context_out = nullptr)
{
    // The reader and often the string behind `xml` are gone when the caller inspects the result,
    // so a step's result has to own its bytes rather than point into the input.
    xml::Reader reader(xml);
    ReadContext context;
    ElementReader elements(reader, context);
    auto event = reader.next();
    StartTag tag { event.name, event.data, event.kind == xml::EventKind::EmptyTag ? TagForm::Empty : TagForm::Open, event.offset };
    auto result = step(tag, elements);
    // Moved out only after the step has run, so that the diagnostics it noted are included.
    if (context_out)
        *context_out = std::move(context);
    return result;
}

// Each attribute comes with a leading space, so an empty string means that no attribute is written
// at all.
template<typename Value>
std::string written(ValAttribute<Value> const& attribute)
{
    TextSink sink;
    write_val_attributes(sink, attribute);
    return sink.take_buffer();
}

}

TEST(AttributeSteps, OnOffVal)
{
    struct Case {
        char const* xml;
        OnOff::State state;
        char const* written;
    };
    // Unset alone does not tell a missing value from an unknown one: `<w:b/>` and `TRUE` share
    // that state and differ only in the text written back. The match is case-sensitive.
    Case const cases[] = {
        { "<w:b/>", OnOff::State::Unset, "" },
        { "<w:b w:val=\"0\"/>", OnOff::State::Zero, " w:val=\"0\"" },
        { "<w:b w:val=\"off\"/>", OnOff::State::Off, " w:val=\"off\"" },
        { "<w:b w:val=\"TRUE\"/>", OnOff::State::Unset, " w:val=\"TRUE\"" },
        { "<w:b w:val=\"yes\"/>", OnOff::State::Unset, " w:val=\"yes\"" },
        { "<w:b w:val=\"1\" x:y=\"z\"/>", OnOff::State::One, " w:val=\"1\" x:y=\"z\"" },
    };
    for (auto const& c : cases) {
        auto result = run_step(c.xml, read_on_off_val);
        EXPECT_EQ(on_off_or_unset(result).state(), c.state) << c.xml;
        // Nothing is lost: the value as written and every other attribute come back.
        EXPECT_EQ(written(result), c.written) << c.xml;
    }
}

TEST(AttributeSteps, UnsignedAndMeasureVal)
{
    struct Case {
        char const* xml;
        uint64_t value;
    };
    // The whole value has to be a number, with at most a leading plus. No case spells out 0, so an
    // expected 0 means that no value was read: one past UINT64_MAX gives none rather than wrapping
    // round.
    Case const unsigned_cases[] = {
        { "<w:sz w:val=\"24\"/>", 24 }, { "<w:sz w:val=\"+24\"/>", 24 }, { "<w:sz w:val=\"-24\"/>", 0 },
        { "<w:sz w:val=\"24 \"/>", 0 }, { "<w:sz w:val=\"24pt\"/>", 0 }, { "<w:sz/>", 0 },
        { "<w:sz w:val=\"18446744073709551615\"/>", UINT64_MAX }, { "<w:sz w:val=\"18446744073709551616\"/>", 0 },
    };
    for (auto const& c : unsigned_cases)
        EXPECT_EQ(run_step(c.xml, read_unsigned_val).value_or(0), c.value) << c.xml;
    // A plain measure stops at 32 bits: 4294967295 is read, while 4294967296 gives no value but
    // keeps its text.
    EXPECT_EQ(run_step("<w:kern w:val=\"4294967295\"/>", read_measure_val).value_or(0), UINT32_MAX);
    auto too_large = run_step("<w:kern w:val=\"4294967296\"/>", read_measure_val);
    EXPECT_EQ(too_large.value_or(0), 0u);
    EXPECT_EQ(written(too_large), " w:val=\"4294967296\"");
    auto measure = run_step("<w:kern w:val=\"2.5cm\"/>", read_measure_val);
    EXPECT_EQ(written(measure), " w:val=\"2.5cm\"");
}

TEST(AttributeSteps, DecimalJcAndStringVal)
{
    EXPECT_EQ(run_step("<w:gridSpan w:val=\"x\"/>", read_decimal_val).value_or(0), 0);
    EXPECT_EQ(run_step("<w:ilvl w:val=\"-1\"/>", read_decimal_val).value_or(0), -1);
    EXPECT_EQ(jc_or_left(run_step("<w:jc/>", read_jc_val)), ST_Jc::Left);
    // An unknown alignment falls back to Left just as a missing one does; only the written text
    // still shows `justify`.
    auto justify = run_step("<w:jc w:val=\"justify\"/>", read_jc_val);
    EXPECT_EQ(jc_or_left(justify), ST_Jc::Left);
    EXPECT_EQ(written(justify), " w:val=\"justify\"");
    EXPECT_EQ(jc_or_left(run_step("<w:jc w:val=\"both\"/>", read_jc_val)), ST_Jc::Both);
    auto style = run_step("<w:pStyle/>", read_string_val);
    EXPECT_EQ(string_or_empty(style), "");
    EXPECT_EQ(string_or_empty(run_step("<w:pStyle w:val=\"Heading1\"/>", read_string_val)), "Heading1");
}

TEST(AttributeSteps, SetValReplacesTheText)
{
    // `24pt` is held as text because it is no number, so setting 28 has to drop that text or the
    // old spelling would be written.
    auto size = run_step("<w:sz w:val=\"24pt\"/>", read_unsigned_val);
    set_val(size, uint64_t(28));
    EXPECT_EQ(written(size), " w:val=\"28\"");
    auto toggle = run_step("<w:b w:val=\"0\"/>", read_on_off_val);
    // Setting the unset state takes the attribute away instead of writing an empty value.
    set_val(toggle, OnOff(OnOff::State::Unset));
    EXPECT_EQ(written(toggle), "");
}

TEST(AttributeSteps, OpaqueShapesKeepEveryAttribute)
{
    // Namespace declarations count as ordinary attributes, and values stay escaped: `&amp;` is not
    // decoded to `&`.
    auto square = run_step("<wp:wrapSquare wrapText=\"bothSides\" xmlns:x=\"urn:x\" v=\"&amp;\"/>", read_raw_attributes_with_children);
    ASSERT_EQ(square.attributes.size(), 3u);
    EXPECT_EQ(square.attributes[0], (Attribute { "wrapText", "bothSides" }));
    EXPECT_EQ(square.attributes[1], (Attribute { "xmlns:x", "urn:x" }));
    EXPECT_EQ(square.attributes[2], (Attribute { "v", "&amp;" }));
    auto alternate = run_step("<mc:AlternateContent xmlns:mc=\"urn:mc\">", read_no_attributes);
    ASSERT_EQ(alternate.attributes.size(), 1u);
    EXPECT_EQ(alternate.attributes[0].name, "xmlns:mc");
}

TEST(AttributeSteps, InvalidUtf8IsNotedAndKept)
{
    ReadContext context;
    auto raw = run_step("<x:a v=\"\xff\"/>", read_raw_attributes, &context);
    ASSERT_EQ(raw.attributes.size(), 1u);
    EXPECT_EQ(raw.attributes[0].value, "\xff");
    ASSERT_EQ(context.diagnostics.size(), 1u);
    EXPECT_EQ(context.diagnostics[0].error.message(), "attribute is not valid UTF-8 in: x:a");
}
