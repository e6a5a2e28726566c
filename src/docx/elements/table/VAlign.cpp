/*
 * Holds a vertical alignment as its written word and interprets it only when value() is called.
 */
#include "docx/elements/table/VAlign.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

VAlign VAlign::make(ST_VerticalJc value)
{
    VAlign align;
    // Stored as text, like a value that was read, so value() and write() treat both alike.
    set_val(align.val, std::string(word_text(value)));
    return align;
}

std::optional<ST_VerticalJc> VAlign::value() const
{
    if (!val.raw_val)
        return std::nullopt;
    // An unknown word counts as Top here, yet val keeps it and write() puts out the original.
    return parse_word<ST_VerticalJc>(*val.raw_val).value_or(ST_VerticalJc::Top);
}

VAlign VAlign::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return VAlign { read_string_val(tag, reader) };
}

void VAlign::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "w:vAlign");
}

stdx::ErrorOr<void> VAlign::write(TextSink& sink) const
{
    write_start(sink, "w:vAlign");
    write_val_attributes(sink, val);
    write_empty_close(sink);
    return sink.status();
}

}
