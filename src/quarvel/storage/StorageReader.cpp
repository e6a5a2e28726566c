#include "quarvel/storage/StorageReader.h"

#include "stdx/Concat.h"
#include "quarvel/storage/StrictJson.h"

#include <array>
#include <nlohmann/json.hpp>

namespace quarvel::app {

using stdx::concat;

namespace {

using Json = nlohmann::json;

char const* type_name(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "a number";
    }
}

stdx::Report type_error(std::string_view where, char const* expected, Json const& found)
{
    return stdx::Report(concat({ "`", where, "`: expected ", expected, ", found ", type_name(found) }));
}

// The members of a record, read from an object by name or from an array by position.
class Fields {
public:
    static stdx::ErrorOr<Fields> of(Json const& value, std::string_view where, std::span<char const* const> names)
    {
        std::string_view label = where.empty() ? std::string_view("settings") : where;
        if (value.is_array() && value.size() != names.size())
            return stdx::Report(concat({ "`", label, "`: expected ", std::to_string(names.size()), " values, found ", std::to_string(value.size()) }));
        if (!value.is_object() && !value.is_array())
            return type_error(label, "an object", value);
        return Fields(value, where, names);
    }

    // Nothing when the member is missing.
    Json const* find(size_t index) const
    {
        if (m_value.is_array())
            return &m_value[index];
        auto it = m_value.find(m_names[index]);
        return it == m_value.end() ? nullptr : &*it;
    }

    stdx::ErrorOr<Json const*> required(size_t index) const
    {
        if (auto const* value = find(index))
            return value;
        return stdx::Report(concat({ "missing member `", name(index), "`" }));
    }

    std::string name(size_t index) const
    {
        std::string text(m_where);
        if (!text.empty())
            text += '.';
        text += m_names[index];
        return text;
    }

    stdx::ErrorOr<std::string> string(size_t index) const
    {
        auto const* value = TRY(required(index));
        if (!value->is_string())
            return type_error(name(index), "a string", *value);
        return value->get_ref<std::string const&>();
    }

    // Missing and null read as nothing.
    stdx::ErrorOr<std::optional<std::string>> optional_string(size_t index) const
    {
        auto const* value = find(index);
        if (!value || value->is_null())
            return std::optional<std::string>();
        if (!value->is_string())
            return type_error(name(index), "a string or null", *value);
        return std::optional<std::string>(value->get_ref<std::string const&>());
    }

    stdx::ErrorOr<bool> boolean(size_t index) const
    {
        auto const* value = TRY(required(index));
        if (!value->is_boolean())
            return type_error(name(index), "a boolean", *value);
        return value->get<bool>();
    }

    stdx::ErrorOr<std::vector<std::string>> strings(size_t index) const
    {
        return string_list(*TRY(required(index)), name(index));
    }

    static stdx::ErrorOr<std::vector<std::string>> string_list(Json const& value, std::string const& where)
    {
        if (!value.is_array())
            return type_error(where, "an array of strings", value);
        std::vector<std::string> list;
        list.reserve(value.size());
        for (auto const& item : value) {
            if (!item.is_string())
                return type_error(where, "an array of strings", value);
            list.push_back(item.get_ref<std::string const&>());
        }
        return list;
    }

private:
    Fields(Json const& value, std::string_view where, std::span<char const* const> names)
        : m_value(value)
        , m_where(where)
        , m_names(names)
    {
    }

