#pragma once

#include "docx/core/SimpleTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

class TextSink;

// An eight-digit hexadecimal number (ST_LongHexNumber), written back in upper case when set.
struct LongHex {
    uint32_t value { 0 };
    bool operator==(LongHex const&) const = default;
};

// An attribute read into a typed value together with its text as written, so that a value the
// reader does not understand, or would spell differently, is written back exactly as read.
template<typename Value>
struct KeptValue {
    // The attribute's text (escaped form) when the attribute is present.
    std::optional<std::string> raw;
    // The value as understood; nothing when the attribute is absent or not understood.
    std::optional<Value> value;

    bool present() const { return raw.has_value(); }
    Value value_or(Value fallback) const { return value ? *value : fallback; }
    bool operator==(KeptValue const&) const = default;
};

// The value a text stands for, or nothing when it does not parse. Instantiated for the value
// types of the styles, section and numbering records.
template<typename Value>
std::optional<Value> parse_kept(std::string_view text);

// The text a value is written as (escaped form).
template<typename Value>
std::string kept_text(Value const&);

template<typename Value>
void keep_value(KeptValue<Value>& field, std::string_view raw)
{
    field.raw.emplace(raw);
    field.value = parse_kept<Value>(raw);
}

// A value set by an edit; its text replaces the one read. Text values are given in escaped form.
template<typename Value>
void set_kept(KeptValue<Value>& field, Value value)
{
    field.raw = kept_text(value);
    field.value = std::move(value);
}

// ` name="text"` when the attribute is present.
void write_kept(TextSink&, std::string_view name, std::optional<std::string> const& raw);

template<typename Value>
void write_kept(TextSink& sink, std::string_view name, KeptValue<Value> const& field)
{
    write_kept(sink, name, field.raw);
}

}
