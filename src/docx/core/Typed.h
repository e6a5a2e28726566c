#pragma once

#include "docx/core/SimpleTypes.h"
#include "docx/core/Text.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

class TextSink;

// An attribute read into a typed value that keeps its text as written: a value the reader
// does not understand, or would spell differently ("+24", "ffffff", "12pt", "TRUE"), is
// written back exactly as read. A value that reads back from its own text keeps no text, so
// the common case costs eight bytes and no allocation. A value set by the program is
// written in its own text form.
//
// Value types: OnOff, the numbers (int64_t, uint64_t, uint32_t), the lengths of Measures.h,
// the hexadecimal numbers, HexColor and every word type; Typed<Text> holds a text as written.
//
// One word holds it all: zero when absent; a value in its own form in the upper seven bytes
// with the lowest bit set; else a text's arena piece (aligned to eight bytes) with the state
// in the bits below. A value kept with its text is read again from that text when asked for,
// and so is a 64-bit number too wide for seven bytes, kept in its own form.
template<typename T>
class Typed {
public:
    Typed() = default;
    // A value held in the word is copied with it; a kept text gets a piece of its own.
    Typed(Typed const& other)
        : m_bits(other.m_bits)
    {
        if (m_bits && !(m_bits & 1)) [[unlikely]]
            copy_text_of(other);
    }
    Typed(Typed&& other) noexcept
        : m_bits(other.m_bits)
    {
        other.m_bits = 0;
    }
    Typed& operator=(Typed const& other);
    Typed& operator=(Typed&& other) noexcept
    {
        if (this != &other) {
            release();
            m_bits = other.m_bits;
            other.m_bits = 0;
        }
        return *this;
    }
    ~Typed() { release(); }

    // The attribute's stored text (escaped form).
    static Typed read(std::string_view stored)
    {
        Typed typed;
        typed.m_bits = read_bits(stored);
        return typed;
    }
    // The same reading into this field, which must be absent (there is nothing to release).
    void read_into_absent(std::string_view stored)
    {
        assert(!present());
        m_bits = read_bits(stored);
    }
    static Typed of(T value);

    bool present() const { return m_bits != 0; }
    // Whether the text was understood (or the value was set).
    bool understood() const { return (m_bits & 1) || state() == State::ValueWithText || state() == State::OwnText; }
    // The value; nothing when absent or not understood.
    std::optional<T> value() const;
    T value_or(T fallback) const
    {
        auto held = value();
        return held ? *held : fallback;
    }
    // The text as it is written (escaped form); empty when absent.
    std::string text() const;
    // The text kept as written; empty when the value is written in its own form.
    std::string_view kept_text() const
    {
        State held = state();
        return held == State::ValueWithText || held == State::Text ? piece_text() : std::string_view();
    }

    void set(T value) { *this = of(value); }
    void reset() { *this = Typed(); }

    // ` name="text"` when present.
    void write(TextSink&, std::string_view name) const;

    bool operator==(Typed const&) const;

private:
    enum class State : uint8_t {
        Absent,
        Value,         // the value, written in its own form (held in the word)
        ValueWithText, // the value, written as kept
        Text,          // not understood, written as kept
        OwnText,       // the value, too wide for the word: its own form kept as text
    };
    static constexpr uint64_t state_mask = 7;

    State state() const
    {
        if (m_bits == 0)
            return State::Absent;
        if (m_bits & 1)
            return State::Value;
        // ValueWithText, Text and OwnText are held as 1, 2 and 3 above the lowest bit.
        return static_cast<State>(((m_bits & state_mask) >> 1) + 1);
    }
    std::string_view piece_text() const { return Text::view_of_piece(reinterpret_cast<char const*>(m_bits & ~state_mask)); }
    static uint64_t read_bits(std::string_view stored);
    void copy_text_of(Typed const& other);
    // read_bits for a text without a plain reading.
    static uint64_t read_other_bits(std::string_view stored);
    // The word of a text kept in `state` (not Absent nor Value).
    static uint64_t text_bits(State, std::string_view text);
    void hold_text(State state, std::string_view text)
    {
        release();
        m_bits = text_bits(state, text);
    }
    void release()
    {
        if (m_bits && !(m_bits & 1))
            Text::free_piece(reinterpret_cast<char*>(m_bits & ~state_mask));
        m_bits = 0;
    }

    uint64_t m_bits { 0 };
};

// A text attribute (a style id, a name) held as written: its arena piece, or one of two
// marks for absent and present but empty.
template<>
class Typed<Text> {
public:
    Typed() = default;
    Typed(Typed const& other)
        : m_bits(other.m_bits > present_empty ? reinterpret_cast<uintptr_t>(Text::share_piece(reinterpret_cast<char const*>(other.m_bits))) : other.m_bits)
    {
    }
    Typed(Typed&& other) noexcept
        : m_bits(other.m_bits)
    {
        other.m_bits = absent;
    }
    Typed& operator=(Typed const& other)
    {
        if (this != &other)
            *this = Typed(other);
        return *this;
    }
    Typed& operator=(Typed&& other) noexcept
    {
        if (this != &other) {
            release();
            m_bits = other.m_bits;
            other.m_bits = absent;
        }
        return *this;
    }
    ~Typed() { release(); }

    static Typed read(std::string_view stored)
    {
        Typed typed;
        typed.read_into_absent(stored);
        return typed;
    }
    // The same reading into this field, which must be absent.
    void read_into_absent(std::string_view stored)
    {
        assert(!present());
        // xml:space on most texts: one piece for all.
        char* piece = stored.size() == 8 && stored == "preserve" ? Text::of_static(preserve_piece).take_piece() : Text::piece_of(stored);
        m_bits = piece ? reinterpret_cast<uintptr_t>(piece) : present_empty;
    }
    // `escaped` in the stored form of attribute values.
    static Typed of(std::string_view escaped) { return read(escaped); }

    bool present() const { return m_bits != absent; }
    bool understood() const { return present(); }
    std::optional<std::string_view> value() const { return present() ? std::optional<std::string_view>(text()) : std::nullopt; }
    std::string_view value_or(std::string_view fallback) const { return present() ? text() : fallback; }
    std::string_view text() const { return m_bits > present_empty ? Text::view_of_piece(reinterpret_cast<char const*>(m_bits)) : std::string_view(); }

    void set(std::string_view escaped) { *this = of(escaped); }
    void reset() { *this = Typed(); }

    void write(TextSink&, std::string_view name) const;

    bool operator==(Typed const& other) const { return present() == other.present() && text() == other.text(); }
    // Present and holding that text.
    friend bool operator==(Typed const& typed, std::string_view text) { return typed.present() && typed.text() == text; }

private:
    static constexpr uintptr_t absent = 0;
    static constexpr uintptr_t present_empty = 1;

    void release()
    {
        if (m_bits > present_empty)
            Text::free_piece(reinterpret_cast<char*>(m_bits));
        m_bits = absent;
    }

    uintptr_t m_bits { absent };
};

// A toggle element's w:val (w:b, w:keepNext, the settings toggles): on without w:val;
// otherwise by the one on/off reading (on_off_text_is_on).
bool toggle_is_on(Typed<OnOff> const&);
// An on/off attribute (w:default, w:dirty): off when absent; otherwise the same reading.
bool on_off_is_on(Typed<OnOff> const&);

}
