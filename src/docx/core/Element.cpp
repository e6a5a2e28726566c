#include "docx/core/Element.h"

#include "docx/core/ElementList.h"
#include "docx/core/ElementOps.h"
#include "docx/core/ElementReader.h"
#include "docx/core/Records.h"
#include "docx/core/TextSink.h"

#include <array>
#include <type_traits>
#include <vector>

namespace quarvel::docx {

namespace {

struct KindOps {
    Element (*read)(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> (*write)(void const*, TextSink&);
    void* (*clone)(void const*);
    void (*destroy)(void*);
    ElementList* (*children)(void*);
};

// The attribute step makes the record, which is then read in its place.
template<typename Record, Kind kind>
Element read_as(StartTag const& tag, ElementReader& reader)
{
    Element element = Element::adopt(kind, arena_new<Record>(Record::read_attributes(tag, reader)));
    static_cast<Record*>(element.record())->read(tag, reader);
    return element;
}

template<typename Record>
stdx::ErrorOr<void> write_as(void const* record, TextSink& sink)
{
    return static_cast<Record const*>(record)->write(sink);
}

// A record's copy is its copy constructor: every field copied, child lists element by element
// through Element::clone; a block's id, its first field, is drawn before anything inside it.
template<typename Record>
void* clone_as(void const* record)
{
    return arena_new<Record>(*static_cast<Record const*>(record));
}

template<typename Record>
void destroy_as(void* record)
{
    arena_delete(static_cast<Record*>(record));
}

// Every record that holds a child list gives it, leaf kinds with kept children too (a
// numbering level's picture bullet, alternate content in the settings), so walks reach them.
template<typename Record, KindShape shape>
ElementList* children_as(void* record)
{
    if constexpr (requires(Record& r) { requires std::is_same_v<decltype(r.children), ElementList>; })
        return &static_cast<Record*>(record)->children;
    else {
        static_assert(shape == KindShape::Leaf, "a container kind's record holds `children`");
        return nullptr;
    }
}

constexpr KindShape Leaf = KindShape::Leaf;
constexpr KindShape Container = KindShape::Container;

constexpr std::array<KindOps, kind_count> kind_ops = { {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) \
    { &read_as<Record, Kind::Record>, &write_as<Record>, &clone_as<Record>, &destroy_as<Record>, &children_as<Record, list> },
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
} };

KindOps const& ops(Kind kind)
{
    return kind_ops[static_cast<size_t>(kind)];
}

}

Element read_element_as(Kind kind, StartTag const& tag, ElementReader& reader)
{
    return ops(kind).read(tag, reader);
}

namespace {

// Dropping a deep tree must not recurse without bound: past a depth, records wait in a list
// that the outermost drop works through.
constexpr uint32_t max_drop_depth = 64;

struct DropState {
    uint32_t depth { 0 };
    std::vector<std::pair<Kind, void*>> waiting;
};

thread_local DropState drop_state;

}

void Element::destroy_record(Kind kind, void* record) noexcept
{
    DropState& state = drop_state;
    if (state.depth >= max_drop_depth) {
        state.waiting.emplace_back(kind, record);
        return;
    }
    ++state.depth;
    ops(kind).destroy(record);
    if (state.depth == 1) {
        while (!state.waiting.empty()) {
            auto [waiting_kind, waiting_record] = state.waiting.back();
            state.waiting.pop_back();
            ops(waiting_kind).destroy(waiting_record);
        }
    }
    --state.depth;
}

std::optional<std::span<Element const>> Element::children() const
{
    auto* list = ops(m_kind).children(const_cast<void*>(m_record));
    if (!list)
        return std::nullopt;
    return std::span<Element const>(*list);
}

ElementList* Element::children_mut()
{
    return ops(m_kind).children(m_record);
}

Element Element::clone() const
{
    return Element(m_kind, ops(m_kind).clone(m_record));
}

stdx::ErrorOr<void> Element::write(TextSink& sink) const
{
    return ops(m_kind).write(m_record, sink);
}

}
