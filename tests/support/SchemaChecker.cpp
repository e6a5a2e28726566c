/*
 * Checks an XML part against content models read from JSON schema files and lists the rules it
 * breaks, each with a path to the element. Loading turns the content models into automata held in
 * one Model, which checks only read. A check parses the text into a flat array of nodes and walks
 * it in document order: at each element the candidate types are tried, the best outcome is kept,
 * and the types its content model gives the children are stored for when the walk gets to them.
 * Parents must therefore come before their children, as start tags do.
 */
#include "SchemaChecker.h"

#include "TestSupport.h"

#include "stdx/Concat.h"

#include "xml/AttributeIterator.h"
#include "xml/Reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <unordered_map>

namespace quarvel::test {

namespace {

using Json = nlohmann::json;

// Labels, types, positions and nodes are numbered from 0 up, so the largest value can stand for
// "no such thing".
constexpr uint32_t none = UINT32_MAX;
// As a maximum this means no limit. `bound` cuts written numbers to one less, so it comes only
// from a `Max` that is absent or not an integer.
constexpr uint32_t unbounded = UINT32_MAX;
// Label of a wildcard position (an `Any` item).
constexpr uint32_t wildcard = UINT32_MAX - 1;
// Bounded repeats are unrolled up to this many copies; a larger bound is treated as unbounded
// by the automaton and left to the occurrence count.
constexpr uint32_t unroll_limit = 8;
// At most this many alternatives are named in a rule.
constexpr size_t listed_alternatives = 4;

using stdx::concat;

// Names past `limit` are replaced by one ", ...": five names with a limit of 4 give the first four
// and the dots.
std::string join(std::vector<std::string_view> const& names, size_t limit = SIZE_MAX)
{
    std::string result;
    for (size_t i = 0; i < names.size() && i < limit; ++i) {
        if (i)
            result.append(", ");
        result.append(names[i]);
    }
    if (names.size() > limit)
        result.append(", ...");
    return result;
}

// Empty for a name without a colon. Model::describes answers false to that, so unprefixed elements
// count as undescribed.
std::string_view prefix_of(std::string_view qualified_name)
{
    auto colon = qualified_name.find(':');
    return colon == std::string_view::npos ? std::string_view {} : qualified_name.substr(0, colon);
}

std::string_view local_name_of(std::string_view qualified_name)
{
    auto colon = qualified_name.find(':');
    return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

struct Occurs {
    uint32_t min { 1 };
    uint32_t max { 1 };
};

// Negative numbers become 0 and huge ones stop just below `unbounded`: 5000000000 gives
// 4294967294, still a finite limit.
uint32_t bound(Json const& entry, char const* key, uint32_t fallback)
{
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer())
        return fallback;
    auto value = it->get<int64_t>();
    return value < 0 ? 0 : value >= int64_t(unbounded) ? unbounded - 1 : uint32_t(value);
}

// No `Occurs`: exactly once. Several entries are versions: the most permissive holds.
Occurs occurs_of(Json const& item)
{
    auto it = item.find("Occurs");
    if (it == item.end() || !it->is_array() || it->empty())
        return {};
    // The bounds start inverted so that the first entry replaces both. Versions of 1 to 1 and 0 to
    // 3 merge into 0 to 3; one entry without `Max` makes the item unlimited.
    Occurs result { unbounded, 0 };
    for (auto const& entry : *it) {
        result.min = std::min(result.min, bound(entry, "Min", 0));
        result.max = std::max(result.max, bound(entry, "Max", unbounded));
    }
    return result;
}

// The view points into the Json value and lasts no longer than the document. A missing member
// reads as empty, and callers rely on that: an item without `Kind` is taken for an element.
std::string_view string_member(Json const& object, char const* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get_ref<std::string const&>();
}

bool flag_member(Json const& object, char const* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// An attribute is required when a version requires it and none lets it go.
bool is_required(Json const& attribute)
{
    auto validators = attribute.find("Validators");
    if (validators == attribute.end() || !validators->is_array())
        return false;
    // One waiver settles it whatever the other versions say: a plain RequiredValidator followed by
    // one with IsRequired set to False leaves the attribute optional.
    bool required = false;
    for (auto const& validator : *validators) {
        if (string_member(validator, "Name") != "RequiredValidator")
            continue;
        bool waived = false;
        if (auto arguments = validator.find("Arguments"); arguments != validator.end() && arguments->is_array()) {
            for (auto const& argument : *arguments)
                waived |= string_member(argument, "Name") == "IsRequired" && string_member(argument, "Value") == "False";
        }
        if (waived)
            return false;
        required = true;
    }
    return required;
}

}

// The pieces of the checker's model.
namespace schema_model {

// Together with std::equal_to<> in NameMap this lets find() take a string_view, without building a
// std::string for each lookup.
struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};

template<typename Value>
using NameMap = std::unordered_map<std::string, Value, TransparentHash, std::equal_to<>>;

// One state of an automaton. Its successors are the entries [follow_begin, follow_end) of
// Model::follow, given as positions of the whole model. `accepting` means that the children may
// end here.
struct Position {
    uint32_t label { none }; // element label, `wildcard`, or none for a start position
    uint32_t type { none };  // type of the element, none when undescribed
    uint32_t follow_begin { 0 };
    uint32_t follow_end { 0 };
    bool accepting { false };
};

struct Limit {
    uint32_t label;
    uint32_t max;
};

// One element name with one type. Without a content model `labels` stays empty and both position
// bounds stay 0; check_children then reports any described child as unexpected.
struct TypeInfo {
    std::string name;    // "w:CT_PPr/w:pPr"
    std::string element; // "w:pPr"
    std::vector<std::string> required_attributes;
    bool has_content_model { false };
    bool has_wildcard { false };
    // The start position; the type's positions are [start, positions_end).
    uint32_t start { 0 };
    uint32_t positions_end { 0 };
    std::vector<uint32_t> labels; // sorted
    std::vector<Limit> limits;    // sorted by label; only finite ones

