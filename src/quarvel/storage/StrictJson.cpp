/*
 * Parses JSON through nlohmann's event interface and builds the value itself, so that repeated
 * names and deep nesting are refused as soon as they are met. The parser calls Builder for each
 * event, and a callback that returns false stops the parse with its reason in m_error.
 * StrictJson::parse then hands out either the finished root or that reason as a report.
 */
#include "quarvel/storage/StrictJson.h"

#include "stdx/Concat.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

using stdx::concat;

namespace {

using Json = nlohmann::json;

// Builds the value from the parser's events, refusing what the plain parser would let through.
class Builder final : public nlohmann::json_sax<Json> {
public:
    explicit Builder(size_t max_depth)
        : m_max_depth(max_depth)
    {
    }

    bool null() override { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) override { return put(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return put(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)) != nullptr; }
    bool number_float(number_float_t value, string_t const&) override { return put(Json(value)) != nullptr; }
    bool string(string_t& value) override { return put(Json(std::move(value))) != nullptr; }
    bool binary(binary_t&) override
    {
        m_error = "binary values are not JSON text";
        return false;
    }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        // put() has stored the earlier members by the time a new name arrives, so a repeat is
        // found here, before its value could overwrite the first.
        if (m_stack.back()->contains(name)) {
            m_error = concat({ "duplicate member `", name, "`" });
            return false;
        }
        m_key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& error) override
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 3: ..." without the tag.
        std::string_view text = error.what();
        if (auto tag_end = text.find("] "); text.starts_with("[json.exception.") && tag_end != std::string_view::npos)
            text.remove_prefix(tag_end + 2);
        m_error = std::string(text);
        return false;
    }

    Json take_root() { return std::move(m_root); }
    std::string const& error() const { return m_error; }

private:
    // Stores a value as the root, at the end of the open array, or under the name key() last kept.
    // The address returned is never null, so scalar events always let the parse go on; open()
    // keeps it.
    Json* put(Json value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    bool open(Json container)
    {
        // Counts the containers already open: with a limit of 2, [[1]] is read and [[[1]]] is
        // refused at its third bracket.
        if (m_stack.size() >= m_max_depth) {
            m_error = concat({ "nesting deeper than ", std::to_string(m_max_depth), " levels" });
            return false;
        }
        Json* slot = put(std::move(container));
        // The pointer stays valid while this container is open, because its parent gets no further
        // element until close() pops it.
        m_stack.push_back(slot);
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    size_t m_max_depth;
    Json m_root;
    // The open containers, outermost first, as pointers into m_root.
    std::vector<Json*> m_stack;
    std::string m_key;
    std::string m_error;
};

}

stdx::ErrorOr<nlohmann::json> StrictJson::parse(std::string_view text, size_t max_depth)
{
    Builder builder(max_depth);
    // The final true makes anything but white space after the value an error.
    bool accepted = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!accepted)
        return stdx::Report(builder.error().empty() ? std::string("unreadable JSON") : builder.error());
    return builder.take_root();
}

}
