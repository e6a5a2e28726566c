#include "docx/elements/sdt/Sdt.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

Sdt Sdt::make()
{
    return Sdt();
}

Sdt Sdt::clone_with_new_id() const
{
    return Sdt(*this);
}

Sdt Sdt::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Sdt sdt = make();
    sdt.attributes = KeptAttributes::read_all(tag, reader);
    return sdt;
}

void Sdt::read(StartTag const& tag, ElementReader& reader)
{
    bool content_read = false;
    reader.read_content(
        tag, "w:sdt",
        [&](StartTag const& child) {
            if (auto element = reader.read_child(child, Kind::Sdt))
                take_child(std::move(*element), content_read);
        },
        [](xml::Event const&) {});
}

void Sdt::take_child(Element element, bool& content_read)
{
    if (auto* pr = element.as<SdtPr>()) {
        if (sdt_pr)
            replaced.push_back(Element::make<SdtPr>(std::move(*sdt_pr)));
        sdt_pr = std::move(*pr);
        return;
    }
    if (auto* end_pr = element.as<SdtEndPr>()) {
        if (sdt_end_pr)
            replaced.push_back(Element::make<SdtEndPr>(std::move(*sdt_end_pr)));
        sdt_end_pr = std::move(*end_pr);
        return;
    }
    if (auto* content = element.as<SdtContent>()) {
        // The empty content a control starts with is no content read.
        if (content_read) {
            SdtContent earlier;
            earlier.attributes = std::move(content_attributes);
            earlier.children = std::move(children);
            replaced.push_back(Element::make<SdtContent>(std::move(earlier)));
        }
        content_read = true;
        content_attributes = std::move(content->attributes);
        children = std::move(content->children);
        return;
    }
    other_children.push_back(std::move(element));
}

stdx::ErrorOr<void> Sdt::write_replaced(TextSink& sink, Kind kind) const
{
    for (auto const& earlier : replaced) {
        if (earlier.is(kind))
            TRY(earlier.write(sink));
    }
    return sink.status();
}

stdx::ErrorOr<void> Sdt::write_content(TextSink& sink) const
{
    write_start(sink, "w:sdtContent");
    content_attributes.write(sink);
    if (children.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    TRY(write_children_in_order(sink, Kind::SdtContent, children));
    write_end(sink, "w:sdtContent");
    return sink.status();
}

stdx::ErrorOr<void> Sdt::write(TextSink& sink) const
{
    write_start(sink, "w:sdt");
    attributes.write(sink);
    sink.append('>');
    TRY(write_replaced(sink, Kind::SdtPr));
    if (sdt_pr)
        TRY(sdt_pr->write(sink));
    TRY(write_replaced(sink, Kind::SdtEndPr));
    if (sdt_end_pr)
        TRY(sdt_end_pr->write(sink));
    TRY(write_replaced(sink, Kind::SdtContent));
    TRY(write_content(sink));
    TRY(write_children(sink, other_children));
    write_end(sink, "w:sdt");
    return sink.status();
}

}
