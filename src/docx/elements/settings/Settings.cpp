/*
 * Edits and queries the settings root through its child list. Adding a child first declares the
 * namespace of its prefix on the root, then hands the child to the container; a toggle that has to
 * be created goes the same way through ensure.
 */
#include "docx/elements/settings/Settings.h"

#include "docx/core/GenericElement.h"
#include "docx/core/Namespaces.h"
#include "docx/core/TextSink.h"

#include <algorithm>

namespace quarvel::docx {

namespace {

struct KnownNamespace {
    std::string_view prefix;
    std::string_view uri;
};

constexpr KnownNamespace known_namespaces[] = {
    { "w", namespaces::wordprocessingml },
    { "r", namespaces::relationships },
    { "m", "http://schemas.openxmlformats.org/officeDocument/2006/math" },
    { "sl", "http://schemas.openxmlformats.org/schemaLibrary/2006/main" },
    { "o", "urn:schemas-microsoft-com:office:office" },
    { "v", "urn:schemas-microsoft-com:vml" },
    { "w14", namespaces::word_2010 },
    { "w15", "http://schemas.microsoft.com/office/word/2012/wordml" },
};

// An absent toggle asked to be off returns early, so no element is added. Turning on a toggle read
// as w:val="off" drops its value and leaves the bare element; turning one off keeps the element
// with an off value.
template<typename Record>
void set_toggle(Settings& settings, bool on)
{
    if (settings.is_on<Record>() == on)
        return;
    auto& toggle = settings.ensure<Record>();
    if (on)
        toggle.val.reset();
    else
        toggle.val.set(OnOff::State::Off);
}

}

Settings Settings::new_document()
{
    Settings settings;
    settings.attributes.append("xmlns:w", std::string(namespaces::wordprocessingml));
    return settings;
}

void Settings::set_even_and_odd_headers(bool on)
{
    set_toggle<EvenAndOddHeaders>(*this, on);
}

void Settings::set_gutter_at_top(bool on)
{
    set_toggle<GutterAtTop>(*this, on);
}

std::optional<uint32_t> Settings::default_tab_stop() const
{
    auto const* record = last<DefaultTabStop>();
    if (!record)
        return std::nullopt;
    auto twips = record->val.value();
    if (!twips)
        return std::nullopt;
    return twips->value;
}

Element& Settings::insert(Element child)
{
    // The name is read from the child, so this has to come before the move.
    declare_namespace_of(element_name(child));
    return insert_child(std::move(child));
}

Element& Settings::set(Element child)
{
    declare_namespace_of(element_name(child));
    return set_child(std::move(child));
}

// For "w14:docId" the prefix is "w14" and the attribute looked for is "xmlns:w14". A name without
// a colon, or with a prefix outside the table, changes nothing. The lookup goes by attribute name
// alone, so a declaration already there keeps its uri.
void Settings::declare_namespace_of(std::string_view qualified_name)
{
    auto colon = qualified_name.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string_view prefix = qualified_name.substr(0, colon);
    auto known = std::find_if(std::begin(known_namespaces), std::end(known_namespaces), [&](auto const& entry) { return entry.prefix == prefix; });
    if (known == std::end(known_namespaces))
        return;
    std::string declaration;
    declaration.reserve(6 + prefix.size());
    declaration.append("xmlns:");
    declaration.append(prefix);
    if (!attributes.find(declaration))
        attributes.append(declaration, known->uri);
}

void Settings::apply_page_setup(Settings const& payload)
{
    for (Kind kind : { Kind::EvenAndOddHeaders, Kind::GutterAtTop }) {
        // An element the payload lacks leaves the current setting as it is; it does not switch it
        // off.
        if (Element const* carried = last_child(payload.children, kind))
            set(carried->clone());
    }
}

// Compares the written text, so the same attributes in another order count as a difference.
bool Settings::same_as(Settings const& other) const
{
    TextSink mine;
    TextSink theirs;
    (void)write(mine);
    (void)other.write(theirs);
    return mine.buffer() == theirs.buffer();
}

}
