/*
 * Passes a text box's content through the opaque base class: `read_attributes` takes in the start
 * tag alone, `read` the children too, and `write` supplies the element name.
 */
#include "docx/elements/wps/TxbxContent.h"

namespace quarvel::docx {

TxbxContent TxbxContent::from_blocks(ElementList blocks)
{
    TxbxContent content;
    content.children = std::move(blocks);
    return content;
}

TxbxContent TxbxContent::read_attributes(StartTag const& tag, ElementReader& reader)
{
    TxbxContent content;
    content.read_start_tag(tag, reader);
    return content;
}

void TxbxContent::read(StartTag const& tag, ElementReader& reader)
{
    read_content(tag, reader, Kind::TxbxContent);
}

stdx::ErrorOr<void> TxbxContent::write(TextSink& sink) const
{
    return OpaqueElement::write(sink, "w:txbxContent");
}

}