    bool has_label(uint32_t label) const { return std::binary_search(labels.begin(), labels.end(), label); }
};

}

// Filled by build_model and only read afterwards. A label indexes both `label_names` and
// `types_by_label`, so `intern` grows the two together. `follow` is one pool that holds the
// successor lists of all positions.
class SchemaChecker::Model {
public:
    std::vector<schema_model::TypeInfo> types;
    std::vector<schema_model::Position> positions;
    std::vector<uint32_t> follow;
    schema_model::NameMap<uint32_t> labels;
    std::vector<std::string> label_names;
    std::vector<std::vector<uint32_t>> types_by_label;
    std::set<std::string, std::less<>> prefixes;

    // Looks a name up without adding it: a name in the part that no schema mentions gives `none`.
    uint32_t label_of(std::string_view name) const
    {
        auto it = labels.find(name);
        return it == labels.end() ? none : it->second;
    }
    uint32_t intern(std::string_view name)
    {
        auto [it, inserted] = labels.try_emplace(std::string(name), uint32_t(label_names.size()));
        if (inserted) {
            label_names.emplace_back(name);
            types_by_label.emplace_back();
        }
        return it->second;
    }
    bool describes(std::string_view prefix) const { return !prefix.empty() && prefixes.contains(prefix); }
};

namespace {

using Model = SchemaChecker::Model;
using schema_model::Limit;
using schema_model::NameMap;
using schema_model::Position;
using schema_model::TypeInfo;

// Glushkov automaton of one content model: one position per element item, with the set of
// positions that may follow it. Bounded repeats are unrolled.
class AutomatonBuilder {
public:
    AutomatonBuilder(Model& model, NameMap<uint32_t> const& type_index)
        : m_model(model)
        , m_type_index(type_index)
    {
    }

    void build(TypeInfo& type, Json const& particle)
    {
        // Positions are numbered across the whole model, while m_follow holds the lists of this
        // type alone; m_base converts from one to the other.
        m_base = uint32_t(m_model.positions.size());
        m_follow.clear();
        m_has_wildcard = false;
        // The start position stands before the first child. No link leads to it, so no child can
        // match it.
        type.start = add_position(none, none);
        Fragment top = repeat(particle, occurs_of(particle));
        link(std::vector<uint32_t> { type.start }, top.first);
        // An element without children is complete if the whole model can match nothing. Otherwise
        // the children may end only at a position that can come last.
        m_model.positions[type.start].accepting = top.nullable;
        for (uint32_t p : top.last)
            m_model.positions[p].accepting = true;
        for (size_t i = 0; i < m_follow.size(); ++i) {
            auto& list = m_follow[i];
            // Nested repeats can make the same link twice, so each list is sorted and rid of
            // duplicates before it goes into the model's pool.
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            auto& position = m_model.positions[m_base + i];
            position.follow_begin = uint32_t(m_model.follow.size());
            m_model.follow.insert(m_model.follow.end(), list.begin(), list.end());
            position.follow_end = uint32_t(m_model.follow.size());
        }
        type.positions_end = uint32_t(m_model.positions.size());
        type.has_content_model = true;
        type.has_wildcard = m_has_wildcard;
        // The start position is left out, as its label is `none`. Unrolled copies share a label,
        // so duplicates are removed; has_label needs the list sorted for its binary search.
        for (uint32_t p = type.start + 1; p < type.positions_end; ++p) {
            if (m_model.positions[p].label != wildcard)
                type.labels.push_back(m_model.positions[p].label);
        }
        std::sort(type.labels.begin(), type.labels.end());
        type.labels.erase(std::unique(type.labels.begin(), type.labels.end()), type.labels.end());
    }

private:
    // A piece of the content model seen from outside: whether it can match nothing, which
    // positions can open it and which can close it. The default value matches nothing but the
    // empty list and leaves the other operand of `sequence` unchanged, so the loops below start
    // from it.
    struct Fragment {
        bool nullable { true };
        std::vector<uint32_t> first;
        std::vector<uint32_t> last;
    };

    uint32_t add_position(uint32_t label, uint32_t type)
    {
        m_model.positions.push_back(Position { label, type });
        m_follow.emplace_back();
        return uint32_t(m_model.positions.size() - 1);
    }

    void link(std::vector<uint32_t> const& from, std::vector<uint32_t> const& to)
    {
        for (uint32_t p : from) {
            auto& list = m_follow[p - m_base];
            list.insert(list.end(), to.begin(), to.end());
        }
    }

    static void append(std::vector<uint32_t>& to, std::vector<uint32_t> const& from) { to.insert(to.end(), from.begin(), from.end()); }

    // What closes `a` may be followed by what opens `b`. If `a` can be empty, the openings of `b`
    // also open the whole; if `b` can be empty, the closings of `a` also close it. For an optional
    // x followed by y, the first set is {x, y} and the last set {y}.
    Fragment sequence(Fragment a, Fragment b)
    {
        link(a.last, b.first);
        Fragment result;
        result.nullable = a.nullable && b.nullable;
        result.first = std::move(a.first);
        if (a.nullable)
            append(result.first, b.first);
        result.last = std::move(b.last);
        if (b.nullable)
            append(result.last, a.last);
        return result;
    }

