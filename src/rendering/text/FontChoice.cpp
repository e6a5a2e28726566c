/*
 * Turns a run's text and font attributes into a font family that can be used. The first character
 * picks a script slot, the slot yields a theme typeface or a stored name, and FontChooser resolves
 * that name through embedded faces, the font registry and substitutes, loading a font when its
 * face is first chosen. Answers, failures included, are remembered per name and style. Choosers
 * that share a context change the same registry, so they need a common mutex set before they run
 * in parallel.
 */
#include "rendering/text/FontChoice.h"

#include "rendering/EmbeddedFonts.h"
#include "rendering/LayoutContext.h"
#include "rendering/RecordValues.h"
#include "rendering/fonts/ByteSource.h"
#include "rendering/fonts/FontNames.h"
#include "rendering/FontStyle.h"
#include "rendering/fonts/FontSubstitutes.h"
#include "stdx/Utf8.h"

#include <algorithm>

namespace quarvel::rendering {

namespace {

struct SlotRange {
    char32_t first;
    char32_t last;
    ScriptSlot slot;
};

// Must stay sorted and free of overlaps, because script_slot stops at the first range that starts
// beyond the character. U+0500 passes 0400-04FF, stops at 0590 and comes back as Other, as does
// anything above U+FFEF.
constexpr SlotRange slot_ranges[] = {
    { 0x0000, 0x007F, ScriptSlot::Ascii },
    { 0x00A0, 0x03CF, ScriptSlot::HAnsi },
    { 0x0400, 0x04FF, ScriptSlot::HAnsi },
    { 0x0590, 0x07BF, ScriptSlot::Ascii },
    { 0x1100, 0x11FF, ScriptSlot::EastAsia },
    { 0x1E00, 0x27BF, ScriptSlot::HAnsi },
    { 0x2E80, 0x2FDF, ScriptSlot::EastAsia },
    { 0x2FF0, 0x319F, ScriptSlot::EastAsia },
    { 0x3200, 0x4DBF, ScriptSlot::EastAsia },
    { 0x4E00, 0x9FAF, ScriptSlot::EastAsia },
    { 0xA000, 0xA4CF, ScriptSlot::EastAsia },
    { 0xAC00, 0xD7AF, ScriptSlot::EastAsia },
    { 0xE000, 0xF8FF, ScriptSlot::HAnsi },
    { 0xF900, 0xFAFF, ScriptSlot::EastAsia },
    { 0xFB00, 0xFB1C, ScriptSlot::HAnsi },
    { 0xFB1D, 0xFDFF, ScriptSlot::Ascii },
    { 0xFE30, 0xFE6F, ScriptSlot::EastAsia },
    { 0xFE70, 0xFEFE, ScriptSlot::Ascii },
    { 0xFF00, 0xFFEF, ScriptSlot::EastAsia },
};

constexpr std::string_view times_new_roman = "Times New Roman";

// Font files read whole on first use; none is larger than this.
constexpr uint64_t max_font_file_size = 256ull << 20;

std::optional<FontBytes> load_font(SystemFont const& font)
{
    if (font.source == SystemFont::Source::Builtin)
        return FontBytes { std::make_shared<FontData const>(FontData::borrowed(font.builtin)), font.face_index };
    FileByteSource file(font.path);
    // The size is checked before the read, so an oversized file is never pulled into memory.
    if (!file.is_open() || file.size() > max_font_file_size)
        return std::nullopt;
    auto bytes = file.read(0, file.size());
    if (!bytes)
        return std::nullopt;
    return FontBytes { std::make_shared<FontData const>(FontData::owned(std::move(*bytes))), font.face_index };
}

}

ScriptSlot script_slot(char32_t character)
{
    for (auto const& range : slot_ranges) {
        if (character < range.first)
            break;
        if (character <= range.last)
            return range.slot;
    }
    return ScriptSlot::Other;
}

ScriptSlot text_script_slot(std::string_view text)
{
    if (text.empty())
        return ScriptSlot::Ascii;
    if (static_cast<unsigned char>(text[0]) < 0x80)
        return ScriptSlot::Ascii;
    auto decoded = stdx::decode_utf8(text);
    // A text that starts with malformed bytes falls back to Ascii rather than Other.
    return decoded ? script_slot(decoded->code_point) : ScriptSlot::Ascii;
}

size_t east_asian_stretch_length(std::string_view text)
{
    std::optional<bool> first;
    size_t at = 0;
    while (at < text.size()) {
        // These defaults serve ASCII and bytes that do not decode: one byte long and not East
        // Asian, so the scan still advances over malformed text.
        bool east_asian = false;
        size_t length = 1;
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            auto const decoded = stdx::decode_utf8(text, at);
            if (decoded) {
                length = decoded->length;
                east_asian = script_slot(decoded->code_point) == ScriptSlot::EastAsia;
            }
        }
        // The first character fixes the kind and the first one that differs ends the stretch:
        // "ab漢字" gives 2, and the remaining "漢字" gives 6.
        if (!first)
            first = east_asian;
        else if (*first != east_asian)
            return at;
        at += length;
    }
    return at;
}

