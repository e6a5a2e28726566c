/*
 * Turns the JSON text of the settings file into a Storage record, either strictly, where the first
 * fault rejects everything, or by salvage, where each faulty member falls back to its default.
 * Both ways parse the text and hand the root to read_record, which visits the record's fields and
 * picks a read_value overload by field type; nested records come back through read_record. A
 * ReadState carries the chosen leniency and the list of faults down that path. The owners of the
 * panes sit beside the record's members and are read separately, after the panes are known.
 */
#include "quarvel/storage/StorageReader.h"

#include "stdx/StrictJson.h"
#include "stdx/Concat.h"

#include <nlohmann/json.hpp>
#include <type_traits>

namespace quarvel::app {

using stdx::concat;

namespace {

using Json = nlohmann::json;

// Applies to the members of a record, not to the elements of a list: one bad entry in an array
// makes the whole member fail.
enum class Leniency : uint8_t {
    // The first fault rejects the whole record.
    Strict,
    // A member that does not read keeps its default; the rest is kept.
    Salvage,
};

struct ReadState {
    Leniency leniency;
    // Collects the message of each member given up in a salvage; may be null, and the strict
    // readers leave it so.
    std::vector<std::string>* left_out { nullptr };
};

// Tells read_record whether a missing member means "no value" or is a fault.
template<typename T>
constexpr bool is_optional = false;
template<typename T>
constexpr bool is_optional<std::optional<T>> = true;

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
    // Integers, unsigned integers and floating-point numbers are separate types in the library;
    // all of them are reported alike.
    default:
        return "a number";
    }
}

// Names only the types, never the value found, so a secret in the wrong place does not reach the
// printed message.
stdx::Report type_error(std::string_view where, char const* expected, Json const& found)
{
    return stdx::Report(concat({ "`", where, "`: expected ", expected, ", found ", type_name(found) }));
}

// Declared ahead because the read_value overloads for Identity and Provider call it, while its
// definition calls them.
template<typename Record>
stdx::ErrorOr<void> read_record(Json const& value, std::string_view where, Record& record, ReadState& state);

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, std::string& out, ReadState&)
{
    if (!value.is_string())
        return type_error(where, "a string", value);
    out = value.get_ref<std::string const&>();
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, std::optional<std::string>& out, ReadState&)
{
    // Null is a valid value here and clears whatever default the member had.
    if (value.is_null()) {
        out.reset();
        return {};
    }
    if (!value.is_string())
        return type_error(where, "a string or null", value);
    out = value.get_ref<std::string const&>();
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, bool& out, ReadState&)
{
    if (!value.is_boolean())
        return type_error(where, "a boolean", value);
    out = value.get<bool>();
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, std::vector<std::string>& out, ReadState&)
{
    if (!value.is_array())
        return type_error(where, "an array of strings", value);
    out.clear();
    out.reserve(value.size());
    for (auto const& item : value) {
        if (!item.is_string())
            return type_error(where, "an array of strings", value);
        out.push_back(item.get_ref<std::string const&>());
    }
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, std::vector<std::vector<std::string>>& out, ReadState& state)
{
    if (!value.is_array())
        return type_error(where, "an array of arrays", value);
    out.clear();
    // Each pane is read straight into its new slot. A failure leaves `out` half filled, which is
    // harmless because read_record passes a copy and drops it on error.
    for (auto const& pane : value)
        TRY(read_value(pane, where, out.emplace_back(), state));
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, std::vector<QueryParameter>& out, ReadState& state)
{
    if (!value.is_array())
        return type_error(where, "an array of pairs", value);
    out.clear();
    for (auto const& pair : value) {
        std::vector<std::string> texts;
        TRY(read_value(pair, where, texts, state));
        // [["a", "1"]] gives one parameter, a with value 1; [["a"]] is rejected with "found 1
        // values".
        if (texts.size() != 2)
            return stdx::Report(concat({ "`", where, "`: expected pairs of strings, found ", std::to_string(texts.size()), " values" }));
        out.push_back({ std::move(texts[0]), std::move(texts[1]) });
    }
    return {};
}