    Json const& m_value;
    std::string_view m_where;
    std::span<char const* const> m_names;
};

constexpr std::array<char const*, 3> identity_names { "first_name", "last_name", "organization" };
constexpr std::array<char const*, 7> configuration_names { "name", "token", "model", "url", "query_parameters", "location", "payload_type" };
constexpr std::array<char const*, 14> storage_names { "install_id", "folders", "files", "language", "identity", "organization",
    "dark_mode", "formatting_marks", "blackline_mode", "active_folder", "panels", "provider", "clean_exit", "openai_api_key" };

stdx::ErrorOr<Identity> read_identity(Json const& value)
{
    auto fields = TRY(Fields::of(value, "identity", identity_names));
    Identity identity;
    identity.first_name = TRY(fields.optional_string(0));
    identity.last_name = TRY(fields.optional_string(1));
    identity.organization = TRY(fields.optional_string(2));
    return identity;
}

// "Name", or an object whose one member is "Name" with null; the name must be one of `names`.
stdx::ErrorOr<std::string> read_unit_variant(Json const& value, std::string const& where, std::initializer_list<std::string_view> names)
{
    std::string name;
    if (value.is_string()) {
        name = value.get_ref<std::string const&>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        name = value.begin().key();
    } else {
        return type_error(where, "a name", value);
    }
    for (auto candidate : names) {
        if (candidate == name)
            return name;
    }
    return stdx::Report(concat({ "`", where, "`: unknown variant `", name, "`" }));
}

stdx::ErrorOr<TokenLocation> read_location(Json const& value, std::string const& where)
{
    if (value.is_object() && value.size() == 1 && value.begin().key() == "File") {
        auto const& path = value.begin().value();
        if (!path.is_string())
            return type_error(concat({ where, ".File" }), "a string", path);
        return TokenLocation::file(path.get_ref<std::string const&>());
    }
    if (value.is_string() && value.get_ref<std::string const&>() == "File")
        return stdx::Report(concat({ "`", where, "`: `File` needs a path" }));
    TRY(read_unit_variant(value, where, { "Memory" }));
    return TokenLocation::memory();
}

stdx::ErrorOr<std::vector<QueryParameter>> read_query_parameters(Json const& value, std::string const& where)
{
    if (!value.is_array())
        return type_error(where, "an array of pairs", value);
    std::vector<QueryParameter> parameters;
    for (auto const& pair : value) {
        auto texts = TRY(Fields::string_list(pair, where));
        if (texts.size() != 2)
            return stdx::Report(concat({ "`", where, "`: expected pairs of strings, found ", std::to_string(texts.size()), " values" }));
        parameters.push_back({ std::move(texts[0]), std::move(texts[1]) });
    }
    return parameters;
}

stdx::ErrorOr<ProviderConfiguration> read_configuration(Json const& value, std::string const& where)
{
    auto fields = TRY(Fields::of(value, where, configuration_names));
    ProviderConfiguration configuration;
    configuration.name = TRY(fields.string(0));
    configuration.token = TRY(fields.optional_string(1));
    configuration.model = TRY(fields.optional_string(2));
    configuration.url = TRY(fields.string(3));
    configuration.query_parameters = TRY(read_query_parameters(*TRY(fields.required(4)), fields.name(4)));
    configuration.location = TRY(read_location(*TRY(fields.required(5)), fields.name(5)));
    auto payload = TRY(read_unit_variant(*TRY(fields.required(6)), fields.name(6), { "Json", "Form" }));
    configuration.payload_type = payload == "Form" ? PayloadType::Form : PayloadType::Json;
    return configuration;
}

stdx::ErrorOr<Provider> read_provider(Json const& value)
{
    if (!value.is_object())
        return type_error("provider", "an object with one member", value);
    if (value.size() != 1)
        return stdx::Report(concat({ "`provider`: expected one member, found ", std::to_string(value.size()) }));
    auto const& name = value.begin().key();
    auto kind = provider_kind_from_name(name);
    if (!kind)
        return stdx::Report(concat({ "`provider`: unknown variant `", name, "`" }));
    Provider provider;
    provider.kind = *kind;
    provider.configuration = TRY(read_configuration(value.begin().value(), concat({ "provider.", name })));
    return provider;
}

stdx::ErrorOr<std::vector<std::vector<std::string>>> read_panels(Json const& value)
{
    if (!value.is_array())
        return type_error("panels", "an array of arrays", value);
    std::vector<std::vector<std::string>> panels;
    for (auto const& pane : value)
        panels.push_back(TRY(Fields::string_list(pane, "panels")));
    return panels;
}

}

stdx::ErrorOr<Storage> StorageReader::from_json(std::string_view text)
{
    auto root = TRY(StrictJson::parse(text));
    auto fields = TRY(Fields::of(root, "", storage_names));
    Storage storage;
    storage.install_id = TRY(fields.string(0));
    storage.folders = TRY(fields.strings(1));
    storage.files = TRY(fields.strings(2));
    storage.language = TRY(fields.optional_string(3));
    storage.identity = TRY(read_identity(*TRY(fields.required(4))));
    storage.organization = TRY(fields.optional_string(5));
    storage.dark_mode = TRY(fields.boolean(6));
    storage.formatting_marks = TRY(fields.boolean(7));
    storage.blackline_mode = TRY(fields.boolean(8));
    storage.active_folder = TRY(fields.optional_string(9));
    storage.panels = TRY(read_panels(*TRY(fields.required(10))));
    storage.provider = TRY(read_provider(*TRY(fields.required(11))));
    storage.clean_exit = TRY(fields.boolean(12));
    storage.openai_api_key = TRY(fields.optional_string(13));
    return storage;
}

}
