/*
 * Reads, edits and writes elements held whole. Reading takes two steps: read_attributes makes the
 * record with its name and attributes, then read fills in its leading text and children. write
 * puts them out in that same order, each child writing itself.
 */
#include "docx/core/GenericElement.h"

#include "docx/core/ElementOps.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

Element GenericElement::text_node(std::string_view raw)
{
    GenericElement node;
    node.text = Text(raw);
    return Element::make<GenericElement>(std::move(node));
}

std::string GenericElement::joined_text() const
{
    std::string result(text.view());
    for (auto const& child : children) {
        auto const* node = child.as<GenericElement>();
        // Escaped character data holds no bare '<', so a node starting with one is a markup item
        // and adds nothing to the text.
        if (node && node->is_text_node() && !node->text.view().starts_with('<'))
            result += node->text.view();
    }
    return result;
}

void GenericElement::set_text(std::string_view escaped)
{
    // Markup items and elements stay: with x set, a<b/>c becomes x<b/>.
    erase_if(children, [](Element const& child) {
        auto const* node = child.as<GenericElement>();
        return node && node->is_text_node() && !node->text.view().starts_with('<');
    });
    text = Text(escaped);
}

GenericElement GenericElement::read_attributes(StartTag const& tag, ElementReader& reader)
{
    GenericElement element;
    element.name = Text(tag.name);
    element.attributes = KeptAttributes::read_all(tag, reader);
    return element;
}

void GenericElement::read(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_whole_content(tag, self, children, text);
}

stdx::ErrorOr<void> GenericElement::write(TextSink& sink) const
{
    // Must come before the start tag, as a text node has no name to write.
    if (is_text_node()) {
        sink.append(text.view());
        return sink.status();
    }
    write_start(sink, name);
    attributes.write(sink);
    // An element read as an empty pair of tags is also written in the short form.
    if (!holds_content()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    sink.append(text.view());
    for (auto const& child : children)
        TRY(child.write(sink));
    write_end(sink, name);
    return sink.status();
}

QUARVEL_KIND_OPS(GenericElement)

}