    // Writes out copies of the item, each with positions of its own. Bounds of 2 to 4 give two
    // required copies and two optional ones; 1 to unlimited gives one copy that loops; 0 to
    // unlimited gives one optional copy that loops. Bounds of 0 to 20 exceed the unroll limit and
    // build that same loop, and the 20 is enforced through TypeInfo::limits.
    Fragment repeat(Json const& item, Occurs occurs)
    {
        Fragment result;
        if (occurs.max == 0)
            return result;
        bool const open = occurs.max > unroll_limit;
        uint32_t const required = std::min(occurs.min, unroll_limit);
        for (uint32_t i = 0; i < required; ++i) {
            Fragment piece = single(item);
            // Only the last required copy loops, so the ones before it still have to be passed: 2
            // to unlimited becomes one x, then one or more x.
            if (open && i + 1 == required)
                link(piece.last, piece.first);
            result = sequence(std::move(result), std::move(piece));
        }
        if (open && required == 0) {
            Fragment piece = single(item);
            link(piece.last, piece.first);
            piece.nullable = true;
            result = sequence(std::move(result), std::move(piece));
        }
        for (uint32_t i = required; !open && i < occurs.max; ++i) {
            Fragment piece = single(item);
            piece.nullable = true;
            result = sequence(std::move(result), std::move(piece));
        }
        return result;
    }

    Fragment single(Json const& item)
    {
        auto kind = string_member(item, "Kind");
        if (kind.empty())
            return element(string_member(item, "Name"));
        if (kind == "Any") {
            m_has_wildcard = true;
            uint32_t p = add_position(wildcard, none);
            return Fragment { false, { p }, { p } };
        }
        Fragment result;
        auto items = item.find("Items");
        if (items == item.end() || !items->is_array())
            return result;
        if (kind == "Choice" || kind == "All") {
            // A choice can be empty as soon as one of its branches can, which the loop adds; a
            // choice without items always can.
            result.nullable = items->empty();
            for (auto const& child : *items) {
                Fragment piece = repeat(child, occurs_of(child));
                result.nullable |= piece.nullable;
                append(result.first, piece.first);
                append(result.last, piece.last);
            }
            if (kind == "All") {
                // Any order; each item's own bound is left to the occurrence count.
                link(result.last, result.first);
                // Once every item may follow every other, the automaton no longer knows which are
                // still wanting, so it accepts any selection of them, even none.
                result.nullable = true;
            }
            return result;
        }
        // Any other kind with items is read as a sequence.
        for (auto const& child : *items)
            result = sequence(std::move(result), repeat(child, occurs_of(child)));
        return result;
    }

    // "w:CT_PPr/w:pPr": an element of that name and type. Elements of undescribed prefixes
    // are never matched (they are filtered out of every child list), so they are dropped.
    Fragment element(std::string_view type_name)
    {
        auto slash = type_name.find('/');
        std::string_view name = slash == std::string_view::npos ? type_name : type_name.substr(slash + 1);
        if (!m_model.describes(prefix_of(name)))
            return {};
        // A type that the schema files do not define still gets a position, with type `none`. Its
        // element is allowed there and is later checked against the types of its name.
        auto it = m_type_index.find(type_name);
        uint32_t p = add_position(m_model.intern(name), it == m_type_index.end() ? none : it->second);
        return Fragment { false, { p }, { p } };
    }

