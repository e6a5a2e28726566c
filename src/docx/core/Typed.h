#pragma once

#include "docx/core/Arena.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/Text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quarvel::docx {

class TextSink;

// An attribute read into a typed value that keeps its text as written: a value the reader
// does not understand, or would spell differently ("+24", "ffffff", "12pt", "TRUE"), is
// written back exactly as read. A value that reads back from its own text is held in the
// field's eight bytes, with no allocation; a value with a text to keep (or too wide for
// those bytes) is held apart, in a piece of arena memory. A value set by the program is
// written in its own text form.
//
// Value types: OnOff, the numbers (int64_t, uint64_t, uint32_t), the lengths of Measures.h,
// the hexadecimal numbers, HexColor and every word type; Typed<Text> holds a text as written.
template<typename T>
class Typed {
public:
    Typed() = default;
    Typed(Typed const& other)
        : m_bits(other.copy_bits())
    {
    }
    Typed(Typed&& other) noexcept
        : m_bits(std::exchange(other.m_bits, 0))
    {
    }
    Typed& operator=(Typed const& other)
    {
        if (this != &other) {
            uintptr_t bits = other.copy_bits();
            release();
            m_bits = bits;
        }
        return *this;
    }
    Typed& operator=(Typed&& other) noexcept
    {
        if (this != &other) {
            release();
            m_bits = std::exchange(other.m_bits, 0);
        }
        return *this;
    }
    ~Typed() { release(); }

    // The attribute's stored text (escaped form).
    static Typed read(std::string_view stored);
    static Typed of(T value)
    {
        Typed typed;
        typed.m_bits = fits_inline(value) ? inline_bits(value) : apart_bits(State::Value, value, {});
        return typed;
    }

    bool present() const { return m_bits != 0; }
    // Whether the text was understood (or the value was set).
    bool understood() const
    {
        if (is_inline())
            return true;
        return m_bits && apart()->state != State::Text;
    }
    // The value; nothing when absent or not understood.
    std::optional<T> value() const { return understood() ? std::optional<T>(stored_value()) : std::nullopt; }
    T value_or(T fallback) const { return understood() ? stored_value() : fallback; }
    // The text as it is written (escaped form); empty when absent.
    std::string text() const;
    // The text kept as written; empty when the value is written in its own form.
    std::string_view kept_text() const { return m_bits && !is_inline() ? apart()->text.view() : std::string_view(); }

    void set(T value) { *this = of(value); }
    void reset() { *this = Typed(); }

    // ` name="text"` when present.
    void write(TextSink&, std::string_view name) const;

    friend bool operator==(Typed const& a, Typed const& b)
    {
        if (a.state() != b.state())
            return false;
        if (a.understood() && !(a.stored_value() == b.stored_value()))
            return false;
        return a.kept_text() == b.kept_text();
    }

private:
    enum class State : uint8_t {
        Absent,
        Value,         // the value, written in its own form
        ValueWithText, // the value, written as kept
        Text,          // not understood, written as kept
    };

    // A value held apart, with the text it keeps.
    struct Apart {
        T value {};
        State state { State::Absent };
        Text text;
    };

    static_assert(std::is_trivially_copyable_v<T>, "a typed value is copied as its bytes");
    static_assert(std::endian::native == std::endian::little);

    // The field's bits: 0 when absent; a value held inline shifted left by one with the
    // lowest bit set; else the address of its Apart piece (aligned to 8).
    static bool fits_inline(T value)
    {
        if constexpr (sizeof(T) < sizeof(uint64_t)) {
            return true;
        } else {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            // Whole numbers up to 2^62 in size: the top two bits agree.
            return (bits >> 62) == 0 || (bits >> 62) == 3;
        }
    }
    static uintptr_t inline_bits(T value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        return static_cast<uintptr_t>(bits << 1) | 1;
    }
    static uintptr_t apart_bits(State state, T value, std::string_view text)
    {
        auto* piece = arena_new<Apart>();
        piece->value = value;
        piece->state = state;
        piece->text = Text(text);
        return reinterpret_cast<uintptr_t>(piece);
    }

    bool is_inline() const { return (m_bits & 1) != 0; }
    Apart const* apart() const { return reinterpret_cast<Apart const*>(m_bits); }
    State state() const
    {
        if (!m_bits)
            return State::Absent;
        return is_inline() ? State::Value : apart()->state;
    }
    T stored_value() const
    {
        if (!is_inline())
            return apart()->value;
        T value {};
        uint64_t bits = static_cast<uint64_t>(m_bits);
        // Arithmetic shift: a negative 64-bit number keeps its sign.
        bits = static_cast<uint64_t>(static_cast<int64_t>(bits) >> 1);
        std::memcpy(static_cast<void*>(&value), &bits, sizeof(T));
        return value;
    }
    uintptr_t copy_bits() const
    {
        if (!m_bits || is_inline())
            return m_bits;
        return apart_bits(apart()->state, apart()->value, apart()->text.view());
    }
    void release()
    {
        if (m_bits && !is_inline())
            arena_delete(reinterpret_cast<Apart*>(m_bits));
        m_bits = 0;
    }

    uintptr_t m_bits { 0 };
};

// A text attribute (a style id, a name) held as written; an empty value is held too.
template<>
class Typed<Text> {
public:
    Typed() = default;

    static Typed read(std::string_view stored)
    {
        Typed typed;
        typed.m_text = Text::held(stored);
        return typed;
    }
    // `escaped` in the stored form of attribute values.
    static Typed of(std::string_view escaped) { return read(escaped); }

    bool present() const { return !m_text.empty(); }
    bool understood() const { return present(); }
    std::optional<std::string_view> value() const { return present() ? std::optional<std::string_view>(m_text.view()) : std::nullopt; }
    std::string_view value_or(std::string_view fallback) const { return present() ? m_text.view() : fallback; }
    std::string_view text() const { return m_text.view(); }

    void set(std::string_view escaped) { *this = of(escaped); }
    void reset() { *this = Typed(); }

    void write(TextSink&, std::string_view name) const;

    friend bool operator==(Typed const& a, Typed const& b) { return a.present() == b.present() && a.m_text.view() == b.m_text.view(); }
    // Present and holding that text.
    friend bool operator==(Typed const& typed, std::string_view text) { return typed.present() && typed.m_text.view() == text; }

private:
    Text m_text;
};

// A toggle element's w:val (w:b, w:keepNext, the settings toggles): on without w:val;
// otherwise by the one on/off reading (on_off_text_is_on).
bool toggle_is_on(Typed<OnOff> const&);
// An on/off attribute (w:default, w:dirty): off when absent; otherwise the same reading.
bool on_off_is_on(Typed<OnOff> const&);

}
