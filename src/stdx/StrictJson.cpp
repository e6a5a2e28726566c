#include "stdx/StrictJson.h"

#include "stdx/Concat.h"
#include "stdx/Utf8.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::stdx {



namespace {

using Json = nlohmann::json;

enum class Faults : uint8_t {
    // The first fault ends the parse.
    Refuse,
    // Duplicates and values nested too deep are passed over; only a syntax error ends it.
    PassOver,
};

// Builds the value from the parser's events, refusing (or passing over) what the plain parser
// would let through.
class Builder final : public nlohmann::json_sax<Json> {
public:
    Builder(size_t max_depth, Faults faults)
        : m_max_depth(max_depth)
        , m_faults(faults)
    {
    }

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
    bool number_float(number_float_t value, string_t const&) override { return put(Json(value)); }
    bool string(string_t& value) override { return put(Json(std::move(value))); }
    bool binary(binary_t&) override { return fault("binary values are not JSON text"); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        if (m_skipped_depth > 0)
            return true;
        m_keys.back() = name;
        if (m_stack.back()->contains(name)) {
            m_skip_next = true;
            return fault(concat({ "duplicate member `", name, "`" }));
        }
        m_key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, std::string const& last_token, nlohmann::detail::exception const& error) override
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error ...;
        // last read: '<token>'": the place as a byte offset and the member, and never the
        // text read, which may be a secret.
        std::string_view text = error.what();
        if (auto place_end = text.find(": "); place_end != std::string_view::npos)
            text.remove_prefix(place_end + 2);
        std::string description(text);
        std::string const echoed = concat({ "; last read: '", last_token, "'" });
        if (auto at = description.find(echoed); at != std::string::npos)
            description.erase(at, echoed.size());
        std::string member = member_path();
        m_faults_seen.push_back(concat({ "parse error at byte ", std::to_string(position > 0 ? position - 1 : 0), member.empty() ? "" : concat({ " in `", member, "`" }), ": ", description }));
        return false;
    }

    // The names of the members being read, outermost first, "." between them.
    std::string member_path() const
    {
        std::string path;
        for (auto const& key : m_keys) {
            if (key.empty())
                continue;
            if (!path.empty())
                path += '.';
            path += key;
        }
        return path;
    }

    Json take_root() { return std::move(m_root); }
    std::vector<std::string>& faults() { return m_faults_seen; }

private:
    // False ends the parse.
    bool fault(std::string message)
    {
        m_faults_seen.push_back(std::move(message));
        return m_faults == Faults::PassOver;
    }

    bool put(Json value)
    {
        if (m_skipped_depth > 0)
            return true;
        if (std::exchange(m_skip_next, false))
            return true;
        place(std::move(value));
        member_done();
        return true;
    }

    // A member's value is whole: what fails next is not in it.
    void member_done()
    {
        if (!m_keys.empty())
            m_keys.back().clear();
    }

    Json* place(Json value)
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
        if (m_skipped_depth > 0) {
            ++m_skipped_depth;
            return true;
        }
        if (std::exchange(m_skip_next, false)) {
            m_skipped_depth = 1;
            return true;
        }
        if (m_stack.size() >= m_max_depth) {
            m_skipped_depth = 1;
            return fault(concat({ "nesting deeper than ", std::to_string(m_max_depth), " levels" }));
        }
        m_stack.push_back(place(std::move(container)));
        m_keys.emplace_back();
        return true;
    }

    bool close()
    {
        if (m_skipped_depth > 0) {
            --m_skipped_depth;
            return true;
        }
        m_stack.pop_back();
        m_keys.pop_back();
        member_done();
        return true;
    }

    size_t m_max_depth;
    Faults m_faults;
    Json m_root;
    std::vector<Json*> m_stack;
    // The last member name read in each open object (empty in arrays).
    std::vector<std::string> m_keys;
    std::string m_key;
    // The next value belongs to a member named twice.
    bool m_skip_next { false };
    // Levels of the value being passed over.
    size_t m_skipped_depth { 0 };
    std::vector<std::string> m_faults_seen;
};

}

ErrorOr<nlohmann::json> StrictJson::parse(std::string_view text, size_t max_depth)
{
    Builder builder(max_depth, Faults::Refuse);
    bool accepted = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!accepted)
        return Report(builder.faults().empty() ? std::string("unreadable JSON") : builder.faults().front());
    return builder.take_root();
}

nlohmann::json StrictJson::parse_partial(std::string_view text, std::vector<std::string>& faults, size_t max_depth)
{
    std::string repaired;
    if (!is_valid_utf8(text)) {
        repaired = to_valid_utf8(text);
        text = repaired;
        faults.emplace_back("bytes that are not UTF-8 read as U+FFFD");
    }
    Builder builder(max_depth, Faults::PassOver);
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    for (auto& fault : builder.faults())
        faults.push_back(std::move(fault));
    return builder.take_root();
}

}
