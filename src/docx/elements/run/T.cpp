#include "docx/elements/run/T.h"

#include "docx/core/CharacterData.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "xml/Escape.h"

namespace quarvel::docx {

T T::from_text(std::string_view text)
{
    T record;
    record.text = Text(text);
    return record;
}

void T::read(StartTag const& tag, ElementReader& reader)
{
    // The tag's own name (its kind's): its end tag is then known without a compare.
    read_character_data(tag, reader, tag.name, text);
}

stdx::ErrorOr<void> T::write(TextSink& sink) const
{
    // The ends are judged on the text as written: a character XML cannot hold is dropped and
    // may uncover a blank.
    thread_local std::string escaped;
    escaped.clear();
    xml::append_escaped_text(escaped, text);
    write_start(sink, "w:t");
    if (space.present())
        space.write(sink, "xml:space");
    else if (needs_preserved_space(escaped))
        write_attribute(sink, "xml:space", "preserve");
    attributes.write(sink);
    if (escaped.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    sink.append(escaped);
    write_end(sink, "w:t");
    return sink.status();
}

}