ThemeFonts::ThemeFonts(docx::ATheme const& theme)
{
    // The enumerator's value is the array index, here and in typeface(), so the theme words must
    // keep the values 0 to 7.
    for (size_t word = 0; word < m_typefaces.size(); ++word)
        m_typefaces[word] = theme.typeface(static_cast<docx::ST_Theme>(word));
}

// The view may point into the fonts record or the theme, so it must not outlive either of them.
FontNameView script_font_name_view(std::string_view text, docx::RFonts const* fonts, ThemeFonts const& theme)
{
    if (!fonts)
        return { times_new_roman, false };
    auto name_or_default = [](docx::Typed<docx::Text> const& name) -> FontNameView {
        return name.present() ? FontNameView { name.text(), true } : FontNameView { times_new_roman, false };
    };
    auto theme_or_name = [&](docx::Typed<docx::ST_Theme> const& word, docx::Typed<docx::Text> const& name) -> FontNameView {
        // A theme word that has a value wins outright: its typeface is returned even if empty, and
        // the slot's own name is not consulted.
        if (auto value = values::attribute(word))
            return { theme.typeface(*value), false };
        return name_or_default(name);
    };
    switch (text_script_slot(text)) {
    case ScriptSlot::Ascii:
        return theme_or_name(fonts->ascii_theme, fonts->ascii);
    case ScriptSlot::HAnsi:
        return theme_or_name(fonts->h_ansi_theme, fonts->h_ansi);
    case ScriptSlot::EastAsia:
        return theme_or_name(fonts->east_asia_theme, fonts->east_asia);
    case ScriptSlot::Other:
        break;
    }
    return name_or_default(fonts->ascii);
}

std::string script_font_name(std::string_view text, docx::RFonts const* fonts, ThemeFonts const& theme)
{
    auto name = script_font_name_view(text, fonts, theme);
    return name.stored ? values::plain(name.text) : std::string(name.text);
}

// The context and the embedded fonts are referred to, not copied, and must outlive the chooser. An
// empty embedded set is stored as null, so choose has one test for both cases.
FontChooser::FontChooser(LayoutContext& context, docx::ATheme const& theme, EmbeddedFonts const* embedded)
    : m_context(context)
    , m_theme(theme)
    , m_embedded(embedded && !embedded->empty() ? embedded : nullptr)
{
}

float FontChooser::points_per_unit() const
{
    return m_context.points_per_unit;
}

std::optional<FontFamily> FontChooser::family(std::string_view name, bool bold, bool italic)
{
    // Bold adds 1 and italic 2, so bold italic is 3, which matches the order of Choices::faces.
    size_t const face = (bold ? 1 : 0) + (italic ? 2 : 0);
    // A repeat of the previous name skips the map lookup. The raw pointer stays valid because
    // unordered_map keeps element addresses when it rehashes and nothing is erased from m_memo.
    if (!m_last || m_last_name != name) {
        auto found = m_memo.find(name);
        if (found == m_memo.end())
            found = m_memo.emplace(std::string(name), Choices {}).first;
        m_last = &found->second;
        m_last_name.assign(name);
    }
    auto& answer = m_last->faces[face];
    // The outer optional says whether this face was asked for before, the inner one whether a
    // family was found, so a failed search is not repeated.
    if (!answer) {
        std::unique_lock<std::mutex> lock;
        // Without a shared mutex the lock stays empty. It covers only choose: the memo is touched
        // outside it, so one chooser must not serve two threads at once.
        if (m_lookups)
            lock = std::unique_lock(*m_lookups);
        answer = choose(lower_font_name(name), bold, italic);
    }
    return *answer;
}

namespace {

// The language fontconfig knows East Asian text by: Japanese with kana, Korean with hangul,
// else Chinese; the first characters decide.
std::string_view east_asian_language(std::string_view text)
{
    size_t at = 0;
    // At most 64 characters are examined. In "漢字かな" the two ideographs decide nothing and か gives
    // "ja"; ideographs alone, or empty text, end as Chinese.
    for (int seen = 0; seen < 64 && at < text.size(); ++seen) {
        auto const decoded = stdx::decode_utf8(text, at);
        if (!decoded)
            break;
        char32_t const c = decoded->code_point;
        at += decoded->length;
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
            return "ja";
        if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
            return "ko";
    }
    return "zh-cn";
}

}

