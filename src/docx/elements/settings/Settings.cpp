#include "docx/elements/settings/Settings.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/GenericElement.h"
#include "docx/core/SchemaOrder.h"
#include "docx/parts/Namespaces.h"

#include <algorithm>
#include <array>

namespace quarvel::docx {

namespace {

constexpr std::array slots = {
#define QUARVEL_SETTINGS_SLOT(name) std::string_view(name),
#include "docx/elements/settings/SettingsOrder.def"
#undef QUARVEL_SETTINGS_SLOT
};

std::optional<size_t> slot_of(std::string_view name)
{
    auto it = std::find(slots.begin(), slots.end(), name);
    if (it == slots.end())
        return std::nullopt;
    return static_cast<size_t>(it - slots.begin());
}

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

std::string_view name_of(Element const& child)
{
    if (child.is(Kind::GenericElement))
        return child.generic()->name;
    return kind_xml_name(child.kind());
}

template<typename Record>
void set_toggle(Settings& settings, bool on)
{
    if (settings.is_on<Record>() == on)
        return;
    set_val(settings.ensure<Record>().val, OnOff(on ? OnOff::State::Unset : OnOff::State::Off));
}

}

Settings Settings::new_document()
{
    Settings settings;
    settings.attributes.push_back(Attribute { "xmlns:w", std::string(namespaces::wordprocessingml) });
    return settings;
}

Element const* Settings::find(Kind kind) const
{
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(kind))
            return &children[i];
    }
    return nullptr;
}

Element* Settings::find(Kind kind)
{
    return const_cast<Element*>(static_cast<Settings const*>(this)->find(kind));
}

Element const* Settings::find(std::string_view qualified_name) const
{
    for (size_t i = children.size(); i-- > 0;) {
        if (name_of(children[i]) == qualified_name)
            return &children[i];
    }
    return nullptr;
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
    auto const* record = get<DefaultTabStop>();
    return record ? record->twips() : std::nullopt;
}

FootnotePr const* Settings::footnote_pr() const
{
    return get<FootnotePr>();
}

EndnotePr const* Settings::endnote_pr() const
{
    return get<EndnotePr>();
}

DocumentProtection const* Settings::document_protection() const
{
    return get<DocumentProtection>();
}

Element& Settings::insert(Element child)
{
    std::string_view name = name_of(child);
    declare_namespace_of(name);
    size_t position = children.size();
    if (auto slot = slot_of(name)) {
        position = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            if (auto other = slot_of(name_of(children[i])); other && *other <= *slot)
                position = i + 1;
        }
    }
    return *children.insert(children.begin() + static_cast<ptrdiff_t>(position), std::move(child));
}

Element& Settings::set(Element child)
{
    std::string_view name = name_of(child);
    for (size_t i = children.size(); i-- > 0;) {
        if (name_of(children[i]) == name) {
            declare_namespace_of(name);
            children[i] = std::move(child);
            return children[i];
        }
    }
    return insert(std::move(child));
}

size_t Settings::remove(Kind kind)
{
    return erase_if(children, [&](Element const& child) { return child.is(kind); });
}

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
    for (auto const& attribute : attributes) {
        if (attribute.name == declaration)
            return;
    }
    attributes.push_back(Attribute { std::move(declaration), std::string(known->uri) });
}

void Settings::apply_page_setup(Settings const& payload)
{
    for (Kind kind : { Kind::EvenAndOddHeaders, Kind::GutterAtTop }) {
        if (Element const* carried = payload.find(kind))
            set(carried->clone());
    }
}

bool Settings::same_as(Settings const& other) const
{
    TextSink mine;
    TextSink theirs;
    (void)write(mine);
    (void)other.write(theirs);
    return mine.buffer() == theirs.buffer();
}

Settings Settings::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Settings settings;
    settings.attributes = reader.read_all_attributes(tag);
    return settings;
}

void Settings::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_children(tag, Kind::Settings, children);
    SchemaOrder { slots }.sort(children);
}

stdx::ErrorOr<void> Settings::write(TextSink& sink) const
{
    auto name = kind_xml_name(Kind::Settings);
    write_start(sink, name);
    write_attributes(sink, attributes);
    return write_children_and_end(sink, name, children);
}

}
