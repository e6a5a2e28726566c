#pragma once

#include "stdx/ErrorOr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::stdx {

enum class JsonNumbers : uint8_t {
    // Every number the grammar allows.
    AsWritten,
    // A number whose value lies past the range of a double is refused, as readers that keep
    // numbers as doubles refuse it ("1e999").
    Finite,
};

struct JsonRules {
    // Containers a skipped value may nest; the skip keeps its own stack and never recurses.
    size_t max_depth { 256 };
    JsonNumbers numbers { JsonNumbers::AsWritten };
};

// Reads JSON in one pass, value by value, without building a tree. Strings are unescaped into
// the caller's buffer; values a reader does not know are skipped without being decoded, but
// checked as strictly as the rest. Every error names its byte offset.
class JsonReader {
public:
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

    explicit JsonReader(std::string_view text, JsonRules rules = {})
        : m_text(text)
        , m_rules(rules)
    {
    }

    // The kind of the next value, after white space.
    Kind peek();
    size_t offset() const { return m_at; }

    // Containers: `enter_*` takes the opening bracket; `next_member` and `next_element` say
    // whether another item follows (taking the comma or the closing bracket). `first` starts
    // true and is kept by the caller for the container.
    ErrorOr<void> enter_object();
    ErrorOr<bool> next_member(bool& first, std::string& name);
    ErrorOr<void> enter_array();
    ErrorOr<bool> next_element(bool& first);

    ErrorOr<void> read_string(std::string& out);
    // Integers written without fraction or exponent, within the type's range.
    ErrorOr<uint64_t> read_unsigned();
    ErrorOr<int64_t> read_signed();
    // Any number; its text is returned.
    ErrorOr<std::string_view> read_number();
    // Takes `null` when it comes next.
    bool take_null();
    // Passes over one value of any kind; its text is returned.
    ErrorOr<std::string_view> skip_value();
    // Only white space may follow.
    ErrorOr<void> expect_end();

    Report error(std::string_view what) const;

private:
    void skip_space();
    ErrorOr<void> take(char expected);
    ErrorOr<std::string_view> scan_number();
    ErrorOr<void> scan_string(std::string* out);
    ErrorOr<void> scan_word(std::string_view word);
    template<typename Integer>
    ErrorOr<Integer> read_integer();

    std::string_view m_text;
    JsonRules m_rules;
    size_t m_at { 0 };
};

}