// "Name", or an object whose one member is "Name" with null; the name must be one of `names`.
stdx::ErrorOr<std::string> read_unit_variant(Json const& value, std::string const& where, std::initializer_list<std::string_view> names)
{
    std::string name;
    if (value.is_string()) {
        name = value.get_ref<std::string const&>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        // {"Form": null} is thus read the same as "Form".
        name = value.begin().key();
    } else {
        return type_error(where, "a name", value);
    }
    for (auto candidate : names) {
        if (candidate == name)
            return name;
    }
    // The text found is not repeated: a damaged file may hold a secret in its place.
    return stdx::Report(concat({ "`", where, "`: unknown variant" }));
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, TokenLocation& out, ReadState&)
{
    // The one variant with a payload is handled before the plain names: {"File": "/x"} gives a
    // file location with path /x.
    if (value.is_object() && value.size() == 1 && value.begin().key() == "File") {
        auto const& path = value.begin().value();
        if (!path.is_string())
            return type_error(concat({ where, ".File" }), "a string", path);
        out = TokenLocation::file(path.get_ref<std::string const&>());
        return {};
    }
    // Without this check a bare "File" would be reported as an unknown variant, though only its
    // path is missing.
    if (value.is_string() && value.get_ref<std::string const&>() == "File")
        return stdx::Report(concat({ "`", where, "`: `File` needs a path" }));
    TRY(read_unit_variant(value, where, { "Memory" }));
    out = TokenLocation::memory();
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, PayloadType& out, ReadState&)
{
    auto name = TRY(read_unit_variant(value, where, { "Json", "Form" }));
    out = name == "Form" ? PayloadType::Form : PayloadType::Json;
    return {};
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, Identity& out, ReadState& state)
{
    // Passes the caller's state on, so in a salvage an identity keeps its readable members even
    // when others fail.
    return read_record(value, where, out, state);
}

stdx::ErrorOr<void> read_value(Json const& value, std::string const& where, Provider& out, ReadState&)
{
    if (!value.is_object())
        return type_error(where, "an object with one member", value);
    // The member's name is the kind and its value the configuration, so no member or several would
    // leave the kind undecided.
    if (value.size() != 1)
        return stdx::Report(concat({ "`", where, "`: expected one member, found ", std::to_string(value.size()) }));
    auto const& name = value.begin().key();
    auto kind = provider_kind_from_name(name);
    if (!kind)
        return stdx::Report(concat({ "`", where, "`: unknown variant `", name, "`" }));
    // Whole or not at all: a configuration pieced together could send a token elsewhere.
    ReadState strict { Leniency::Strict };
    // Built aside and moved to `out` only once complete, so a failed read never pairs a new kind
    // with an old configuration.
    Provider provider;
    provider.kind = *kind;
    TRY(read_record(value.begin().value(), concat({ where, ".", name }), provider.configuration, strict));
    out = std::move(provider);
    return {};
}

