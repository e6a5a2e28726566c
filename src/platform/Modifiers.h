#pragma once

#include <cstdint>

namespace quarvel::platform {

// Modifier keys held with a key press. On Linux the command modifier is Ctrl:
// a press with Ctrl held carries both `ctrl` and `command`.
class Modifiers {
public:
    static constexpr uint8_t alt_bit = 1;
    static constexpr uint8_t ctrl_bit = 2;
    static constexpr uint8_t shift_bit = 4;
    static constexpr uint8_t command_bit = 8;

    constexpr Modifiers() = default;

    static constexpr Modifiers none() { return Modifiers(0); }
    static constexpr Modifiers alt() { return Modifiers(alt_bit); }
    static constexpr Modifiers ctrl() { return Modifiers(ctrl_bit); }
    static constexpr Modifiers shift() { return Modifiers(shift_bit); }
    // Ctrl on Linux, named for what it means: the platform's command key.
    static constexpr Modifiers command() { return Modifiers(command_bit); }

    // From GLFW's modifier bits; Ctrl sets both ctrl and command. The Super key counts for nothing.
    static Modifiers from_glfw(int glfw_mods);

    constexpr Modifiers operator|(Modifiers other) const { return Modifiers(m_bits | other.m_bits); }
    constexpr bool operator==(Modifiers const&) const = default;

    constexpr bool has_alt() const { return m_bits & alt_bit; }
    constexpr bool has_ctrl() const { return m_bits & ctrl_bit; }
    constexpr bool has_shift() const { return m_bits & shift_bit; }
    constexpr bool has_command() const { return m_bits & command_bit; }
    // Ctrl or command: the same key on Linux.
    constexpr bool has_ctrl_or_command() const { return m_bits & (ctrl_bit | command_bit); }

    // Whether a press held with these modifiers answers a chord of `pattern`, whole: Ctrl (or
    // the command key, the same key here), Alt and Shift as the pattern has them, no more.
    bool matches(Modifiers pattern) const;

private:
    explicit constexpr Modifiers(uint8_t bits)
        : m_bits(bits)
    {
    }

    uint8_t m_bits { 0 };
};

}