    Model& m_model;
    NameMap<uint32_t> const& m_type_index;
    uint32_t m_base { 0 };
    bool m_has_wildcard { false };
    std::vector<std::vector<uint32_t>> m_follow;
};

using Counts = std::map<uint32_t, uint64_t>;

// Most occurrences of each element a content model allows (`unbounded` when there is no limit).
Counts maximum_counts(Model& model, Json const& item)
{
    // Branches of a choice give the larger count, other kinds the sum, and the item's own maximum
    // multiplies the result. Take a sequence of x, at most 2 times, and a choice of x or y, the
    // whole repeated up to 3 times: x gives (2 + 1) * 3 = 9 and y gives 1 * 3 = 3.
    Counts result;
    auto kind = string_member(item, "Kind");
    if (kind.empty()) {
        auto type_name = string_member(item, "Name");
        // Without a slash find() gives npos, and npos + 1 wraps to 0, so the whole name is kept.
        auto name = type_name.substr(type_name.find('/') + 1);
        if (model.describes(prefix_of(name)))
            result[model.intern(name)] = 1;
    } else if (auto items = item.find("Items"); items != item.end() && items->is_array()) {
        for (auto const& child : *items) {
            for (auto [label, count] : maximum_counts(model, child)) {
                auto& slot = result[label];
                slot = kind == "Choice" ? std::max(slot, count) : std::min<uint64_t>(slot + count, unbounded);
            }
        }
    }
    uint64_t const times = occurs_of(item).max;
    // Both factors are below 2^32, so the product fits in 64 bits before it is cut back to
    // `unbounded`.
    for (auto& [label, count] : result)
        count = std::min<uint64_t>(count * times, unbounded);
    return result;
}

// Only the members the checker reads are kept from the data files.
bool keep_member(int, Json::parse_event_t event, Json& parsed)
{
    // Returning false for a key makes the parser drop that member with its value. A member that
    // new code wants to read has to be added to the list, or it will look absent.
    if (event != Json::parse_event_t::key)
        return true;
    static constexpr std::string_view kept[] = { "Types", "Name", "Kind", "Items", "Occurs", "Min", "Max", "Attributes", "QName", "Validators", "Arguments", "Value", "Particle", "IsDerived" };
    auto const& key = parsed.get_ref<std::string const&>();
    return std::find(std::begin(kept), std::end(kept), key) != std::end(kept);
}

stdx::ErrorOr<std::unique_ptr<Model>> build_model(std::filesystem::path const& folder)
{
    auto files = files_with_extension(folder, ".json");
    if (files.empty())
        return stdx::Report(concat({ "no schema data files in ", folder.string() }));
    std::vector<Json> documents;
    for (auto const& file : files) {
        auto text = read_file(file);
        // With exceptions turned off, a syntax error gives a discarded value, which the next test
        // catches.
        auto document = Json::parse(text, keep_member, false);
        if (document.is_discarded() || !document.is_object())
            return stdx::Report(concat({ "schema data file is not valid JSON: ", file.string() }));
        documents.push_back(std::move(document));
    }

    // The maps below hold pointers into `documents`, which stays alive and unchanged until the
    // model is finished. The model itself keeps copies of the strings.
    auto model = std::make_unique<Model>();
    NameMap<Json const*> definitions;
    std::vector<Json const*> element_types;
    for (auto const& document : documents) {
        auto types = document.find("Types");
        if (types == document.end() || !types->is_array())
            continue;
        for (auto const& type : *types) {
            auto name = string_member(type, "Name");
            auto slash = name.find('/');
            // The first definition of a name wins. A name ending in its slash, such as
            // "w:CT_PPr/", is kept as a base for derived types but makes no element type.
            if (slash == std::string_view::npos || !definitions.try_emplace(std::string(name), &type).second)
                continue;
            if (slash + 1 < name.size()) {
                element_types.push_back(&type);
                model->prefixes.emplace(prefix_of(name.substr(slash + 1)));
            }
        }
    }

    // Types are numbered before the first automaton is built, because a content model may name a
    // type that comes later, or its own. The loop adds one type for each entry, so types[i]
    // belongs to element_types[i] below.
    NameMap<uint32_t> type_index;
    for (auto const* type : element_types) {
        auto name = string_member(*type, "Name");
        TypeInfo info;
        info.name = name;
        info.element = name.substr(name.find('/') + 1);
        type_index.emplace(info.name, uint32_t(model->types.size()));
        model->types_by_label[model->intern(info.element)].push_back(uint32_t(model->types.size()));
        model->types.push_back(std::move(info));
    }

    AutomatonBuilder builder(*model, type_index);
    for (size_t i = 0; i < element_types.size(); ++i) {
        Json const& own = *element_types[i];
        TypeInfo& info = model->types[i];
        Json const* base = nullptr;
        if (flag_member(own, "IsDerived")) {
            // The base of "w:CT_PPr/w:pPr" is looked up as "w:CT_PPr/", the name up to and
            // including the slash.
            auto it = definitions.find(info.name.substr(0, info.name.find('/') + 1));
            if (it != definitions.end())
                base = it->second;
        }
        // Required attributes add up: those of the base and the element's own all apply.
        for (Json const* source : { base, &own }) {
            if (!source)
                continue;
            auto attributes = source->find("Attributes");
            if (attributes == source->end() || !attributes->is_array())
                continue;
            for (auto const& attribute : *attributes) {
                if (is_required(attribute))
                    info.required_attributes.emplace_back(string_member(attribute, "QName"));
            }
        }
        Json const* particle = nullptr;
        // Content models are not merged. The element's own one replaces the base's, which serves
        // only when the element has none.
        for (Json const* source : { &own, base }) {
            if (source && !particle) {
                if (auto it = source->find("Particle"); it != source->end() && it->is_object())
                    particle = &*it;
            }
        }
        if (!particle)
            continue;
        builder.build(info, *particle);
        // The map runs in label order, which leaves `limits` sorted as the binary search in
        // check_children needs it.
        for (auto [label, count] : maximum_counts(*model, *particle)) {
            if (count < unbounded)
                info.limits.push_back(Limit { label, uint32_t(count) });
        }
    }
    return model;
}

// One element of the part: the views point into the checked text.
struct Node {
    std::string_view name;
    std::string_view attributes;
    // The tree is linked by indices into PartCheck::m_nodes, which stay good while that vector
    // grows. `last_child` lets the parser append a sibling without walking the list.
    uint32_t parent { none };
    uint32_t first_child { none };
    uint32_t last_child { none };
    uint32_t next_sibling { none };
    uint32_t label { none };
    // The types its parent's content model gives it, in PartCheck::m_type_pool; none given:
    // the types of its name.
    uint32_t types_begin { 0 };
    uint32_t types_count { 0 };
    // Place among the siblings of the same name, from 1; filled when a path needs it.
    uint32_t sibling_index { 0 };
    uint32_t sibling_total { 0 };
    bool described { false };
    // Set on an unmet choice and handed down to everything below it; none of that is checked.
    bool skipped { false };
    bool children_indexed { false };
};

// Holds the node's index and not its path: outcomes of types that lose are thrown away, and a path
// costs a walk up to the root.
struct Finding {
    uint32_t node;
    SchemaRule kind;
    std::string subject;
    std::string rule;
};

// What checking one element against one of its types gives.
struct Outcome {
    std::vector<Finding> findings;
    // The types found for its children, flattened: child, count, types...
    std::vector<uint32_t> child_types;

    void clear()
    {
        findings.clear();
        child_types.clear();
    }
    void add(Finding finding)
    {
        // The same rule broken twice at one element counts once, so two unknown children of one
        // name weigh as one when types are ranked.
        for (auto const& existing : findings) {
            if (existing.node == finding.node && existing.kind == finding.kind && existing.rule == finding.rule)
                return;
        }
        findings.push_back(std::move(finding));
    }
};

// One run of the checker over one part. Elements are visited in document order, each
// against the types its parent gave it, so nothing recurses however deep the part is.
class PartCheck {
public:
    PartCheck(Model const& model, std::string_view xml)
        : m_model(model)
        , m_xml(xml)
    {
    }

