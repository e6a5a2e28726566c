#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace quarvel::stdx {

using ByteSpan = std::span<uint8_t const>;

// Whether `length` bytes from `offset` lie within `size` bytes; 64-bit arithmetic, so no offset
// and length taken from a file can wrap.
constexpr bool lies_within(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

// What the readers of one input may spend between them, as a sanitizer's context counts it:
// bounds checks, and nesting depth. Once either is spent, every read fails; so a reader that
// loops over a lying count, or recurses through a structure that points back into itself,
// stops after a bounded amount of work.
class ReadBudget {
public:
    static constexpr uint32_t default_depth = 256;
    static constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();

    explicit ReadBudget(uint64_t checks = unlimited, uint32_t max_depth = default_depth)
        : m_checks(checks)
        , m_max_depth(max_depth)
    {
    }

    // Spends `count` checks; false, for good, once there are not that many left.
    bool spend(uint64_t count = 1)
    {
        if (m_exhausted || count > m_checks) {
            m_exhausted = true;
            return false;
        }
        m_checks -= count;
        return true;
    }
    // One level deeper; false (the level not entered, the budget exhausted) past the limit.
    bool enter()
    {
        if (m_exhausted || m_depth >= m_max_depth) {
            m_exhausted = true;
            return false;
        }
        ++m_depth;
        return true;
    }
    void leave()
    {
        if (m_depth > 0)
            --m_depth;
    }

    bool exhausted() const { return m_exhausted; }
    uint32_t depth() const { return m_depth; }
    uint64_t checks_left() const { return m_exhausted ? 0 : m_checks; }

private:
    uint64_t m_checks;
    uint32_t m_max_depth;
    uint32_t m_depth { 0 };
    bool m_exhausted { false };
};

// A bounded cursor over bytes held in memory, for every reader of binary input from outside.
// A read lies within the bytes or fails; offsets and lengths are checked in 64-bit arithmetic,
// so no count taken from a file can wrap. A reader that failed once stays failed: later reads
// give 0 and empty views, so a caller may read a whole structure and look once. Readers made
// from a reader (`sub`, `take`) share its budget, and fail on their own.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::string_view bytes, ReadBudget* budget = nullptr)
        : m_data(reinterpret_cast<uint8_t const*>(bytes.data()))
        , m_size(bytes.size())
        , m_budget(budget)
    {
    }
    explicit ByteReader(std::span<uint8_t const> bytes, ReadBudget* budget = nullptr)
        : m_data(bytes.data())
        , m_size(bytes.size())
        , m_budget(budget)
    {
    }

    size_t size() const { return m_size; }
    size_t position() const { return m_position; }
    size_t remaining() const { return m_size - m_position; }
    bool at_end() const { return m_position == m_size; }
    bool ok() const { return !m_failed; }
    bool failed() const { return m_failed; }
    ReadBudget* budget() const { return m_budget; }
    // The bytes the reader reads, whole.
    std::string_view view() const { return { reinterpret_cast<char const*>(m_data), m_size }; }

    // Whether `length` bytes from `offset` lie within the bytes (a check spent); a false
    // answer does not fail the reader.
    bool has(uint64_t offset, uint64_t length);
    // Whether `length` more bytes follow the position.
    bool can_read(uint64_t length) { return has(m_position, length); }

    // At the position, moving past what they read.
    uint8_t u8() { return static_cast<uint8_t>(advance(1, u8_at(m_position))); }
    uint16_t u16le() { return static_cast<uint16_t>(advance(2, u16le_at(m_position))); }
    uint32_t u32le() { return static_cast<uint32_t>(advance(4, u32le_at(m_position))); }
    uint64_t u64le() { return advance(8, u64le_at(m_position)); }
    int16_t i16le() { return static_cast<int16_t>(u16le()); }
    int32_t i32le() { return static_cast<int32_t>(u32le()); }
    uint16_t u16be() { return static_cast<uint16_t>(advance(2, u16be_at(m_position))); }
    uint32_t u32be() { return static_cast<uint32_t>(advance(4, u32be_at(m_position))); }
    uint64_t u64be() { return advance(8, u64be_at(m_position)); }
    float f32le();
    float f32be();
    std::string_view bytes(uint64_t length);
    ByteSpan span(uint64_t length);
    bool skip(uint64_t length);
    // Moves to `offset` from the start (the end included).
    bool seek(uint64_t offset);
    // The next `length` bytes as a reader of their own, moved past.
    ByteReader take(uint64_t length);

    // At `offset` from the start; the position stays.
    uint8_t u8_at(uint64_t offset);
    uint16_t u16le_at(uint64_t offset);
    uint32_t u32le_at(uint64_t offset);
    uint64_t u64le_at(uint64_t offset);
    int16_t i16le_at(uint64_t offset) { return static_cast<int16_t>(u16le_at(offset)); }
    int32_t i32le_at(uint64_t offset) { return static_cast<int32_t>(u32le_at(offset)); }
    uint16_t u16be_at(uint64_t offset);
    uint32_t u32be_at(uint64_t offset);
    uint64_t u64be_at(uint64_t offset);
    float f32le_at(uint64_t offset);
    float f32be_at(uint64_t offset);
    std::string_view bytes_at(uint64_t offset, uint64_t length);
    ByteSpan span_at(uint64_t offset, uint64_t length);
    // The bytes from `offset`, `length` long, cut at the end (empty past it); never fails.
    ByteSpan clipped_at(uint64_t offset, uint64_t length);

    // Reads that may miss: the value, or `fallback` when it does not lie within; the reader
    // is not failed by a miss (a failed reader gives the fallback).
    uint8_t u8_or(uint64_t offset, uint8_t fallback = 0);
    uint16_t u16le_or(uint64_t offset, uint16_t fallback = 0);
    uint32_t u32le_or(uint64_t offset, uint32_t fallback = 0);
    // `length` bytes from `offset` as a reader of their own; a failed, empty reader (and this
    // one failed) when they do not lie within.
    ByteReader sub(uint64_t offset, uint64_t length);

    // A level deeper in the budget's depth while it lives; without a budget always entered.
    // A level past the limit fails the reader.
    class Nested {
    public:
        explicit Nested(ByteReader& reader)
            : m_budget(reader.m_budget)
        {
            m_entered = !m_budget || m_budget->enter();
            if (!m_entered)
                reader.m_failed = true;
        }
        ~Nested()
        {
            if (m_budget && m_entered)
                m_budget->leave();
        }
        Nested(Nested const&) = delete;
        Nested& operator=(Nested const&) = delete;
        bool entered() const { return m_entered; }
        explicit operator bool() const { return m_entered; }

    private:
        ReadBudget* m_budget;
        bool m_entered { false };
    };

private:
    // The bytes at `offset` when `length` of them lie within; null (the reader failed) else.
    uint8_t const* at(uint64_t offset, uint64_t length);
    uint64_t advance(uint64_t length, uint64_t value)
    {
        if (!m_failed)
            m_position += static_cast<size_t>(length);
        return value;
    }

    uint8_t const* m_data { nullptr };
    size_t m_size { 0 };
    size_t m_position { 0 };
    ReadBudget* m_budget { nullptr };
    bool m_failed { false };
};

}
