#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"
#include "docx/core/Text.h"
#include "xml/AttributeIterator.h"

#include <optional>
#include <string>
#include <string_view>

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

    // Gathers the attributes a record keeps while its start tag is walked. While they stand
    // in the tag as they are written (` name="value"`, one after the other) they are a span
    // of it, copied once at the end; otherwise they are spelt out apart.
    class Gatherer {
    public:
        explicit Gatherer(std::string_view raw_attributes)
            : m_raw(raw_attributes)
        {
        }

        void keep(xml::RawAttribute const& attribute)
        {
            char const* name = attribute.name.data();
            char const* after_name = name + attribute.name.size();
            if (!m_apart && attribute.quote == '"' && name > m_raw.data() && name[-1] == ' ' && (!m_end || m_end == name - 1)
                && attribute.value.data() == after_name + 2 && after_name[0] == '=') {
                if (!m_begin)
                    m_begin = name - 1;
                m_end = attribute.value.data() + attribute.value.size() + 1;
                return;
            }
            keep_apart(attribute);
        }
        // Whether any attribute was kept.
        bool holds_any() const { return m_begin || m_apart; }
        // What was kept, stored at its size, shared with the same attributes kept before
        // (`shared`); empty (and no call) when every attribute was taken.
        KeptAttributes finish(SharedTexts& shared) { return holds_any() ? finish_kept(shared) : KeptAttributes(); }
        // The same when holds_any().
        KeptAttributes finish_kept(SharedTexts&);

    private:
        void keep_apart(xml::RawAttribute const&);

        std::string_view m_raw;
        char const* m_begin { nullptr };
        char const* m_end { nullptr };
        // Attributes spelt out apart are gathered in a buffer of the thread's (`spelt_buffer`).
        bool m_apart { false };
    };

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
    Text m_text;
};

}
