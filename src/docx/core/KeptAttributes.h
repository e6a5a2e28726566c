#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"
#include "docx/core/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The attributes a record keeps without modelling them, in their order: one piece of text
// (` name="value"` each, values as written, a double quote in a value as &quot;) that is
// written back in one copy. No attributes cost a null pointer.
class KeptAttributes {
public:
    KeptAttributes() = default;

    // Every attribute of a start tag (checked as the reader walks them).
    static KeptAttributes read_all(StartTag const&, ElementReader&);
    // Every attribute that `take(name, value)` does not claim: it stores those its record
    // models and returns true for them.
    template<typename Take>
    static KeptAttributes read(StartTag const& tag, ElementReader& reader, Take&& take)
    {
        if (tag.raw_attributes.empty())
            return {};
        return read_filtered(
            tag, reader,
            [](void* context, std::string_view name, std::string_view value) {
                return (*static_cast<std::remove_reference_t<Take>*>(context))(name, value);
            },
            &take);
    }

    bool empty() const { return m_text.empty(); }
    // The attribute text as it is written, from the blank before the first name.
    std::string_view text() const { return m_text.view(); }

    // Appends one attribute; `stored_value` is an escaped attribute value (as read).
    void append(std::string_view name, std::string_view stored_value);
    // The stored value of the first attribute of that name.
    std::optional<std::string_view> find(std::string_view name) const;
    // Its value as a decimal number; nothing when absent or not one.
    std::optional<int64_t> find_decimal(std::string_view name) const;
    // Replaces the value of that attribute, or appends it.
    void set(std::string_view name, std::string_view stored_value);
    // Removes that attribute; false when there was none.
    bool remove(std::string_view name);
    // Every attribute, name and stored value, in order.
    Attributes list() const;
    static KeptAttributes from(Attributes const&);

    void write(TextSink&) const;

    bool operator==(KeptAttributes const&) const = default;

private:
    using Filter = bool (*)(void* context, std::string_view name, std::string_view value);
    static KeptAttributes read_filtered(StartTag const&, ElementReader&, Filter, void* context);

    Text m_text;
};

}
