/*
 * Generates the reading and writing of each element listed in ParagraphNumbers.def. The value is
 * taken from the start tag by read_attributes; read then goes through the element as a leaf,
 * storing nothing in the record.
 */
#include "docx/elements/paragraph/ParagraphNumbers.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

// Shared by the generated write methods, which differ only in the element name. The steps are not
// checked one by one; the sink's status at the end tells whether writing failed.
static stdx::ErrorOr<void> write_number_element(TextSink& sink, std::string_view name, ValAttribute<int64_t> const& val)
{
    write_start(sink, name);
    write_val_attributes(sink, val);
    write_empty_close(sink);
    return sink.status();
}

// The header expands the same list under this macro name to declare the records, so an entry added
// there gets both its declaration and these definitions.
#define QUARVEL_NUMBER_ELEMENT(Record, xml_name)                               \
    Record Record::read_attributes(StartTag const& tag, ElementReader& reader) \
    {                                                                          \
        return Record { read_decimal_val(tag, reader) };                       \
    }                                                                          \
    void Record::read(StartTag const& tag, ElementReader& reader)              \
    {                                                                          \
        reader.read_leaf(tag, xml_name);                                       \
    }                                                                          \
    stdx::ErrorOr<void> Record::write(TextSink& sink) const                    \
    {                                                                          \
        return write_number_element(sink, xml_name, val);                      \
    }
#include "docx/elements/paragraph/ParagraphNumbers.def"
#undef QUARVEL_NUMBER_ELEMENT

}
