/*
 * Shared reading and writing steps for elements that hold nothing but attributes.
 */
#include "docx/elements/table/ValueRecord.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

void read_leaf_content(StartTag const& tag, ElementReader& reader)
{
    // The tag supplies its own name, so one function serves every such element.
    reader.read_leaf(tag, tag.name);
}

stdx::ErrorOr<void> write_empty_element(TextSink& sink, std::string_view name, Attributes const& attributes)
{
    write_start(sink, name);
    write_attributes(sink, attributes);
    write_empty_close(sink);
    return sink.status();
}

}
