/*
 * Turns the settings record into compact JSON text, appended to one string. write_record walks the
 * record through visit_fields and hands each field to the write_value overload for its type; the
 * overloads for Identity and Provider call write_record again, so nested records take the same
 * path. All of them write through JsonOut, which holds the output string by reference and one flag
 * that decides where commas go. The pane owners come last, added by reopening the finished object.
 */
#include "quarvel/storage/StorageWriter.h"

#include "stdx/Utf8.h"

#include <algorithm>
#include <charconv>

namespace quarvel::app {

namespace {

class JsonOut {
public:
    explicit JsonOut(std::string& out)
        : m_out(out)
    {
    }

    void member(std::string_view name)
    {
        // The flag is false after an opening bracket and true after a finished value, so
        // {"a":1,"b":2} gets its comma before "b" and none before "a".
        if (m_needs_comma)
            m_out += ',';
        StorageWriter::append_string(m_out, name);
        m_out += ':';
        // The value that follows must not put a comma of its own after the colon.
        m_needs_comma = false;
    }

    void begin(char bracket)
    {
        separate();
        m_out += bracket;
        m_needs_comma = false;
    }
    void end(char bracket)
    {
        m_out += bracket;
        // A closed container is a finished value of its parent, so the next sibling needs a comma.
        m_needs_comma = true;
    }

    void string(std::string_view text)
    {
        separate();
        StorageWriter::append_string(m_out, text);
        m_needs_comma = true;
    }
    void optional_string(std::optional<std::string> const& text)
    {
        if (text)
            string(*text);
        else
            literal("null");
    }
    void boolean(bool value) { literal(value ? "true" : "false"); }
    template<typename Integer>
    void number(Integer value)
    {
        // Room for any 64-bit integer: the longest, -9223372036854775808, takes 20 characters, so
        // to_chars cannot run out of space.
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        literal(std::string_view(digits, static_cast<size_t>(end - digits)));
    }
    void null() { literal("null"); }

    void strings(std::vector<std::string> const& list)
    {
        begin('[');
        for (auto const& text : list)
            string(text);
        end(']');
    }

private:
    void separate()
    {
        if (m_needs_comma)
            m_out += ',';
    }
    void literal(std::string_view text)
    {
        separate();
        m_out += text;
        m_needs_comma = true;
    }

    std::string& m_out;
    bool m_needs_comma { false };
};

void write_value(JsonOut& json, std::string const& text)
{
    json.string(text);
}

void write_value(JsonOut& json, std::optional<std::string> const& text)
{
    json.optional_string(text);
}

void write_value(JsonOut& json, bool value)
{
    json.boolean(value);
}

void write_value(JsonOut& json, std::vector<std::string> const& list)
{
    json.strings(list);
}

void write_value(JsonOut& json, std::vector<std::vector<std::string>> const& lists)
{
    json.begin('[');
    for (auto const& list : lists)
        json.strings(list);
    json.end(']');
}

void write_value(JsonOut& json, std::vector<QueryParameter> const& parameters)
{
    json.begin('[');
    for (auto const& parameter : parameters) {
        json.begin('[');
        json.string(parameter.key);
        json.string(parameter.value);
        json.end(']');
    }
    json.end(']');
}

// A file location becomes {"File":"<path>"}; every other kind becomes the bare string "Memory",
// and its path is not written.
void write_value(JsonOut& json, TokenLocation const& location)
{
    if (location.kind == TokenLocation::Kind::File) {
        json.begin('{');
        json.member("File");
        json.string(location.path);
        json.end('}');
    } else {
        json.string("Memory");
    }
}

void write_value(JsonOut& json, PayloadType type)
{
    json.string(type == PayloadType::Form ? "Form" : "Json");
}

// Declared ahead because the Identity and Provider overloads call it, while its definition calls
// write_value in turn.
template<typename Record>
void write_record(JsonOut& json, Record const& record);

void write_value(JsonOut& json, Identity const& identity)
{
    write_record(json, identity);
}

// An object with a single member, named after the kind, whose value is the configuration record.
void write_value(JsonOut& json, Provider const& provider)
{
    json.begin('{');
    json.member(provider_kind_name(provider.kind));
    write_record(json, provider.configuration);
    json.end('}');
}

// Every member in the record's order; secrets as null.
template<typename Record>
void write_record(JsonOut& json, Record const& record)
{
    json.begin('{');
    visit_fields(record, [&](std::string_view name, auto const& field, Written written) {
        json.member(name);
        // The name is already out, so a secret stays visible as a member with null while its value
        // is not passed on.
        if (written == Written::Null)
            json.null();
        else
            write_value(json, field);
    });
    json.end('}');
}

}

void StorageWriter::append_string(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t offset = 0;
    while (offset < text.size()) {
        auto decoded = stdx::decode_utf8(text, offset);
        // One undecodable byte gives one replacement character and decoding resumes at the next
        // byte, so the loop always advances: "a", 0xFF, "b" gives three characters.
        if (!decoded) {
            out += "\xEF\xBF\xBD";
            ++offset;
            continue;
        }
        char32_t c = decoded->code_point;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out.append(text.substr(offset, decoded->length));
            }
        }
        offset += decoded->length;
    }
    out += '"';
}

std::string StorageWriter::to_json(Storage const& storage)
{
    // Empty owners take the early return in the other overload: either the counts differ, or both
    // are zero and no owner is known.
    return to_json(storage, {});
}

std::string StorageWriter::to_json(Storage const& storage, PaneOwners const& owners)
{
    std::string out;
    out.reserve(1024);
    JsonOut json(out);
    write_record(json, storage);
    // Owners are matched to panes by position alone, so a list of another length is dropped whole.
    if (owners.size() != storage.panels.size() || std::none_of(owners.begin(), owners.end(), [](auto const& owner) { return owner.has_value(); }))
        return out;
    // One member more, inside the record's object.
    out.pop_back();
    // The record's closing brace is off, and the comma is written by hand because a new JsonOut
    // starts with none pending. The record must have written at least one member before this.
    out += ',';
    JsonOut more(out);
    more.member(pane_owners_member);
    more.begin('[');
    for (auto const& owner : owners) {
        if (!owner) {
            more.null();
            continue;
        }
        more.begin('{');
        more.member("pid");
        more.number(owner->pid);
        more.member("boot");
        more.string(owner->boot);
        more.member("started");
        more.number(owner->started);
        more.end('}');
    }
    more.end(']');
    out += '}';
    return out;
}

}
