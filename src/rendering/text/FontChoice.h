#pragma once

#include "docx/elements/run/RFonts.h"
#include "docx/elements/theme/Theme.h"
#include "rendering/fonts/FontFamily.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarvel::rendering {

class EmbeddedFonts;
struct LayoutContext;

// The class of a character that picks the slot of a run's fonts.
enum class ScriptSlot : uint8_t {
    Ascii,
    HAnsi,
    EastAsia,
    Other,
};

ScriptSlot script_slot(char32_t);
// The slot of a text's first character; `Ascii` for an empty text.
ScriptSlot text_script_slot(std::string_view text);
// The length in bytes of the text's first stretch whose characters are all East Asian or all
// not; 0 for an empty text.
size_t east_asian_stretch_length(std::string_view text);

// The typefaces the eight theme font words of a run's fonts stand for.
class ThemeFonts {
public:
    ThemeFonts() = default;
    explicit ThemeFonts(docx::ATheme const&);

    std::string_view typeface(docx::ST_Theme word) const { return m_typefaces[static_cast<size_t>(word)]; }

private:
    std::array<std::string, 8> m_typefaces;
};

// The font name (plain text) a run's fonts give a text: the theme font of the slot of the
// text's first character when it has one, else the slot's name; "Times New Roman" when the
// slot holds neither or there are no fonts. Characters of no slot of their own use w:ascii.
std::string script_font_name(std::string_view text, docx::RFonts const* fonts, ThemeFonts const&);

// The same name without a copy: a view of the stored attribute (escaped, as the file holds it)
// or of a plain theme typeface or default.
struct FontNameView {
    std::string_view text;
    bool stored { false };
};
FontNameView script_font_name_view(std::string_view text, docx::RFonts const* fonts, ThemeFonts const&);

// Chooses font families by name for one layout pass, loading fonts from the start-up index on
// first use and remembering every answer.
class FontChooser {
public:
    // Names the document embeds resolve to its own faces first.
    FontChooser(LayoutContext&, docx::ATheme const&, EmbeddedFonts const* embedded = nullptr);

    ThemeFonts const& theme() const { return m_theme; }
    // Points per layout unit at the pass's zoom.
    float points_per_unit() const;

    // The family of a run whose font is `name` (any case): `Symbol` for "symbol"; else the
    // bold, italic or bold italic face of that name when one exists and is asked for; nothing
    // when the name is unknown or its family cannot be used, which leaves the run's family.
    std::optional<FontFamily> family(std::string_view name, bool bold, bool italic);
    // The family of East Asian text of that font: the face the font configuration chooses for
    // the name and the text's language among the machine's fonts (the named one when the
    // machine has it and it covers the language), else `family`.
    std::optional<FontFamily> east_asian_family(std::string_view name, bool bold, bool italic, std::string_view text);
    // Choosers on several threads over one context: what they look up in its fonts, and the
    // fonts they load into it, go one at a time under `lock`.
    void share_lookups(std::mutex& lock) { m_lookups = &lock; }

private:
    struct Choices {
        // By face: regular, bold, italic, bold italic; each answered once.
        std::array<std::optional<std::optional<FontFamily>>, 4> faces;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::optional<FontFamily> choose(std::string name, bool bold, bool italic);
    bool is_known(std::string const& lower) const;

    LayoutContext& m_context;
    ThemeFonts m_theme;
    EmbeddedFonts const* m_embedded { nullptr };
    std::unordered_map<std::string, Choices, Hash, std::equal_to<>> m_memo;
    // The last name asked for: runs in a row mostly share their font.
    std::string m_last_name;
    Choices* m_last { nullptr };
    std::mutex* m_lookups { nullptr };
};

}
