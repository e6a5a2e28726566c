#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/elements/settings/SettingsElements.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The document settings part (w:settings). The part is written on every save, so it keeps
// all it was read with: the root's attributes and every child in source order, settings
// elements as their typed records and anything else (w14:defaultImageDpi, elements of later
// versions) as generic elements, repeated elements included. A child set by an edit goes in at
// its place in the schema order; nothing read is reordered.
struct Settings {
    Attributes attributes;
    ElementList children;

    // The settings of a new document: the WordprocessingML namespace declared, no element.
    static Settings new_document();

    // Whether there is an element to write (declarations alone make no part).
    bool holds_anything() const { return !children.empty(); }

    // The last child of a kind (the one that counts where the schema allows one), or null.
    Element const* find(Kind) const;
    Element* find(Kind);
    // The last child with this qualified name, whatever its kind ("w14:defaultImageDpi").
    Element const* find(std::string_view qualified_name) const;

    template<typename Record>
    Record const* get() const
    {
        Element const* child = find(RecordKind<Record>::value);
        return child ? child->as<Record>() : nullptr;
    }
    template<typename Record>
    Record* get()
    {
        Element* child = find(RecordKind<Record>::value);
        return child ? child->as<Record>() : nullptr;
    }
    // The record of a kind; a new one put in its place when there is none.
    template<typename Record>
    Record& ensure()
    {
        if (Record* record = get<Record>())
            return *record;
        return *insert(Element::make<Record>()).template as<Record>();
    }

    // A toggle's value: nothing when absent, Unset when present without a usable w:val.
    template<typename Record>
    std::optional<OnOff> toggle() const
    {
        Record const* record = get<Record>();
        if (!record)
            return std::nullopt;
        return on_off_or_unset(record->val);
    }
    // Present and meaning on; an absent toggle is off.
    template<typename Record>
    bool is_on() const
    {
        Record const* record = get<Record>();
        return record && record->is_on();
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
    FootnotePr const* footnote_pr() const;
    EndnotePr const* endnote_pr() const;
    DocumentProtection const* document_protection() const;

    // Puts a child after every child that does not come after it in the schema order; a child
    // the order does not name goes last. Declares the child's namespace when needed.
    Element& insert(Element);
    // Replaces the last child of the same name, or inserts.
    Element& set(Element);
    // Removes every child of a kind; gives how many.
    size_t remove(Kind);

    // Declares the namespace of a known prefix ("w14:docId": xmlns:w14) unless the root does.
    void declare_namespace_of(std::string_view qualified_name);

    // The settings change of the page setup: takes the payload's w:evenAndOddHeaders and
    // w:gutterAtTop, each only when the payload holds it. Nothing else of the payload is used.
    void apply_page_setup(Settings const& payload);

    // The same attributes and children, written alike.
    bool same_as(Settings const&) const;

    static Settings read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
