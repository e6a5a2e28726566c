#include "docx/core/AttributeSteps.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/TextSink.h"
#include "docx/core/ValReading.h"

#include <limits>

namespace quarvel::docx {

RawAttributesWithChildren read_raw_attributes_with_children(StartTag const& tag, ElementReader& reader)
{
    return RawAttributesWithChildren { reader.read_all_attributes(tag), {} };
}

RawAttributes read_raw_attributes(StartTag const& tag, ElementReader& reader)
{
    return RawAttributes { reader.read_all_attributes(tag) };
}

RawAttributesWithChildren read_no_attributes(StartTag const& tag, ElementReader& reader)
{
    return RawAttributesWithChildren { reader.read_all_attributes(tag), {} };
}

ValAttribute<OnOff> read_on_off_val(StartTag const& tag, ElementReader& reader)
{
    return read_val<OnOff>(tag, reader, [](std::string_view text) -> std::optional<OnOff> {
        OnOff value = OnOff::parse(text);
        if (value.state() == OnOff::State::Unset)
            return std::nullopt;
        return value;
    });
}

ValAttribute<std::string> read_string_val(StartTag const& tag, ElementReader& reader)
{
    return read_val<std::string>(tag, reader, [](std::string_view text) { return std::optional<std::string>(std::string(text)); });
}

ValAttribute<int64_t> read_decimal_val(StartTag const& tag, ElementReader& reader)
{
    return read_val<int64_t>(tag, reader, [](std::string_view text) -> std::optional<int64_t> {
        auto value = DecimalNumber::from_str(text);
        if (value.is_error())
            return std::nullopt;
        return *value;
    });
}

ValAttribute<uint64_t> read_unsigned_val(StartTag const& tag, ElementReader& reader)
{
    return read_val<uint64_t>(tag, reader, [](std::string_view text) {
        return parse_unsigned_decimal(text, std::numeric_limits<uint64_t>::max());
    });
}

ValAttribute<uint32_t> read_measure_val(StartTag const& tag, ElementReader& reader)
{
    return read_val<uint32_t>(tag, reader, [](std::string_view text) -> std::optional<uint32_t> {
        auto value = parse_unsigned_decimal(text, std::numeric_limits<uint32_t>::max());
        if (!value)
            return std::nullopt;
        return static_cast<uint32_t>(*value);
    });
}

ValAttribute<ST_Jc> read_jc_val(StartTag const& tag, ElementReader& reader)
{
    return read_val<ST_Jc>(tag, reader, [](std::string_view text) { return parse_word<ST_Jc>(text); });
}

OnOff on_off_or_unset(ValAttribute<OnOff> const& attribute)
{
    return attribute.value_or(OnOff::State::Unset);
}

std::string string_or_empty(ValAttribute<std::string> const& attribute)
{
    return attribute.raw_val.value_or(std::string());
}

ST_Jc jc_or_left(ValAttribute<ST_Jc> const& attribute)
{
    return attribute.value_or(ST_Jc::Left);
}

template<typename Value>
void write_val_attributes(TextSink& sink, ValAttribute<Value> const& attribute)
{
    if (attribute.raw_val)
        write_attribute(sink, "w:val", *attribute.raw_val);
    write_attributes(sink, attribute.other);
}

template void write_val_attributes(TextSink&, ValAttribute<OnOff> const&);
template void write_val_attributes(TextSink&, ValAttribute<std::string> const&);
template void write_val_attributes(TextSink&, ValAttribute<int64_t> const&);
template void write_val_attributes(TextSink&, ValAttribute<uint64_t> const&);
template void write_val_attributes(TextSink&, ValAttribute<uint32_t> const&);
template void write_val_attributes(TextSink&, ValAttribute<ST_Jc> const&);

template<typename Value>
static std::string number_text(Value value)
{
    return std::to_string(value);
}

void set_val(ValAttribute<OnOff>& attribute, OnOff value)
{
    if (value.state() == OnOff::State::Unset) {
        attribute.val.reset();
        attribute.raw_val.reset();
        return;
    }
    attribute.val = value;
    attribute.raw_val = std::string(value.text());
}

void set_val(ValAttribute<std::string>& attribute, std::string escaped)
{
    attribute.raw_val = escaped;
    attribute.val = std::move(escaped);
}

void set_val(ValAttribute<int64_t>& attribute, int64_t value)
{
    attribute.val = value;
    attribute.raw_val = number_text(value);
}

void set_val(ValAttribute<uint64_t>& attribute, uint64_t value)
{
    attribute.val = value;
    attribute.raw_val = number_text(value);
}

void set_val(ValAttribute<uint32_t>& attribute, uint32_t value)
{
    attribute.val = value;
    attribute.raw_val = number_text(value);
}

void set_val(ValAttribute<ST_Jc>& attribute, ST_Jc value)
{
    attribute.val = value;
    attribute.raw_val = std::string(word_text(value));
}

}
