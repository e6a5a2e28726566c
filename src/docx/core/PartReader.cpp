#include "docx/core/PartReader.h"

#include "docx/core/ElementReader.h"
#include "docx/core/TextSink.h"
#include "xml/Reader.h"

#include <cassert>

namespace quarvel::docx {

std::optional<Element> read_part_element(std::string_view bytes, ReadContext& context)
{
    xml::Reader xml(bytes);
    ElementReader reader(xml, context);
    for (;;) {
        xml::Event event = xml.next();
        switch (event.kind) {
        case xml::EventKind::StartTag:
        case xml::EventKind::EmptyTag: {
            StartTag tag { event.name, event.data, event.kind == xml::EventKind::EmptyTag ? TagForm::Empty : TagForm::Open, event.offset };
            return reader.read_child(tag, Kind::GenericElement);
        }
        case xml::EventKind::Error:
            reader.note_reader_error();
            break;
        case xml::EventKind::EndOfInput:
            reader.note("no root element");
            return std::nullopt;
        default:
            break;
        }
    }
}

std::string write_element_to_string(Element const& element)
{
    TextSink sink;
    (void)element.write(sink);
    return sink.take_buffer();
}

Element parse_fixed_element(std::string_view xml)
{
    ReadContext context;
    auto element = read_part_element(xml, context);
    assert(element && context.diagnostics.empty());
    return std::move(*element);
}

}
