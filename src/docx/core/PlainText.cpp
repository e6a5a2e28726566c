#include "docx/core/PlainText.h"

#include "docx/core/Attribute.h"
#include "docx/core/CharacterData.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "xml/Escape.h"

namespace quarvel::docx {

void PlainText::read_start(StartTag const& tag, ElementReader& reader)
{
    attributes = KeptAttributes::read_all(tag, reader);
}

void PlainText::read_text(StartTag const& tag, ElementReader& reader, std::string_view name)
{
    read_character_data(tag, reader, name, text);
}

stdx::ErrorOr<void> PlainText::write_text(TextSink& sink, std::string_view name) const
{
    // Escaped first, so that a character XML cannot hold at either end does not hide a blank.
    std::string escaped;
    xml::append_escaped_text(escaped, text);
    write_start(sink, name);
    bool needs_space = needs_preserved_space(escaped);
    if (needs_space && !attributes.find("xml:space"))
        write_attribute(sink, "xml:space", "preserve");
    attributes.write(sink);
    if (escaped.empty() && children.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    sink.append(escaped);
    for (auto const& child : children)
        TRY(child.write(sink));
    write_end(sink, name);
    return sink.status();
}

}