    stdx::ErrorOr<std::vector<SchemaViolation>> run()
    {
        TRY(parse());
        // Nodes are numbered by their start tags, so the parent has already passed on its
        // `skipped` flag and the types when a child's turn comes.
        for (uint32_t i = 0; i < m_nodes.size(); ++i) {
            Node& node = m_nodes[i];
            if (node.parent != none && m_nodes[node.parent].skipped) {
                node.skipped = true;
                continue;
            }
            if (!node.described) {
                // An element of an undescribed prefix is not checked itself, but its children are,
                // unless it is an unmet choice.
                node.skipped = is_unmet_choice(node);
                continue;
            }
            check_element(i);
            // check_element returns nothing, so malformed attributes are noted in a member, and
            // the run ends here without any violations.
            if (!m_attribute_error.empty())
                return stdx::Report(m_attribute_error);
        }
        return std::move(m_violations);
    }

private:
    stdx::ErrorOr<void> parse()
    {
        xml::Reader reader(m_xml);
        std::vector<uint32_t> open;
        // Each element has a '<' of its own, so this count is an upper bound for the nodes.
        auto const tags = size_t(std::count(m_xml.begin(), m_xml.end(), '<'));
        m_nodes.reserve(tags);
        m_type_pool.reserve(tags);
        for (;;) {
            auto event = reader.next();
            switch (event.kind) {
            case xml::EventKind::StartTag:
            case xml::EventKind::EmptyTag: {
                auto index = uint32_t(m_nodes.size());
                Node node;
                node.name = event.name;
                node.attributes = event.data;
                node.label = m_model.label_of(event.name);
                node.described = m_model.describes(prefix_of(event.name));
                if (!open.empty()) {
                    node.parent = open.back();
                    Node& parent = m_nodes[node.parent];
                    if (parent.last_child == none)
                        parent.first_child = index;
                    else
                        m_nodes[parent.last_child].next_sibling = index;
                    parent.last_child = index;
                }
                m_nodes.push_back(node);
                // An empty tag is linked into the tree like the others but not opened, because no
                // end tag will close it.
                if (event.kind == xml::EventKind::StartTag)
                    open.push_back(index);
                break;
            }
            case xml::EventKind::EndTag:
                if (!open.empty())
                    open.pop_back();
                break;
            case xml::EventKind::Error:
                return stdx::Report(concat({ "not well-formed at byte ", std::to_string(reader.error_position()), ": ", reader.error_message() }));
            case xml::EventKind::EndOfInput:
                if (!open.empty())
                    return stdx::Report(concat({ "not well-formed: element ", m_nodes[open.back()].name, " is not closed" }));
                return {};
            default:
                break;
            }
        }
    }

    // An mc:Choice whose Requires names an undescribed prefix.
    bool is_unmet_choice(Node const& node) const
    {
        if (node.parent == none || local_name_of(node.name) != "Choice" || local_name_of(m_nodes[node.parent].name) != "AlternateContent")
            return false;
        xml::AttributeIterator it(node.attributes);
        xml::RawAttribute attribute;
        while (it.next(attribute)) {
            if (attribute.name != "Requires")
                continue;
            // The value is a list separated by white space, and one undescribed prefix is enough:
            // with only `a` described, "a b" is unmet. Prefixes are compared as written. A choice
            // without Requires is not unmet.
            std::string_view rest = attribute.value;
            while (!rest.empty()) {
                auto begin = rest.find_first_not_of(" \t\r\n");
                if (begin == std::string_view::npos)
                    break;
                auto end = rest.find_first_of(" \t\r\n", begin);
                auto token = rest.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
                if (!m_model.describes(token))
                    return true;
                rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end);
            }
        }
        return false;
    }

    void check_element(uint32_t index)
    {
        Node const& node = m_nodes[index];
        auto& candidates = m_candidates;
        candidates.clear();
        // Types given by the parent take precedence, because one element name can have different
        // types in different places. The root, and a child whose parent gave it no type, is tried
        // against all types of its name.
        if (node.types_count)
            candidates.assign(m_type_pool.begin() + node.types_begin, m_type_pool.begin() + node.types_begin + node.types_count);
        else if (node.label != none)
            candidates = m_model.types_by_label[node.label];
        if (candidates.empty())
            return;

        m_best.clear();
        evaluate(index, m_model.types[candidates[0]], m_best);
        // Of several types, the one that knows most of the children, then breaks fewest rules.
        auto rank = [](Outcome const& outcome) {
            // Pairs compare by their first member first: three findings without an unknown child
            // (0, 3) beat a single unknown child (1, 1). On a tie the earlier type stays, since
            // the loop swaps only for a smaller rank.
            auto unknown = std::count_if(outcome.findings.begin(), outcome.findings.end(), [](Finding const& f) { return f.kind == SchemaRule::UnexpectedChild; });
            return std::pair { unknown, outcome.findings.size() };
        };
        // A type without findings cannot be beaten, so the trials stop there.
        for (size_t i = 1; i < candidates.size() && !m_best.findings.empty(); ++i) {
            m_trial.clear();
            evaluate(index, m_model.types[candidates[i]], m_trial);
            if (rank(m_trial) < rank(m_best))
                std::swap(m_best, m_trial);
        }

        for (auto& finding : m_best.findings)
            m_violations.push_back(SchemaViolation { path(finding.node), finding.kind, std::move(finding.subject), std::move(finding.rule) });
        auto const& flat = m_best.child_types;
        // Each entry is a child, a count and that many types. From {7, 2, 3, 5, 9, 1, 4} child 7
        // gets the types 3 and 5, then the step of 2 + 2 leads to child 9 with type 4. Only the
        // winning type's entries arrive here.
        for (size_t i = 0; i + 1 < flat.size(); i += 2 + flat[i + 1]) {
            Node& child = m_nodes[flat[i]];
            child.types_begin = uint32_t(m_type_pool.size());
            child.types_count = flat[i + 1];
            m_type_pool.insert(m_type_pool.end(), flat.begin() + ptrdiff_t(i) + 2, flat.begin() + ptrdiff_t(i) + 2 + flat[i + 1]);
        }
    }

    void evaluate(uint32_t index, TypeInfo const& type, Outcome& out)
    {
        check_attributes(index, type, out);
        check_children(index, type, out);
    }

