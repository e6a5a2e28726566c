#pragma once

#include "docx/core/ElementOps.h"
#include "docx/core/GenericElement.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Docx.h"

#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>

// What the element model's records take in arena memory, by part: each kind's records, the
// child lists (and their slack past their sizes), the texts of w:t, the attributes kept as
// read, the texts of elements kept whole, and the properties, those shared by several runs
// or paragraphs counted once. Texts shared with another model are told apart (`shared_`).
namespace quarvel::bench {

struct ModelPart {
    size_t records { 0 };
    size_t bytes { 0 };
};

class ModelCensus {
public:
    std::map<std::string, ModelPart> kinds;
    ModelPart lists;
    size_t list_slack { 0 };
    ModelPart texts;
    size_t text_chars { 0 };
    ModelPart attributes;
    ModelPart generic_texts;
    ModelPart typed_texts;
    // Distinct shared properties (their records, lists and texts; each shared value's holder
    // besides) and how many runs and paragraphs point at them.
    ModelPart shared_properties;
    size_t shared_references { 0 };
    // Properties held by their run or paragraph alone.
    ModelPart own_properties;
    // Text pieces another model holds too, seen once.
    ModelPart shared_pieces;

    // The pieces of another model (a clone's original): those found here again are told apart.
    std::unordered_set<void const*> other_pieces;
    std::unordered_set<void const*> pieces;

    // The body, the notes, comments, headers and footers, the styles and the numbering.
    void docx(docx::Docx const& document)
    {
        list(document.document.body.children);
        list(document.footnotes.children);
        list(document.endnotes.children);
        list(document.comments.children);
        list(document.styles.children);
        list(document.numbering.children);
        for (auto const& [id, part] : document.document.relationships.parts) {
            if (part)
                record(part->kind(), part->record());
        }
    }

    void list(std::span<docx::Element const> elements, size_t capacity)
    {
        if (capacity) {
            ++lists.records;
            lists.bytes += capacity * sizeof(docx::Element);
            list_slack += (capacity - elements.size()) * sizeof(docx::Element);
        }
        for (auto const& element : elements)
            record(element.kind(), element.record());
    }
    // A list holding its one element in place takes no piece of its own.
    void list(docx::ElementList const& elements) { list(elements, elements.in_place() ? 0 : elements.capacity()); }

    size_t total() const
    {
        size_t sum = lists.bytes + texts.bytes + attributes.bytes + generic_texts.bytes + typed_texts.bytes + shared_properties.bytes;
        for (auto const& [name, part] : kinds)
            sum += part.bytes;
        return sum;
    }

private:
    // Where the bytes being counted go: into the properties when inside them.
    ModelPart* m_properties { nullptr };

    void add(ModelPart& part, size_t bytes)
    {
        ++part.records;
        part.bytes += bytes;
        if (m_properties && &part != m_properties)
            m_properties->bytes += bytes;
    }
    // Bytes of a record's own, with no record of their own.
    void add_bytes(ModelPart& part, size_t bytes)
    {
        part.bytes += bytes;
        if (m_properties && &part != m_properties)
            m_properties->bytes += bytes;
    }
    // A text piece: the arena bytes it takes, unless another model holds it too.
    void piece(ModelPart& part, void const* address, size_t bytes)
    {
        if (!address || bytes == 0)
            return;
        if (!pieces.insert(address).second)
            return;
        if (other_pieces.contains(address)) {
            ++shared_pieces.records;
            shared_pieces.bytes += bytes;
            return;
        }
        add(part, bytes);
    }
    void text(ModelPart& part, docx::Text const& value)
    {
        if (!value.empty())
            piece(part, value.data(), value.arena_bytes());
    }

    void properties(docx::SharedElement const& shared, docx::Element const* own)
    {
        if (shared) {
            ++shared_references;
            if (!pieces.insert(shared.get()).second)
                return;
            ModelPart* outer = m_properties;
            m_properties = &shared_properties;
            // The shared value's holder: the element and its control block.
            shared_properties.bytes += 2 * sizeof(docx::Element);
            ++shared_properties.records;
            record(shared->kind(), shared->record());
            m_properties = outer;
            return;
        }
        if (!own)
            return;
        ModelPart* outer = m_properties;
        if (!outer)
            m_properties = &own_properties;
        ++own_properties.records;
        record(own->kind(), own->record());
        m_properties = outer;
    }

    void record(docx::Kind kind, void const* address)
    {
        auto const& ops = *docx::kind_ops_table[static_cast<size_t>(kind)];
        ModelPart& part = kinds[std::string(docx::kind_xml_name(kind).empty() ? "text_node" : docx::kind_xml_name(kind))];
        add(part, ops.record_size);
        auto* record = const_cast<void*>(address);
        if (auto const* kept = ops.attributes ? ops.attributes(record) : nullptr; kept && !kept->empty())
            piece(attributes, kept->text().data(), docx::Text::arena_bytes_of(kept->text().size()));
        if (kind == docx::Kind::T) {
            auto const& value = *static_cast<docx::T const*>(address);
            text_chars += value.text.size();
            text(texts, value.text);
            if (!value.space.text().empty())
                piece(typed_texts, value.space.text().data(), docx::Text::arena_bytes_of(value.space.text().size()));
        } else if (kind == docx::Kind::GenericElement) {
            auto const& generic = *static_cast<docx::GenericElement const*>(address);
            text(generic_texts, generic.name);
            text(generic_texts, generic.text);
        } else if (kind == docx::Kind::R) {
            auto const& run = *static_cast<docx::R const*>(address);
            // The block its own properties (or those kept as read) take beside it.
            add_bytes(part, run.properties_block_bytes());
            properties(run.shared_rpr(), run.shared_rpr() ? nullptr : run.own_rpr());
        } else if (kind == docx::Kind::P) {
            auto const& paragraph = *static_cast<docx::P const*>(address);
            add_bytes(part, paragraph.properties_block_bytes());
            properties(paragraph.shared_ppr(), paragraph.shared_ppr() ? nullptr : paragraph.own_ppr());
        }
        if (ops.children)
            list(*ops.children(record));
    }
};

}
