#pragma once

#include "docx/core/ShapeRecords.h"
#include "docx/elements/settings/ProtectionSetting.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// The document settings part (w:settings). The part is written on every save, so it keeps
// all it was read with: the root's attributes and every child, settings elements as their
// typed records and anything else (w14:defaultImageDpi, elements of later versions) as
// generic elements, repeated elements included, in the schema's order. A child set by an
// edit goes in at its place.
struct Settings final : TypedContainer<Settings> {
    // The settings of a new document: the WordprocessingML namespace declared, no element.
    static Settings new_document();

    // Whether there is an element to write (declarations alone make no part).
    bool holds_anything() const { return !children.empty(); }

    // A toggle: nothing when absent; else whether it means on (see toggle_is_on).
    template<typename Record>
    std::optional<bool> toggle() const
    {
        Record const* record = last<Record>();
        if (!record)
            return std::nullopt;
        return toggle_is_on(record->val);
    }
    // Present and meaning on; an absent toggle is off.
    template<typename Record>
    bool is_on() const
    {
        return toggle<Record>().value_or(false);
    }

    // What the page layout and the page setup read and set.
    bool even_and_odd_headers() const { return is_on<EvenAndOddHeaders>(); }
    bool gutter_at_top() const { return is_on<GutterAtTop>(); }
    // On writes the bare element, off w:val="off"; a toggle already meaning what is asked
    // (absent means off) is left as it was read.
    void set_even_and_odd_headers(bool on);
    void set_gutter_at_top(bool on);
    // The default tab interval in twips; nothing when absent or not a length.
    std::optional<uint32_t> default_tab_stop() const;
    // Document-wide note properties, and the protection (whose hashes are never read).
    FootnotePr const* footnote_pr() const { return last<FootnotePr>(); }
    EndnotePr const* endnote_pr() const { return last<EndnotePr>(); }
    DocumentProtection const* document_protection() const { return last<DocumentProtection>(); }

    // The record of a kind; a new one put in its place when there is none.
    template<typename Record>
    Record& ensure()
    {
        if (Record* record = last<Record>())
            return *record;
        return *insert(Element::make<Record>()).template as<Record>();
    }

    // Puts a child at its place in the schema's order, declaring its namespace when needed.
    Element& insert(Element);
    // Replaces the last child of the same name, or inserts.
    Element& set(Element);

    // Declares the namespace of a known prefix ("w14:docId": xmlns:w14) unless the root does.
    void declare_namespace_of(std::string_view qualified_name);

    // The settings change of the page setup: takes the payload's w:evenAndOddHeaders and
    // w:gutterAtTop, each only when the payload holds it. Nothing else of the payload is used.
    void apply_page_setup(Settings const& payload);

    // The same attributes and children, written alike.
    bool same_as(Settings const&) const;
};

}