    void check_attributes(uint32_t index, TypeInfo const& type, Outcome& out)
    {
        if (type.required_attributes.empty())
            return;
        m_attribute_names.clear();
        xml::AttributeIterator it(m_nodes[index].attributes);
        xml::RawAttribute attribute;
        while (it.next(attribute))
            m_attribute_names.push_back(attribute.name);
        if (!it.error().empty()) {
            m_attribute_error = concat({ "not well-formed: ", it.error() });
            return;
        }
        for (std::string_view wanted : type.required_attributes) {
            // ":x" is the attribute x of no namespace.
            if (wanted.starts_with(':'))
                wanted.remove_prefix(1);
            // Names are compared as written, prefix included; namespaces are not resolved.
            if (std::find(m_attribute_names.begin(), m_attribute_names.end(), wanted) == m_attribute_names.end())
                out.add(Finding { index, SchemaRule::MissingAttribute, std::string(wanted), concat({ "required attribute ", wanted, " missing" }) });
        }
    }

    // The children a reader of the element sees: an mc:AlternateContent stands for the content
    // of the branch taken (its fallback, else its first choice whose requirements are known).
    void collect_effective_children(uint32_t index, int depth)
    {
        // Children of undescribed prefixes other than an AlternateContent are passed over, neither
        // matched nor reported. A branch may hold further alternates, hence the recursion; those
        // nested past the depth limit are passed over as well.
        for (uint32_t child = m_nodes[index].first_child; child != none; child = m_nodes[child].next_sibling) {
            Node const& node = m_nodes[child];
            if (node.described) {
                m_effective.push_back(child);
                continue;
            }
            if (local_name_of(node.name) != "AlternateContent" || depth > 8)
                continue;
            uint32_t branch = none;
            // The loop goes on after a choice that fits, since a fallback found later replaces it.
            for (uint32_t b = node.first_child; b != none; b = m_nodes[b].next_sibling) {
                auto name = local_name_of(m_nodes[b].name);
                if (name == "Fallback")
                    branch = b;
                else if (name == "Choice" && branch == none && !is_unmet_choice(m_nodes[b]))
                    branch = b;
            }
            if (branch != none)
                collect_effective_children(branch, depth + 1);
        }
    }

    void check_children(uint32_t index, TypeInfo const& type, Outcome& out)
    {
        // The automaton is followed as a set of positions, because a name may fit several of them
        // and only later children tell which was meant.
        m_current.assign(1, type.start);
        m_counts.assign(type.limits.size(), 0);
        m_effective.clear();
        collect_effective_children(index, 0);
        uint32_t previous = none;
        for (uint32_t child : m_effective) {
            Node const& node = m_nodes[child];
            uint32_t const label = node.label;
            bool over_limit = false;
            // Repeats count here apart from the automaton, which turns large bounds into loops.
            // The number goes on rising past the maximum, so the message at the end gives the full
            // total.
            auto limit = std::lower_bound(type.limits.begin(), type.limits.end(), label, [](Limit const& l, uint32_t value) { return l.label < value; });
            if (limit != type.limits.end() && limit->label == label)
                over_limit = ++m_counts[size_t(limit - type.limits.begin())] > limit->max;

            bool const known = type.has_wildcard || (label != none && type.has_label(label));
            // An unknown child leaves the automaton where it was, and the next one is judged from
            // the same positions.
            if (!type.has_content_model || !known) {
                out.add(Finding { index, SchemaRule::UnexpectedChild, std::string(node.name), concat({ "unexpected child ", node.name }) });
                continue;
            }
            step(m_current, label, m_next);
            if (m_next.empty()) {
                // A child that comes too often is reported once by the count at the end, so it is
                // not called out of order as well.
                if (!over_limit) {
                    // If this child can still be reached further on, something before it was left
                    // out; if not, it stands in the wrong place. For the content a, b, c the
                    // children a, c give "required child b missing before c". The children b, a
                    // give "required child a missing before b" and then "child a out of order
                    // after b".
                    if (label != none && reaches(type, m_current, none, label))
                        out.add(missing(index, type, label));
                    else if (previous == none)
                        out.add(Finding { index, SchemaRule::ChildOutOfOrder, std::string(node.name), concat({ "child ", node.name, " out of order" }) });
                    else
                        out.add(Finding { index, SchemaRule::ChildOutOfOrder, std::string(node.name), concat({ "child ", node.name, " out of order after ", m_nodes[previous].name }) });
                }
                // Go on as if the child stood where it may.
                for (uint32_t p = type.start + 1; p < type.positions_end; ++p) {
                    // A known child has at least one such position, so the set does not become
                    // empty and the children after it can still be checked.
                    if (is_target(p, label))
                        m_next.push_back(p);
                }
            }
            // Reads m_next, so it has to come before the swap.
            record_types(child, label, out);
            std::swap(m_current, m_next);
            previous = child;
        }
        // The children ran out at a place where the content model still wants more; `none` asks
        // what is missing before the end.
        if (type.has_content_model && std::none_of(m_current.begin(), m_current.end(), [&](uint32_t p) { return m_model.positions[p].accepting; }))
            out.add(missing(index, type, none));
        for (size_t i = 0; i < type.limits.size(); ++i) {
            if (m_counts[i] <= type.limits[i].max)
                continue;
            auto const& name = m_model.label_names[type.limits[i].label];
            out.add(Finding { index, SchemaRule::TooManyChildren, name, concat({ name, " occurs ", std::to_string(m_counts[i]), " times, at most ", std::to_string(type.limits[i].max) }) });
        }
    }

    // A position where a child of `label` (none: of an unknown name) may stand.
    bool is_target(uint32_t position, uint32_t label) const
    {
        // A child whose name no schema lists has the label `none` and can match wildcards only.
        auto const own = m_model.positions[position].label;
        return own == wildcard || (label != none && own == label);
    }

