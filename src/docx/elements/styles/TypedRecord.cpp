/*
 * Reads and writes records whose attributes are typed, using the list each record gives in its
 * fields function. Reading takes two steps: read_attributes builds the record from the start tag,
 * then read deals with what the element holds. Writing puts the typed attributes first and the
 * kept ones after them. The template bodies live in this source rather than in the header, so
 * other sources link against the explicit instantiations at the end.
 */
#include "docx/elements/styles/TypedRecord.h"

#include "docx/core/Records.h"
#include "docx/elements/styles/TypedFields.h"

namespace quarvel::docx {

template<typename Record>
static Record read_typed(StartTag const& tag, ElementReader& reader)
{
    Record record;
    // Each listed field takes one value: a second w:type finds its field already present and lands
    // in the record's kept attributes instead.
    read_typed_fields(tag, reader, record);
    return record;
}

template<typename Record>
Record TypedLeaf<Record>::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return read_typed<Record>(tag, reader);
}

template<typename Record>
void TypedLeaf<Record>::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, kind_xml_name(RecordKind<Record>::value));
}

template<typename Record>
stdx::ErrorOr<void> TypedLeaf<Record>::write(TextSink& sink) const
{
    // The downcast is valid because Record derives from TypedLeaf<Record>; the writer needs the
    // full type to reach Record::fields.
    return write_typed_leaf(sink, kind_xml_name(RecordKind<Record>::value), static_cast<Record const&>(*this));
}

template<typename Record>
Record TypedContainer<Record>::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return read_typed<Record>(tag, reader);
}

template<typename Record>
void TypedContainer<Record>::read(StartTag const& tag, ElementReader& reader)
{
    read_children(tag, reader, RecordKind<Record>::value);
}

template<typename Record>
stdx::ErrorOr<void> TypedContainer<Record>::write(TextSink& sink) const
{
    std::string_view name = kind_xml_name(RecordKind<Record>::value);
    // This leaves the start tag open, with the kept attributes still unwritten, so write_rest has
    // to follow directly. Typed attributes come out in the order of fields, not of the source: a
    // style read with w:customStyle before w:type is written with w:type first.
    write_start_with_fields(sink, name, static_cast<Record const&>(*this));
    return write_rest(sink, name);
}

template struct TypedLeaf<PgSz>;
template struct TypedLeaf<PgMar>;
template struct TypedLeaf<PaperSrc>;
template struct TypedLeaf<HeaderReference>;
template struct TypedLeaf<FooterReference>;
template struct TypedLeaf<NumFmt>;
template struct TypedLeaf<LvlText>;
template struct TypedLeaf<Legacy>;
#define QUARVEL_TYPED_LEAF(Record) template struct TypedLeaf<Record>;
QUARVEL_TYPED_LEAF(Name)
QUARVEL_TYPED_LEAF(BasedOn)
QUARVEL_TYPED_LEAF(Type)
QUARVEL_TYPED_LEAF(Pos)
QUARVEL_TYPED_LEAF(Ilvl)
QUARVEL_TYPED_LEAF(NumId)
QUARVEL_TYPED_LEAF(AbstractNumId)
QUARVEL_TYPED_LEAF(Start)
QUARVEL_TYPED_LEAF(StartOverride)
QUARVEL_TYPED_LEAF(LvlRestart)
QUARVEL_TYPED_LEAF(IsLgl)
QUARVEL_TYPED_LEAF(Suff)
QUARVEL_TYPED_LEAF(LvlPicBulletId)
QUARVEL_TYPED_LEAF(LvlJc)
QUARVEL_TYPED_LEAF(NumStyleLink)
#undef QUARVEL_TYPED_LEAF

template struct TypedContainer<Style>;
template struct TypedContainer<Lvl>;
template struct TypedContainer<LvlOverride>;
template struct TypedContainer<AbstractNum>;
template struct TypedContainer<Num>;

}
