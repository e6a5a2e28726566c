#pragma once

#include "docx/core/WordTypes.h"
#include "stdx/Color.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::docx {

class TextSink;

// The on/off type; keeps the word it was read from so it is written back the same.
class OnOff {
public:
    enum class State : uint8_t {
        True,
        False,
        On,
        Off,
        Zero,
        One,
        Unset, // present, with no recognised word
    };

    constexpr OnOff() = default;
    constexpr OnOff(State state)
        : m_state(state)
    {
    }

    static OnOff parse(std::string_view text);
    // "true", "false", "on", "off", "0", "1"; empty for Unset.
    std::string_view text() const;
    void fmt(TextSink&) const;

    State state() const { return m_state; }
    // Whether the value switches the property on; Unset is on (see on_off_text_is_on for
    // the text an Unset value was read from).
    bool is_on() const { return m_state == State::True || m_state == State::On || m_state == State::One || m_state == State::Unset; }

    bool operator==(OnOff const&) const = default;

private:
    State m_state { State::Unset };
};

// The one reading of an on/off text in every family: the six words of the standard say it
// themselves; any other spelling means off when it is "false", "off" or "0" in any case, and
// on otherwise ("TRUE", "yes", the empty text).
bool on_off_text_is_on(std::string_view);

// Signed 64-bit decimal: optional sign, one or more ASCII digits, nothing else.
struct DecimalNumber {
    static stdx::ErrorOr<int64_t> from_str(std::string_view);
    static void fmt(TextSink&, int64_t);
};

// Optional "+" then decimal digits, at most `max`; nothing when the text is not such a number.
std::optional<uint64_t> parse_unsigned_decimal(std::string_view, uint64_t max);
// Optional sign then decimal digits within the signed 32-bit range.
std::optional<int32_t> parse_signed_measure(std::string_view);

// The hexadecimal numbers as typed values (ST_UcharHexNumber, ST_ShortHexNumber,
// ST_LongHexNumber): written with 2, 4 and 8 upper-case digits.
struct UcharHex {
    uint8_t value { 0 };
    bool operator==(UcharHex const&) const = default;
    friend constexpr bool operator==(UcharHex hex, uint8_t number) { return hex.value == number; }
};
struct ShortHex {
    uint16_t value { 0 };
    bool operator==(ShortHex const&) const = default;
    friend constexpr bool operator==(ShortHex hex, uint16_t number) { return hex.value == number; }
};
struct LongHex {
    uint32_t value { 0 };
    bool operator==(LongHex const&) const = default;
    friend constexpr bool operator==(LongHex hex, uint32_t number) { return hex.value == number; }
};

struct UcharHexNumber {
    static stdx::ErrorOr<uint8_t> from_str(std::string_view);
    static void fmt(TextSink&, uint8_t);
};

struct ShortHexNumber {
    static stdx::ErrorOr<uint16_t> from_str(std::string_view);
    static void fmt(TextSink&, uint16_t);
};

struct LongHexNumber {
    static stdx::ErrorOr<uint32_t> from_str(std::string_view);
    static void fmt(TextSink&, uint32_t);
};

// A colour value: "auto" or six (or three, four, eight) hex digits.
struct HexColor {
    bool is_auto { true };
    stdx::Color color {};

    static HexColor from_str(std::string_view);
    // "auto" or six upper-case hex digits.
    std::string text() const;
    void fmt(TextSink&) const;

    bool operator==(HexColor const&) const = default;
};

// A date-time with a UTC offset, as comment dates are written.
struct DateTime {
    int32_t year { 1970 };
    uint8_t month { 1 }; // 1-12
    uint8_t day { 1 };   // 1-31
    uint8_t hour { 0 };
    uint8_t minute { 0 };
    uint8_t second { 0 };
    uint32_t nanosecond { 0 };
    int8_t offset_hours { 0 };
    int8_t offset_minutes { 0 };
    int8_t offset_seconds { 0 };

    // The text form; empty for a year outside 0-9999 or an offset with seconds.
    std::string text() const;
    void fmt(TextSink&) const;

    bool operator==(DateTime const&) const = default;
};

}
