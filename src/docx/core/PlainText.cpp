#include "docx/core/PlainText.h"

#include "docx/core/Attribute.h"
#include "docx/core/CharacterData.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "stdx/Utf8.h"
#include "xml/Escape.h"

#include <algorithm>
#include <cstring>

namespace quarvel::docx {

namespace {

struct Nested {
    ElementReader& reader;
    Kind self;
    ElementList& children;
    std::vector<uint32_t> offsets;
};

// Where child `index` stood in `plain`, within it and between two characters (an edit may
// have changed the text since); the end for a child an edit added.
size_t stored_offset(std::string_view plain, std::string_view offsets, size_t index)
{
    if ((index + 1) * sizeof(uint32_t) > offsets.size())
        return plain.size();
    uint32_t stored;
    std::memcpy(&stored, offsets.data() + index * sizeof stored, sizeof stored);
    return stdx::character_boundary(plain, stored);
}

}

void PlainText::read_start(StartTag const& tag, ElementReader& reader)
{
    attributes = KeptAttributes::read_all(tag, reader);
}

void PlainText::read_text(StartTag const& tag, ElementReader& reader, std::string_view name, Kind self)
{
    Nested nested { reader, self, children, {} };
    auto take = [](void* context, StartTag const& child, size_t offset) {
        auto& into = *static_cast<Nested*>(context);
        if (auto element = into.reader.read_child(child, into.self)) {
            into.children.push_back(std::move(*element));
            into.offsets.push_back(static_cast<uint32_t>(offset));
        }
    };
    read_character_data(tag, reader, name, text, NestedElements { &nested, take });
    if (!nested.offsets.empty()) {
        size_t const bytes = nested.offsets.size() * sizeof(uint32_t);
        child_offsets = Text::build(bytes, [&](char* out) {
            std::memcpy(out, nested.offsets.data(), bytes);
            return bytes;
        });
    }
}

stdx::ErrorOr<void> PlainText::write_text(TextSink& sink, std::string_view name) const
{
    // Escaped first, so that a character XML cannot hold at either end does not hide a blank;
    // piece by piece, so that each child's place is known in the escaped text.
    std::string escaped;
    std::vector<size_t> escaped_offsets;
    escaped_offsets.reserve(children.size());
    std::string_view const plain = text.view();
    size_t done = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        size_t const offset = std::max(done, stored_offset(plain, child_offsets.view(), i));
        xml::append_escaped_text(escaped, plain.substr(done, offset - done));
        escaped_offsets.push_back(escaped.size());
        done = offset;
    }
    xml::append_escaped_text(escaped, plain.substr(done));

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
    size_t written = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        sink.append(std::string_view(escaped).substr(written, escaped_offsets[i] - written));
        written = escaped_offsets[i];
        TRY(children[i].write(sink));
    }
    sink.append(std::string_view(escaped).substr(written));
    write_end(sink, name);
    return sink.status();
}

}
