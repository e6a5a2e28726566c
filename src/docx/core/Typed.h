#pragma once

#include "docx/core/SimpleTypes.h"
#include "docx/core/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

class TextSink;

// An attribute read into a typed value that keeps its text as written: a value the reader
// does not understand, or would spell differently ("+24", "ffffff", "12pt", "TRUE"), is
// written back exactly as read. A value that reads back from its own text keeps no text, so
// the common case costs sixteen bytes and no allocation. A value set by the program is
// written in its own text form.
//
// Value types: OnOff, the numbers (int64_t, uint64_t, uint32_t), the lengths of Measures.h,
// the hexadecimal numbers, HexColor and every word type; Typed<Text> holds a text as written.
template<typename T>
class Typed {
public:
    Typed() = default;

    // The attribute's stored text (escaped form).
    static Typed read(std::string_view stored);
    static Typed of(T value)
    {
        Typed typed;
        typed.m_value = value;
        typed.m_state = State::Value;
        return typed;
    }

    bool present() const { return m_state != State::Absent; }
    // Whether the text was understood (or the value was set).
    bool understood() const { return m_state == State::Value || m_state == State::ValueWithText; }
    // The value; nothing when absent or not understood.
    std::optional<T> value() const { return understood() ? std::optional<T>(m_value) : std::nullopt; }
    T value_or(T fallback) const { return understood() ? m_value : fallback; }
    // The text as it is written (escaped form); empty when absent.
    std::string text() const;
    // The text kept as written; empty when the value is written in its own form.
    std::string_view kept_text() const { return m_text.view(); }

    void set(T value) { *this = of(value); }
    void reset() { *this = Typed(); }

    // ` name="text"` when present.
    void write(TextSink&, std::string_view name) const;

    bool operator==(Typed const&) const = default;

private:
    enum class State : uint8_t {
        Absent,
        Value,         // the value, written in its own form
        ValueWithText, // the value, written as kept
        Text,          // not understood, written as kept
    };

    T m_value {};
    State m_state { State::Absent };
    Text m_text;
};

// A text attribute (a style id, a name) held as written.
template<>
class Typed<Text> {
public:
    Typed() = default;

    static Typed read(std::string_view stored)
    {
        Typed typed;
        typed.m_text = Text(stored);
        typed.m_present = true;
        return typed;
    }
    // `escaped` in the stored form of attribute values.
    static Typed of(std::string_view escaped) { return read(escaped); }

    bool present() const { return m_present; }
    bool understood() const { return m_present; }
    std::optional<std::string_view> value() const { return m_present ? std::optional<std::string_view>(m_text.view()) : std::nullopt; }
    std::string_view value_or(std::string_view fallback) const { return m_present ? m_text.view() : fallback; }
    std::string_view text() const { return m_text.view(); }

    void set(std::string_view escaped) { *this = of(escaped); }
    void reset() { *this = Typed(); }

    void write(TextSink&, std::string_view name) const;

    bool operator==(Typed const&) const = default;
    // Present and holding that text.
    friend bool operator==(Typed const& typed, std::string_view text) { return typed.m_present && typed.m_text.view() == text; }

private:
    Text m_text;
    bool m_present { false };
};

// A toggle element's w:val (w:b, w:keepNext, the settings toggles): on without w:val;
// otherwise by the one on/off reading (on_off_text_is_on).
bool toggle_is_on(Typed<OnOff> const&);
// An on/off attribute (w:default, w:dirty): off when absent; otherwise the same reading.
bool on_off_is_on(Typed<OnOff> const&);

}
