/*
 * Sends each operation on an element to the functions of its kind, found in one table indexed by
 * kind, so an Element needs no more than a kind and an untyped pointer. The table relies on the
 * kind list standing in the order of the Kind values. Dropping a record also goes through a
 * per-thread state that bounds how deeply drops nest.
 */
#include "docx/core/Element.h"

#include "docx/core/ElementList.h"
#include "docx/core/ElementOps.h"
#include "docx/core/ElementReader.h"
#include "docx/core/TextSink.h"

#include <array>
#include <vector>

namespace quarvel::docx {

#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) extern KindOps const Record##_kind_ops;
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND

constexpr KindOps const* kind_ops_table[kind_count] = {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) &Record##_kind_ops,
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
};

namespace {

KindOps const& ops(Kind kind)
{
    return *kind_ops_table[static_cast<size_t>(kind)];
}

}

bool kind_has_child_list(Kind kind)
{
    return ops(kind).children != nullptr;
}

size_t record_size(Kind kind)
{
    return ops(kind).record_size;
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
        // The element has already let go of this record, so the waiting list is now its only
        // holder.
        state.waiting.emplace_back(kind, record);
        return;
    }
    ++state.depth;
    ops(kind).destroy(record);
    // Depth is still 1 while the list is worked through, so drops nested in a waiting record start
    // at 2: they cannot begin a second pass, and what they defer joins this same list.
    if (state.depth == 1) {
        while (!state.waiting.empty()) {
            // Copied out before the destroy, which may add to the list and move its storage.
            auto [waiting_kind, waiting_record] = state.waiting.back();
            state.waiting.pop_back();
            ops(waiting_kind).destroy(waiting_record);
        }
    }
    --state.depth;
}

std::optional<std::span<Element const>> Element::children() const
{
    auto* children_of = ops(m_kind).children;
    auto* list = children_of ? children_of(const_cast<void*>(m_record)) : nullptr;
    if (!list)
        return std::nullopt;
    return std::span<Element const>(*list);
}

ElementList* Element::children_mut()
{
    auto* children_of = ops(m_kind).children;
    return children_of ? children_of(m_record) : nullptr;
}

KeptAttributes* Element::kept_attributes()
{
    auto* attributes_of = ops(m_kind).attributes;
    return attributes_of && m_record ? attributes_of(m_record) : nullptr;
}

KeptAttributes const* Element::kept_attributes() const
{
    return const_cast<Element*>(this)->kept_attributes();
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