std::optional<FontFamily> FontChooser::east_asian_family(std::string_view name, bool bold, bool italic, std::string_view text)
{
    // Only a face the machine has: a name it lacks would take a Latin stand-in.
    auto const chosen = FontSubstitutes::for_language(lower_font_name(name), east_asian_language(text));
    bool installed = false;
    if (chosen) {
        // The lock must be released before family is called below, because family takes the same
        // mutex and a std::mutex cannot be locked twice by one thread.
        std::unique_lock<std::mutex> lock;
        if (m_lookups)
            lock = std::unique_lock(*m_lookups);
        installed = is_known(*chosen) || m_context.font_registry.system_families.contains(*chosen);
    }
    if (installed) {
        if (auto found = family(*chosen, bold, italic))
            return found;
    }
    // Also reached when the chosen face is listed but yields no usable family.
    return family(name, bold, italic);
}

// True for fonts already loaded and for those still waiting in the index. Expects a lower-cased
// name.
bool FontChooser::is_known(std::string const& lower) const
{
    auto const& registry = m_context.font_registry;
    return registry.library.font_bytes.contains(lower) || registry.system_fonts.contains(lower);
}

// Expects a lower-cased name and, where choosers share a context, the lookup lock held, since it
// may move a font from the index into the library.
std::optional<FontFamily> FontChooser::choose(std::string name, bool bold, bool italic)
{
    if (name == "symbol")
        return FontFamily::symbol();
    if (m_embedded) {
        if (auto registered = m_embedded->registered_name(name, bold, italic)) {
            FontFamily family = FontFamily::named(std::string(*registered));
            // An embedded face whose family is not in the library is passed over, and the search
            // goes on among the system fonts.
            if (m_context.font_registry.library.families.contains(family))
                return family;
        }
    }
    auto const style = static_cast<FontStyle>((bold ? 1 : 0) + (italic ? 2 : 0));
    auto const& families = m_context.font_registry.system_families;
    // A family's face of that style, when the family names one that can be loaded.
    auto family_face = [&](std::string const& family) -> std::optional<std::string> {
        auto found = families.find(family);
        auto face = found == families.end() ? std::nullopt : found->second.face(style);
        if (!face || !is_known(std::string(*face)))
            return std::nullopt;
        return std::string(*face);
    };
    // Set when the name already stands for a face of the requested style, so that the suffix steps
    // below do not add " bold" or " italic" to it.
    bool styled = false;
    if (!is_known(name)) {
        if (auto face = family_face(name)) {
            // A family name (Word's) whose faces are named otherwise ("Caladea Regular").
            name = std::move(*face);
            styled = true;
        } else {
            // A font the machine lacks takes the face the font configuration puts in its place.
            auto const& substitutes = FontSubstitutes::of(name);
            auto known = std::find_if(substitutes.begin(), substitutes.end(), [&](std::string const& candidate) { return is_known(candidate); });
            if (known == substitutes.end())
                return std::nullopt;
            // The substitute stays unstyled, so the steps below still look for its bold and italic
            // faces.
            name = *known;
        }
    }
    if (!styled) {
        // The bare name is kept for the family lookup, as name may gain suffixes. For bold italic,
        // "caladea" becomes "caladea bold" and then "caladea bold italic". If only the last is
        // unknown, the family index is asked for "caladea" in that style, and if that fails too,
        // "caladea bold" stays.
        std::string const family = name;
        bool missing = false;
        if (bold) {
            std::string candidate = name + " bold";
            if (is_known(candidate))
                name = std::move(candidate);
            else
                missing = true;
        }
        if (italic) {
            std::string candidate = name + " italic";
            if (is_known(candidate))
                name = std::move(candidate);
            else
                missing = true;
        }
        // Faces named otherwise than "Name Bold" and "Name Italic" ("DejaVu Sans Oblique").
        if (missing) {
            if (auto face = family_face(family))
                name = std::move(*face);
        }
    }
    auto& registry = m_context.font_registry;
    if (!registry.library.font_bytes.contains(name)) {
        // Read at most once a run of the program: the entry leaves the index whether or not
        // it loads.
        auto entry = registry.system_fonts.extract(name);
        // The extracted entry cannot be empty: every path above leaves a known name, and one that
        // is not in font_bytes must have been in system_fonts.
        auto bytes = load_font(entry.mapped());
        // With its entry gone, a name that failed to load counts as unknown from now on, so a
        // later search for it turns to a family face or a substitute.
        if (!bytes)
            return std::nullopt;
        m_context.register_font(name, std::move(*bytes));
    }
    FontFamily family = FontFamily::named(name);
    // A name registered without a family of its own (the start-up "noto") cannot be shaped.
    if (!registry.library.families.contains(family))
        return std::nullopt;
    return family;
}

}
