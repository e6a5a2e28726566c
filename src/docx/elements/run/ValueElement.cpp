/*
 * Reads and writes elements that carry their value in w:val, holding the understood value (`val`)
 * beside the text as written (`raw_val`). A read_value specialization for each value type picks
 * the parser. Writing uses only `raw_val` and the other attributes, so a change made to `val`
 * alone does not reach the output.
 */
#include "docx/elements/run/ValueElement.h"

#include "docx/core/ElementWriter.h"
#include "docx/core/TextSink.h"
#include "docx/core/ValReading.h"
#include "docx/elements/run/AttributeValue.h"

namespace quarvel::docx {

template<>
ValAttribute<OnOff> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_on_off_val(tag, reader);
}

template<>
ValAttribute<std::string> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_string_val(tag, reader);
}

template<>
ValAttribute<ST_Jc> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_jc_val(tag, reader);
}

// A second try for text the number reader did not understand: it is parsed as a measure and stored
// in half-points. Nothing changes when `val` is already set or w:val is absent, and `raw_val`
// stays as it was, so the element is written back with its own text.
template<typename Number>
static void convert_measure(ValAttribute<Number>& attribute)
{
    if (attribute.val || !attribute.raw_val)
        return;
    if (auto half_points = half_points_from_measure(*attribute.raw_val))
        attribute.val = static_cast<Number>(*half_points);
}

template<>
ValAttribute<uint64_t> read_value(StartTag const& tag, ElementReader& reader)
{
    auto attribute = read_unsigned_val(tag, reader);
    convert_measure(attribute);
    return attribute;
}

template<>
ValAttribute<uint32_t> read_value(StartTag const& tag, ElementReader& reader)
{
    auto attribute = read_measure_val(tag, reader);
    convert_measure(attribute);
    return attribute;
}

template<>
ValAttribute<ST_VerticalAlignRun> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_val<ST_VerticalAlignRun>(tag, reader, parse_word<ST_VerticalAlignRun>);
}

template<>
ValAttribute<ST_HighlightColor> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_val<ST_HighlightColor>(tag, reader, parse_word<ST_HighlightColor>);
}

template<>
ValAttribute<ST_Underline> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_val<ST_Underline>(tag, reader, parse_word<ST_Underline>);
}

template<>
ValAttribute<HexColor> read_value(StartTag const& tag, ElementReader& reader)
{
    return read_val<HexColor>(tag, reader, parse_color);
}

template<typename Value>
stdx::ErrorOr<void> write_value_element(TextSink& sink, std::string_view name, ValAttribute<Value> const& attribute)
{
    write_start(sink, name);
    // Does not depend on `val`: a value that was not understood is still written back, and an
    // absent w:val stays absent.
    if (attribute.raw_val)
        write_attribute(sink, "w:val", *attribute.raw_val);
    write_attributes(sink, attribute.other);
    write_empty_close(sink);
    return sink.status();
}

// The template's body is in this file, so a value type written from elsewhere needs its
// instantiation here or linking fails.
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<OnOff> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<std::string> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<ST_Jc> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<uint64_t> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<uint32_t> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<ST_VerticalAlignRun> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<ST_HighlightColor> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<ST_Underline> const&);
template stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view, ValAttribute<HexColor> const&);

// Folds only ASCII capitals, and only in `text`; `lower` must already be lower case.
static bool equals_ignoring_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

// An element without w:val is on. Text that was not understood also counts as on, unless it spells
// false or off in any case: with `val` empty, "OFF" gives false and "maybe" gives true.
bool toggle_is_on(ValAttribute<OnOff> const& attribute)
{
    if (attribute.val)
        return attribute.val->is_on();
    if (!attribute.raw_val)
        return true;
    std::string_view text = *attribute.raw_val;
    return !(equals_ignoring_case(text, "false") || equals_ignoring_case(text, "off"));
}

// Both forms are set together, since `val` is what callers read and `raw_val` is what gets
// written.
void set_val(ValAttribute<HexColor>& attribute, HexColor color)
{
    attribute.val = color;
    attribute.raw_val = color.text();
}

}
