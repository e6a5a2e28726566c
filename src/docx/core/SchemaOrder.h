#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// The XML name of an element as written: its kind's name, or the name its generic record holds.
std::string_view element_name(Element const&);

// The order in which the schema wants an element's children: one place a slot, names that
// share a place (a choice) in one slot separated by blanks ("w:tr w:sdt"). A child whose
// name is not listed (an extension, a bookmark among rows) has no place of its own: it stays
// behind the child before it.
struct SchemaOrder {
    std::span<std::string_view const> names;

    // The place of a name; nothing when it is not listed.
    std::optional<size_t> place(std::string_view name) const;
    // Where a new child named `name` goes so that children already in order stay in order.
    size_t position(std::span<Element const> children, std::string_view name) const;
    // The indices of the children in order (stable); nothing when they are in order already.
    std::optional<std::vector<size_t>> permutation(std::span<Element const>) const;
    // Puts children read out of order in order (stable); a list in order is left untouched.
    // Whether anything moved.
    bool sort(ElementList&) const;
};

// The schema's order of the children of `kind`, for the kinds whose content model a stable
// sort can follow; nothing for the others.
std::optional<SchemaOrder> schema_order_of(Kind);

// Puts the children of an element of `kind` read out of order in the schema's order; a list
// already in order, or of a kind without a known order, is left as it is.
void sort_in_schema_order(Kind, ElementList&);

}