    void step(std::vector<uint32_t> const& from, uint32_t label, std::vector<uint32_t>& to) const
    {
        to.clear();
        for (uint32_t p : from) {
            auto const& position = m_model.positions[p];
            for (uint32_t f = position.follow_begin; f < position.follow_end; ++f) {
                if (is_target(m_model.follow[f], label))
                    to.push_back(m_model.follow[f]);
            }
        }
        // Two positions may lead to the same one, so duplicates go. The sorted order also matters
        // to `missing`, which uses the list as part of a key.
        std::sort(to.begin(), to.end());
        to.erase(std::unique(to.begin(), to.end()), to.end());
    }

    void record_types(uint32_t child, uint32_t label, Outcome& out)
    {
        // The count is written as 0 and filled in once the types are known. Wildcards and
        // undefined types add nothing; if no type is left the entry is taken back, and the child
        // is later checked by its name.
        size_t const header = out.child_types.size();
        out.child_types.push_back(child);
        out.child_types.push_back(0);
        for (uint32_t p : m_next) {
            auto const& position = m_model.positions[p];
            if (position.label != label || position.type == none)
                continue;
            if (std::find(out.child_types.begin() + ptrdiff_t(header) + 2, out.child_types.end(), position.type) == out.child_types.end())
                out.child_types.push_back(position.type);
        }
        out.child_types[header + 1] = uint32_t(out.child_types.size() - header - 2);
        if (out.child_types[header + 1] == 0)
            out.child_types.resize(header);
    }

    // Whether, from `from`, a position for `label` (none: an accepting position) can be
    // entered without entering a position labelled `avoid`.
    bool reaches(TypeInfo const& type, std::vector<uint32_t> const& from, uint32_t avoid, uint32_t label)
    {
        // Avoiding `none` excludes nothing: only the start position has that label, and no link
        // leads there.
        m_avoided.assign(1, avoid);
        return reaches_avoiding(type, from, m_avoided, label);
    }

    bool reaches_avoiding(TypeInfo const& type, std::vector<uint32_t> const& from, std::vector<uint32_t> const& avoid, uint32_t label)
    {
        return search(type, from, avoid, [&](uint32_t q) { return label == none ? m_model.positions[q].accepting : is_target(q, label); });
    }

    // Marks in m_visited every position reachable from `from`.
    void mark_reachable(TypeInfo const& type, std::vector<uint32_t> const& from)
    {
        // The predicate is never true, so the search goes through everything reachable. Its result
        // stays in m_visited only until the next search.
        m_avoided.clear();
        search(type, from, m_avoided, [](uint32_t) { return false; });
    }

    // Breadth first over the positions reachable from `from`, entering none labelled in
    // `avoid`: true as soon as an entered position is `found`.
    template<typename Found>
    bool search(TypeInfo const& type, std::vector<uint32_t> const& from, std::vector<uint32_t> const& avoid, Found found)
    {
        // The positions in `from` are not marked: one of them counts as entered only if a link
        // leads back to it, as in a loop.
        m_visited.assign(type.positions_end - type.start, 0);
        m_queue.assign(from.begin(), from.end());
        for (size_t i = 0; i < m_queue.size(); ++i) {
            auto const& position = m_model.positions[m_queue[i]];
            for (uint32_t f = position.follow_begin; f < position.follow_end; ++f) {
                uint32_t q = m_model.follow[f];
                // Links stay within one type, so the offset from its start position fits the
                // vector.
                if (m_visited[q - type.start] || std::find(avoid.begin(), avoid.end(), m_model.positions[q].label) != avoid.end())
                    continue;
                if (found(q))
                    return true;
                m_visited[q - type.start] = 1;
                m_queue.push_back(q);
            }
        }
        return false;
    }

    static size_t order_of(std::vector<uint32_t> const& list, uint32_t value) { return size_t(std::find(list.begin(), list.end(), value) - list.begin()); }

    // The children that must come before a child of `label` (none: before the end).
    Finding missing(uint32_t index, TypeInfo const& type, uint32_t label)
    {
        // Describing a gap takes a search for each label on the way, and the same gap may recur at
        // many elements, so the words are kept. The start position identifies the type, and the
        // current positions are sorted, so equal situations give equal keys.
        std::vector<uint32_t> key { type.start, label };
        key.insert(key.end(), m_current.begin(), m_current.end());
        auto [memo, inserted] = m_missing.try_emplace(std::move(key));
        if (inserted)
            memo->second = describe_missing(type, label);
        auto const& [subject, rule] = memo->second;
        return Finding { index, SchemaRule::MissingChild, subject, rule };
    }

