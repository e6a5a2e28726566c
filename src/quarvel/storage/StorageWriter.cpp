#include "quarvel/storage/StorageWriter.h"

#include "stdx/Utf8.h"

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
        if (m_needs_comma)
            m_out += ',';
        StorageWriter::append_string(m_out, name);
        m_out += ':';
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

void write_identity(JsonOut& json, Identity const& identity)
{
    json.begin('{');
    json.member("first_name");
    json.optional_string(identity.first_name);
    json.member("last_name");
    json.optional_string(identity.last_name);
    json.member("organization");
    json.optional_string(identity.organization);
    json.end('}');
}

void write_configuration(JsonOut& json, ProviderConfiguration const& configuration)
{
    json.begin('{');
    json.member("name");
    json.string(configuration.name);
    json.member("token");
    json.null();
    json.member("model");
    json.optional_string(configuration.model);
    json.member("url");
    json.string(configuration.url);
    json.member("query_parameters");
    json.begin('[');
    for (auto const& parameter : configuration.query_parameters) {
        json.begin('[');
        json.string(parameter.key);
        json.string(parameter.value);
        json.end(']');
    }
    json.end(']');
    json.member("location");
    if (configuration.location.kind == TokenLocation::Kind::File) {
        json.begin('{');
        json.member("File");
        json.string(configuration.location.path);
        json.end('}');
    } else {
        json.string("Memory");
    }
    json.member("payload_type");
    json.string(configuration.payload_type == PayloadType::Form ? "Form" : "Json");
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
    std::string out;
    out.reserve(1024);
    JsonOut json(out);
    json.begin('{');
    json.member("install_id");
    json.string(storage.install_id);
    json.member("folders");
    json.strings(storage.folders);
    json.member("files");
    json.strings(storage.files);
    json.member("language");
    json.optional_string(storage.language);
    json.member("identity");
    write_identity(json, storage.identity);
    json.member("organization");
    json.optional_string(storage.organization);
    json.member("dark_mode");
    json.boolean(storage.dark_mode);
    json.member("formatting_marks");
    json.boolean(storage.formatting_marks);
    json.member("blackline_mode");
    json.boolean(storage.blackline_mode);
    json.member("active_folder");
    json.optional_string(storage.active_folder);
    json.member("panels");
    json.begin('[');
    for (auto const& pane : storage.panels)
        json.strings(pane);
    json.end(']');
    json.member("provider");
    json.begin('{');
    json.member(provider_kind_name(storage.provider.kind));
    write_configuration(json, storage.provider.configuration);
    json.end('}');
    json.member("clean_exit");
    json.boolean(storage.clean_exit);
    json.member("openai_api_key");
    json.null();
    json.end('}');
    return out;
}

}
