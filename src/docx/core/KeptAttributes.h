#pragma once

#include "docx/core/Attribute.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;
struct StartTag;

// Attributes a record keeps without modelling them, in their order, held as one piece of
// attribute text (` name="value"` each, values as written, a double quote in a value as
// &quot;): one allocation for all of them, written back in one copy.
class KeptAttributes {
public:
    KeptAttributes() = default;

    // Every attribute of a start tag (checked as the reader walks them).
    static KeptAttributes read_all(StartTag const&, ElementReader&);
    void reserve(size_t bytes) { m_text.reserve(bytes); }

    bool empty() const { return m_text.empty(); }
    // The attribute text as it is written, from the blank before the first name.
    std::string_view text() const { return m_text; }

    // Appends one attribute; `stored_value` is an escaped attribute value (as read).
    void append(std::string_view name, std::string_view stored_value);
    // The stored value of the first attribute of that name.
    std::optional<std::string_view> find(std::string_view name) const;
    // Replaces the value of that attribute, or appends it.
    void set(std::string_view name, std::string_view stored_value);
    // Removes that attribute; false when there was none.
    bool remove(std::string_view name);
    // Every attribute, name and stored value, in order.
    Attributes list() const;

    void write(TextSink&) const;

    bool operator==(KeptAttributes const&) const = default;

private:
    std::string m_text;
};

}