    std::pair<std::string, std::string> describe_missing(TypeInfo const& type, uint32_t label)
    {
        std::vector<uint32_t> const from = m_current;
        // Labels on the way, in the order of the content model.
        mark_reachable(type, from);
        std::vector<uint32_t> on_the_way;
        // m_visited is read out in full here, before the searches below overwrite it. Labels that
        // lie behind the target are collected too; the tests that follow drop them.
        for (uint32_t p = type.start + 1; p < type.positions_end; ++p) {
            uint32_t own = m_model.positions[p].label;
            if (m_visited[p - type.start] && own != wildcard && own != label && std::find(on_the_way.begin(), on_the_way.end(), own) == on_the_way.end())
                on_the_way.push_back(own);
        }
        std::vector<std::string_view> required;
        // A label is required when the target cannot be reached without it. For the content a,
        // optional b, c with c as first child, avoiding a blocks the way and avoiding b does not,
        // so only a is named.
        for (uint32_t candidate : on_the_way) {
            if (!reaches(type, from, candidate, label))
                required.push_back(m_model.label_names[candidate]);
        }
        std::string const before = label == none ? std::string() : concat({ " before ", m_model.label_names[label] });
        if (required.size() == 1)
            return { std::string(required[0]), concat({ "required child ", required[0], " missing", before }) };
        if (required.size() > 1) {
            auto subject = join(required);
            return { subject, concat({ "required children ", subject, " missing", before }) };
        }
        // No single child is wanting: name the smallest set of children one of which is.
        std::vector<uint32_t> cut = on_the_way;
        // Each label is taken out of the set and put back only if that opens a way to the target.
        // For optional d, a choice of a or b, then c, with c as first child, the set starts as {d,
        // a, b}. Without d the way stays blocked by a and b, so d is dropped; without a it opens
        // through a, without b through b, so both return. The message says "one of a, b".
        for (uint32_t candidate : on_the_way) {
            std::erase(cut, candidate);
            if (reaches_avoiding(type, from, cut, label))
                cut.push_back(candidate);
        }
        // Labels put back went to the end of the set; this restores the order of the content
        // model.
        std::sort(cut.begin(), cut.end(), [&](uint32_t a, uint32_t b) { return order_of(on_the_way, a) < order_of(on_the_way, b); });
        std::vector<std::string_view> alternatives;
        for (uint32_t candidate : cut)
            alternatives.push_back(m_model.label_names[candidate]);
        auto subject = concat({ "one of ", join(alternatives, listed_alternatives) });
        return { subject, concat({ "required child missing", before, " (", subject, ")" }) };
    }

    std::string path(uint32_t index)
    {
        // Collected from the element up to the root and then written in reverse, with the siblings
        // numbered on the way.
        std::vector<uint32_t> chain;
        for (uint32_t n = index; n != none; n = m_nodes[n].parent)
            chain.push_back(n);
        std::string result;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Node const& node = m_nodes[*it];
            if (node.parent != none)
                index_children(node.parent);
            result.push_back('/');
            result.append(node.name);
            // A place is shown only where siblings share the name: the second of three w:p becomes
            // "w:p[2]", a lone w:body stays bare. The root is never numbered and keeps a total of
            // 0.
            if (node.sibling_total > 1) {
                result.push_back('[');
                result.append(std::to_string(node.sibling_index));
                result.push_back(']');
            }
        }
        return result;
    }

    void index_children(uint32_t parent)
    {
        if (m_nodes[parent].children_indexed)
            return;
        // Marked so that many violations under one parent do not number its children again each
        // time.
        m_nodes[parent].children_indexed = true;
        std::unordered_map<std::string_view, uint32_t> counts;
        for (uint32_t child = m_nodes[parent].first_child; child != none; child = m_nodes[child].next_sibling)
            m_nodes[child].sibling_index = ++counts[m_nodes[child].name];
        // A second pass, because the total of a name is known only after the last sibling has been
        // counted.
        for (uint32_t child = m_nodes[parent].first_child; child != none; child = m_nodes[child].next_sibling)
            m_nodes[child].sibling_total = counts[m_nodes[child].name];
    }

    Model const& m_model;
    std::string_view m_xml;
    std::vector<Node> m_nodes;
    // Lists of types that Node::types_begin and types_count point into. It only grows during a
    // run, so earlier ranges stay good.
    std::vector<uint32_t> m_type_pool;
    std::vector<SchemaViolation> m_violations;
    std::string m_attribute_error;
    // Scratch space, kept between elements.
    std::vector<uint32_t> m_candidates;
    Outcome m_best;
    Outcome m_trial;
    std::vector<uint32_t> m_current;
    std::vector<uint32_t> m_effective;
    std::vector<uint32_t> m_next;
    std::vector<uint32_t> m_counts;
    std::vector<std::string_view> m_attribute_names;
    std::vector<char> m_visited;
    std::vector<uint32_t> m_queue;
    std::vector<uint32_t> m_avoided;
    std::map<std::vector<uint32_t>, std::pair<std::string, std::string>> m_missing;
};

}

std::string SchemaViolation::key() const
{
    // Leaves out the rule's text, so an element that occurs 3 times too often in one run and 4 in
    // another keeps its key. The array ends in a zero so that it can be passed as a string.
    char const kind_digit[] = { char('0' + int(kind)), '\0' };
    return concat({ path, "|", kind_digit, "|", subject });
}

std::string SchemaViolation::to_string() const
{
    return concat({ path, ": ", rule });
}

SchemaChecker::SchemaChecker(std::unique_ptr<Model> model)
    : m_model(std::move(model))
{
}

// Defaulted here, where Model is complete, since destroying a unique_ptr to it needs the full
// type.
SchemaChecker::SchemaChecker(SchemaChecker&&) noexcept = default;
SchemaChecker& SchemaChecker::operator=(SchemaChecker&&) noexcept = default;
SchemaChecker::~SchemaChecker() = default;

stdx::ErrorOr<SchemaChecker> SchemaChecker::load(std::filesystem::path const& folder)
{
    auto model = TRY(build_model(folder));
    return SchemaChecker(std::move(model));
}

stdx::ErrorOr<SchemaChecker> const& SchemaChecker::shared()
{
    // Loaded on the first call and kept for the life of the process. A failed load is kept too and
    // is not tried again.
    static stdx::ErrorOr<SchemaChecker> const checker = load(schemas_dir());
    return checker;
}

bool SchemaChecker::describes(std::string_view prefix) const
{
    return m_model->describes(prefix);
}

stdx::ErrorOr<std::vector<SchemaViolation>> SchemaChecker::check(std::string_view xml) const
{
    // All working state belongs to this one PartCheck; the model is only read, so one checker can
    // serve any number of parts.
    return PartCheck(*m_model, xml).run();
}

size_t SchemaChecker::type_count() const
{
    // Counts element types only, not the base definitions whose names end in a slash.
    return m_model->types.size();
}

}
