/*
 * Gives typed access to the sides held in a generic element's child list. Lookup goes by kind,
 * while replacing and removing go by element name through the child list helpers, which also keep
 * the text pieces in place.
 */
#include "docx/elements/table/BorderSet.h"

#include "docx/elements/table/BorderSides.h"

namespace quarvel::docx {

BorderSide const* BorderSet::side(Kind kind) const
{
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(kind))
            return as_border_side(children[i]);
    }
    return nullptr;
}

BorderSide* BorderSet::side(Kind kind)
{
    // Casting const away is sound because this overload runs on a set that is not const.
    return const_cast<BorderSide*>(static_cast<BorderSet const*>(this)->side(kind));
}

BorderSide& BorderSet::put_side(Kind kind, BorderSide value, SchemaOrder const& order)
{
    // The result is not null as long as kind is a border side kind, which make_border_side
    // requires.
    return *as_border_side(put_child(*this, make_border_side(kind, std::move(value)), order));
}

void BorderSet::read_sides(StartTag const& tag, ElementReader& reader, Kind self, SchemaOrder const& order)
{
    GenericElement::read(tag, reader, self);
    // Text between sides is white space: it keeps its place among the children.
    order.sort(children);
}

bool BorderSet::remove_side(Kind kind)
{
    return remove_children(*this, kind_xml_name(kind));
}

}