// The members of a record, from an object by name or from an array by position.
template<typename Record>
stdx::ErrorOr<void> read_record(Json const& value, std::string_view where, Record& record, ReadState& state)
{
    // A first pass only counts the fields. An array must have exactly that many values, which
    // keeps the access by position below within bounds.
    size_t count = 0;
    visit_fields(record, [&](std::string_view, auto&, Written) { ++count; });
    // The root record has an empty `where`; messages about it say "settings", while its members
    // are named without a prefix.
    std::string_view label = where.empty() ? std::string_view("settings") : where;
    if (value.is_array() && value.size() != count)
        return stdx::Report(concat({ "`", label, "`: expected ", std::to_string(count), " values, found ", std::to_string(value.size()) }));
    if (!value.is_object() && !value.is_array())
        return type_error(label, "an object", value);

    // The visit cannot be stopped from inside, so the first strict failure is remembered here and
    // the remaining fields are skipped.
    std::optional<stdx::Report> failure;
    size_t position = 0;
    visit_fields(record, [&](std::string_view name, auto& field, Written) {
        using Field = std::remove_reference_t<decltype(field)>;
        size_t const index = position++;
        if (failure)
            return;
        std::string member = where.empty() ? std::string(name) : concat({ where, ".", name });
        Json const* found = nullptr;
        if (value.is_array()) {
            found = &value[index];
        } else if (auto it = value.find(name); it != value.end()) {
            // Lookup goes from field to JSON, so members of the object that match no field are
            // passed over without a fault.
            found = &*it;
        }
        // Read aside, so a member that fails half way keeps its default whole.
        Field read_field = field;
        stdx::ErrorOr<void> read;
        if (found)
            read = read_value(*found, member, read_field, state);
        else if constexpr (is_optional<Field>)
            read_field.reset();
        else
            read = stdx::Report(concat({ "missing member `", member, "`" }));
        if (!read.is_error()) {
            field = std::move(read_field);
        } else if (state.leniency == Leniency::Strict) {
            failure = read.release_error();
        } else if (state.left_out) {
            // The visit goes on after this: with a bad member between two good ones, both good
            // ones are still set and one message is added.
            state.left_out->push_back(read.error().chain());
        }
    });
    if (failure)
        return std::move(*failure);
    return {};
}

// One owner: {"pid": number, "boot": text, "started": number}.
std::optional<platform::ProcessIdentity> read_owner(Json const& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto pid = value.find("pid");
    auto boot = value.find("boot");
    auto started = value.find("started");
    if (pid == value.end() || boot == value.end() || started == value.end())
        return std::nullopt;
    // `pid` may be any integer, while `started` must be a non-negative one, since it is kept
    // unsigned.
    if (!pid->is_number_integer() || !boot->is_string() || !started->is_number_unsigned())
        return std::nullopt;
    return platform::ProcessIdentity { pid->get<int64_t>(), boot->get<std::string>(), started->get<uint64_t>() };
}

// The result has exactly one slot per pane, matched by position, and an empty slot means no known
// owner. Faults here do not reject the record: with 3 panes and a list of 2 owners, all 3 slots
// come back empty.
PaneOwners read_owners(Json const& root, size_t panes)
{
    PaneOwners owners(panes);
    if (!root.is_object())
        return owners;
    auto found = root.find(pane_owners_member);
    if (found == root.end() || !found->is_array() || found->size() != panes)
        return owners;
    for (size_t i = 0; i < panes; ++i) {
        auto const& value = (*found)[i];
        // Null is the written form of a pane without an owner, not a fault.
        if (value.is_null())
            continue;
        owners[i] = read_owner(value);
        // A form not ours: none of it is trusted.
        if (!owners[i])
            return PaneOwners(panes);
    }
    return owners;
}

}

// For callers that have no use for the owners; the record is read just as strictly.
stdx::ErrorOr<Storage> StorageReader::from_json(std::string_view text)
{
    PaneOwners owners;
    return from_json(text, owners);
}

stdx::ErrorOr<Storage> StorageReader::from_json(std::string_view text, PaneOwners& owners)
{
    auto root = TRY(stdx::StrictJson::parse(text));
    ReadState state { Leniency::Strict };
    Storage storage;
    TRY(read_record(root, "", storage, state));
    // Must follow read_record, as the owner list is checked against the number of panes read. When
    // an earlier step fails, `owners` is left as the caller passed it.
    owners = read_owners(root, storage.panels.size());
    return storage;
}

StorageReader::Salvaged StorageReader::salvage(std::string_view text)
{
    Salvaged salvaged;
    auto root = stdx::StrictJson::parse_partial(text, salvaged.left_out);
    ReadState state { Leniency::Salvage, &salvaged.left_out };
    // Even in a salvage read_record fails when the root is neither an object nor an array of the
    // right length. The record then stays at its defaults and the reason joins the list.
    if (auto read = read_record(root, "", salvaged.storage, state); read.is_error())
        salvaged.left_out.push_back(read.error().chain());
    return salvaged;
}

}
