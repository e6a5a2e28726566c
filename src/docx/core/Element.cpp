#include "docx/core/Element.h"

#include "docx/core/ElementOps.h"
#include "docx/core/ElementReader.h"
#include "docx/core/Records.h"
#include "docx/core/TextSink.h"

#include <array>
#include <type_traits>

namespace quarvel::docx {

namespace {

template<typename Record>
constexpr bool is_generic_record = std::is_base_of_v<GenericElement, Record>;

struct KindOps {
    Element (*read)(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> (*write)(void const*, TextSink&);
    void* (*clone)(void const*);
    void (*destroy)(void*);
    std::vector<Element>* (*children)(void*);
    GenericElement* (*generic)(void*);
    bool is_generic;
};

template<typename Record, Kind kind>
Element read_as(StartTag const& tag, ElementReader& reader)
{
    if constexpr (is_generic_record<Record>) {
        auto* record = new Record;
        Element element = Element::adopt(kind, record);
        record->read_start_tag(tag, reader);
        record->read(tag, reader, kind);
        return element;
    } else {
        Element element = Element::adopt(kind, new Record(Record::read_attributes(tag, reader)));
        static_cast<Record*>(element.record())->read(tag, reader);
        return element;
    }
}

template<typename Record, Kind kind>
stdx::ErrorOr<void> write_as(void const* record, TextSink& sink)
{
    if constexpr (is_generic_record<Record>)
        return static_cast<GenericElement const*>(static_cast<Record const*>(record))->write(sink, kind);
    else
        return static_cast<Record const*>(record)->write(sink);
}

template<typename Record>
void* clone_as(void const* record)
{
    auto const& source = *static_cast<Record const*>(record);
    if constexpr (requires { source.clone_with_new_id(); })
        return new Record(source.clone_with_new_id());
    else
        return new Record(source);
}

template<typename Record>
void destroy_as(void* record)
{
    delete static_cast<Record*>(record);
}

// Every record that holds a child list gives it, leaf kinds with kept children too (a
// numbering level's picture bullet, alternate content in the settings), so walks reach them.
template<typename Record, KindShape shape>
std::vector<Element>* children_as(void* record)
{
    if constexpr (requires(Record& r) { requires std::is_same_v<decltype(r.children), std::vector<Element>>; })
        return &static_cast<Record*>(record)->children;
    else {
        static_assert(shape == KindShape::Leaf, "a container kind's record holds `children`");
        return nullptr;
    }
}

template<typename Record>
GenericElement* generic_as(void* record)
{
    if constexpr (is_generic_record<Record>)
        return static_cast<Record*>(record);
    else
        return nullptr;
}

constexpr KindShape Leaf = KindShape::Leaf;
constexpr KindShape Container = KindShape::Container;

constexpr std::array<KindOps, kind_count> kind_ops = { {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, shape) \
    { &read_as<Record, Kind::Record>, &write_as<Record, Kind::Record>, &clone_as<Record>, &destroy_as<Record>, &children_as<Record, shape>, &generic_as<Record>, is_generic_record<Record> },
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

bool kind_is_generic(Kind kind)
{
    return ops(kind).is_generic;
}

void Element::destroy()
{
    if (m_record) {
        ops(m_kind).destroy(m_record);
        m_record = nullptr;
    }
}

std::optional<std::span<Element const>> Element::children() const
{
    auto* list = ops(m_kind).children(const_cast<void*>(m_record));
    if (!list)
        return std::nullopt;
    return std::span<Element const>(*list);
}

std::vector<Element>* Element::children_mut()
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

GenericElement* Element::generic()
{
    return ops(m_kind).generic(m_record);
}

GenericElement const* Element::generic() const
{
    return ops(m_kind).generic(const_cast<void*>(m_record));
}

}
