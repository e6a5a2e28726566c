/*
 * Reads w:document and its w:body into records and writes them back in a fixed order: start tag,
 * background, kept children, body, with the final section properties closing the body. Reading
 * takes two steps, first read_attributes on the start tag and then read for the content. When
 * writing, the body's blocks come either from its own children or from a BodySlices source that is
 * drained slice by slice, and both ways end in the same sink.
 */
#include "docx/parts/Document.h"

#include "docx/core/ChildOrder.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

Body::Body()
    : sect_pr(default_section_properties())
{
}

SectPr Body::default_section_properties()
{
    return SectPr::make_default();
}

Body Body::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Body body;
    body.attributes = KeptAttributes::read_all(tag, reader);
    return body;
}

void Body::read(StartTag const& tag, ElementReader& reader)
{
    // A w:sectPr handed to the callback is moved into sect_pr, replacing the default set by the
    // constructor or an earlier one. The callback returns true only for such a child, as the
    // element has then been emptied by the move.
    reader.read_children(tag, Kind::Body, children, Kind::SectPr, [&](Element& child) {
        auto* section = child.as<SectPr>();
        if (section)
            sect_pr = std::move(*section);
        return section != nullptr;
    });
}

namespace {

// The blocks of the slices in the body's order, as write_children_in_order writes a whole list:
// those of the first place as they come, those of later places (rare) kept to follow them.
stdx::ErrorOr<void> write_slices_in_order(TextSink& sink, BodySlices& slices)
{
    auto const* order = ChildOrder::of(Kind::Body);
    std::vector<ElementList> later;
    // Kept across slices, so that an unplaced block at the start of one slice still follows the
    // last block of the slice before.
    uint8_t previous = 0;
    for (;;) {
        auto next = slices.next();
        if (next.is_error())
            return next.release_error();
        auto const blocks = next.release_value();
        // An empty slice means the end, so a source must not give one while it still has blocks.
        if (blocks.empty())
            break;
        for (auto const& block : blocks) {
            uint8_t place = order ? order->place(block) : 0;
            // A block the order does not know stays with its predecessor. For places 0, 2,
            // unplaced, 0, the first and last are written at once, and the middle two wait in
            // later[1].
            if (place == ChildOrder::unplaced)
                place = previous;
            previous = place;
            if (place == 0) {
                TRY(block.write(sink));
                continue;
            }
            if (later.size() < place)
                later.resize(place);
            // The slice gives const blocks and may be gone after the next call to next(), so a
            // block held back has to be a copy.
            later[place - 1].push_back(block.clone());
        }
        // Checked after each slice, so that a failed sink stops the loop before more blocks are
        // made.
        TRY(sink.status());
    }
    for (auto const& list : later) {
        for (auto const& block : list)
            TRY(block.write(sink));
    }
    return sink.status();
}

}

stdx::ErrorOr<void> Body::write(TextSink& sink, BodySlices* slices) const
{
    write_start(sink, "w:body");
    attributes.write(sink);
    sink.append('>');
    if (slices)
        TRY(write_slices_in_order(sink, *slices));
    else
        TRY(write_children_in_order(sink, Kind::Body, children));
    TRY(sect_pr.write(sink));
    write_end(sink, "w:body");
    return sink.status();
}

Document Document::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Document document;
    document.attributes = KeptAttributes::read_all(tag, reader);
    return document;
}

void Document::read(StartTag const& tag, ElementReader& reader)
{
    // Without this flag the default body of a fresh Document would be kept as if it had been read.
    // With bodies A, B and C in the part, A and B end up in other_children and C in body.
    bool has_body = false;
    reader.read_content(
        tag, "w:document",
        [&](StartTag const& child) {
            if (child.name == "w:body") {
                // The last body is the document's; earlier ones are kept in their place.
                if (has_body)
                    other_children.push_back(Element::make<Body>(std::move(body)));
                body = Body::read_attributes(child, reader);
                body.read(child, reader);
                has_body = true;
            } else if (child.name == "w:background") {
                // A second background replaces the first.
                background = Background::read_attributes(child, reader);
                background->read(child, reader);
            } else if (auto element = reader.read_child(child, Kind::Document)) {
                other_children.push_back(std::move(*element));
            }
        },
        [](xml::Event const&) {});
}

stdx::ErrorOr<void> Document::write(TextSink& sink, BodySlices* body_slices) const
{
    write_start(sink, "w:document");
    attributes.write(sink);
    sink.append('>');
    if (background)
        TRY(background->write(sink));
    // Earlier bodies are among these children, so they come before the last one and the next read
    // picks the same body again.
    TRY(write_children(sink, other_children));
    TRY(body.write(sink, body_slices));
    write_end(sink, "w:document");
    return sink.status();
}

}
