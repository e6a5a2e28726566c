/*
 * Reads and writes the roots of parts that have relationships of their own, with shared code for
 * the record types. Reading takes two steps: read_attributes creates the record from the start
 * tag, then read_root fills its children. The relationships member is neither read nor written
 * here.
 */
#include "docx/parts/PartRoot.h"

#include "docx/core/ElementReader.h"
#include "docx/core/TypedRecord.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

void PartRoot::read_root(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
}

stdx::ErrorOr<void> PartRoot::write_root(TextSink& sink, Kind self) const
{
    // The kind supplies the tag name, which is why each record type passes its own.
    write_start(sink, kind_xml_name(self));
    attributes.write(sink);
    return write_children_and_close(sink, self, children);
}

template<typename Record>
static Record read_root_attributes(StartTag const& tag, ElementReader& reader)
{
    Record record;
    record.attributes = KeptAttributes::read_all(tag, reader);
    return record;
}

Footnotes Footnotes::read_attributes(StartTag const& tag, ElementReader& reader) { return read_root_attributes<Footnotes>(tag, reader); }
Endnotes Endnotes::read_attributes(StartTag const& tag, ElementReader& reader) { return read_root_attributes<Endnotes>(tag, reader); }
Hdr Hdr::read_attributes(StartTag const& tag, ElementReader& reader) { return read_root_attributes<Hdr>(tag, reader); }
Ftr Ftr::read_attributes(StartTag const& tag, ElementReader& reader) { return read_root_attributes<Ftr>(tag, reader); }
Comments Comments::read_attributes(StartTag const& tag, ElementReader& reader) { return read_root_attributes<Comments>(tag, reader); }

// The cast holds only because the records of the listed kinds derive from PartRoot. A kind may be
// added here only if its record does too.
PartRoot const* as_part_root(Element const& element)
{
    switch (element.kind()) {
    case Kind::Footnotes:
    case Kind::Endnotes:
    case Kind::Comments:
    case Kind::Fonts:
    case Kind::Hdr:
    case Kind::Ftr:
        return static_cast<PartRoot const*>(element.record());
    default:
        return nullptr;
    }
}

PartRoot* as_part_root(Element& element)
{
    // Casting const away is allowed because the caller's element was not const to begin with.
    return const_cast<PartRoot*>(as_part_root(static_cast<Element const&>(element)));
}

}
