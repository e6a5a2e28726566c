#pragma once

#include "stdx/ErrorOr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::dms {

// Reads the service's JSON replies in one pass, value by value, without building a tree.
// Strings are unescaped into the caller's buffer; values a record does not know are skipped
// without being decoded. Every error names its byte offset.
class JsonReader {
public:
    static constexpr size_t max_depth = 256;

    enum class Kind : uint8_t {
        Object,
        Array,
        String,
        Number,
        True,
        False,
        Null,
        // No value starts here (the end of the text, or a byte no value starts with).
        None,
    };

    explicit JsonReader(std::string_view text)
        : m_text(text)
    {
    }

    // The kind of the next value, after white space.
    Kind peek();
    size_t offset() const { return m_at; }

    // Containers: `enter_*` takes the opening bracket; `next_member` and `next_element` say
    // whether another item follows (taking the comma or the closing bracket). `first` starts
    // true and is kept by the caller for the container.
    stdx::ErrorOr<void> enter_object();
    stdx::ErrorOr<bool> next_member(bool& first, std::string& name);
    stdx::ErrorOr<void> enter_array();
    stdx::ErrorOr<bool> next_element(bool& first);

    stdx::ErrorOr<void> read_string(std::string& out);
    // Integers written without fraction or exponent, within the type's range.
    stdx::ErrorOr<uint64_t> read_unsigned();
    stdx::ErrorOr<int64_t> read_signed();
    // Takes `null` when it comes next.
    bool take_null();
    // Passes over one value of any kind; its text is returned.
    stdx::ErrorOr<std::string_view> skip_value();
    // Only white space may follow.
    stdx::ErrorOr<void> expect_end();

    stdx::Report error(std::string_view what) const;

private:
    void skip_space();
    stdx::ErrorOr<void> take(char expected);
    stdx::ErrorOr<std::string_view> scan_number();
    stdx::ErrorOr<void> scan_string(std::string* out);
    stdx::ErrorOr<void> scan_word(std::string_view word);
    template<typename Integer>
    stdx::ErrorOr<Integer> read_integer();

    std::string_view m_text;
    size_t m_at { 0 };
};

}
