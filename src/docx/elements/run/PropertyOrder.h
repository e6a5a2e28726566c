#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class KeptAttributes;
class TextSink;

// The schema's sequence of the children of a property container (w:pPr, w:rPr). A property
// container keeps its children in one list in the order read; this order places each child
// (by its kind, or by its name for children the model has no kind for), writes the list in
// schema order and inserts a property set by an edit at its place. A child it cannot place
// (an extension element, say) keeps its place behind the child before it.
class PropertyOrder {
public:
    enum class Repeat : uint8_t {
        Once,     // a typed property: a later one replaces the one held
        Kept,     // placed only; every occurrence is kept
    };
    struct Entry {
        Kind kind;             // GenericElement: placed by `name`
        std::string_view name; // the XML name
        Repeat repeat;
    };

    explicit PropertyOrder(std::span<Entry const> entries);

    static constexpr uint8_t unplaced = 0xff;
    uint8_t place(Element const&) const;
    // The place of a child by its name, as the container `parent` reads it.
    uint8_t place_of_name(std::string_view name, Kind parent) const;
    bool is_typed(Kind kind) const { return m_typed[static_cast<size_t>(kind)]; }

    // Reads the children of the container `self` (a typed property replaces the one of its
    // kind read before it).
    void read_children(StartTag const&, ElementReader&, Kind self, ElementList& children) const;
    // The whole container: start tag with its attributes, the children in schema order, end
    // tag; " />" when it holds no child.
    stdx::ErrorOr<void> write_container(TextSink&, std::string_view name, KeptAttributes const&, std::span<Element const> children) const;
    // A property set by an edit: replaces the one of its kind, else goes to its place.
    Element& put(ElementList& children, Element child) const;
    // Writes the children in schema order; a list already in order is written as it stands.
    stdx::ErrorOr<void> write(TextSink&, std::span<Element const> children) const;

private:
    uint8_t place_by_name(std::string_view) const;

    std::array<uint8_t, kind_count> m_kind_place;
    std::array<bool, kind_count> m_typed {};
    struct NamedPlace {
        std::string_view name;
        uint8_t place;
    };
    std::vector<NamedPlace> m_named;
};

// The first child of that kind, or null.
Element const* find_child(ElementList const& children, Kind);
Element* find_child(ElementList& children, Kind);
// Removes every child of that kind; false when there was none.
bool remove_children(ElementList& children, Kind);

}
