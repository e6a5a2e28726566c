#include "rendering/fonts/FontSubstitutes.h"

#include "rendering/fonts/FontNames.h"
#include "stdx/Utf8.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>

namespace quarvel::rendering {

namespace {

// Names longer than any real family are not looked up.
constexpr size_t max_name_length = 256;
// The first candidates are the ones that matter; the configuration's defaults go on for long.
constexpr int max_substitutes = 24;

struct ConfigDestroy {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDestroy {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The configuration's rules without its fonts: reading them takes milliseconds, scanning the
// fonts would take far longer and is not needed.
FcConfig* configuration()
{
    static std::unique_ptr<FcConfig, ConfigDestroy> const config(FcInitLoadConfig());
    return config.get();
}

std::vector<std::string> look_up(std::string const& name)
{
    std::vector<std::string> names;
    FcConfig* config = configuration();
    if (!config || name.empty() || name.size() > max_name_length || !stdx::is_valid_utf8(name))
        return names;
    std::unique_ptr<FcPattern, PatternDestroy> pattern(FcPatternCreate());
    if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<FcChar8 const*>(name.c_str())))
        return names;
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern))
        return names;
    FcChar8* family = nullptr;
    for (int i = 0; i < max_substitutes && FcPatternGetString(pattern.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        std::string lower = lower_font_name(reinterpret_cast<char const*>(family));
        if (lower == name)
            continue;
        bool seen = false;
        for (auto const& earlier : names)
            seen = seen || earlier == lower;
        if (!seen)
            names.push_back(std::move(lower));
    }
    return names;
}

// The configuration with the machine's fonts, read once when text of a language first needs a
// face that covers it (fontconfig keeps its scan in its cache).
FcConfig* configuration_with_fonts()
{
    static std::unique_ptr<FcConfig, ConfigDestroy> const config(FcInitLoadConfigAndFonts());
    return config.get();
}

// The family of the face the configuration matches for `family` and `language`, when that face
// covers the language.
std::optional<std::string> match_covering(FcConfig* config, std::string const& family, std::string const& language)
{
    std::unique_ptr<FcPattern, PatternDestroy> pattern(FcPatternCreate());
    if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()))
        || !FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<FcChar8 const*>(language.c_str())))
        return std::nullopt;
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern))
        return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDestroy> match(FcFontMatch(config, pattern.get(), &result));
    if (!match)
        return std::nullopt;
    FcLangSet* languages = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &languages) != FcResultMatch
        || FcLangSetHasLang(languages, reinterpret_cast<FcChar8 const*>(language.c_str())) == FcLangDifferentLang)
        return std::nullopt;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch || !name)
        return std::nullopt;
    return lower_font_name(reinterpret_cast<char const*>(name));
}

}

std::optional<std::string> FontSubstitutes::for_language(std::string_view lower_name, std::string_view language)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::optional<std::string>, std::less<>> answers;
    std::lock_guard lock(mutex);
    std::pair<std::string, std::string> key { std::string(lower_name), std::string(language) };
    auto found = answers.find(key);
    if (found == answers.end()) {
        std::optional<std::string> chosen;
        FcConfig* config = configuration_with_fonts();
        bool const valid = config && !key.first.empty() && key.first.size() <= max_name_length && stdx::is_valid_utf8(key.first) && !key.second.empty()
            && key.second.size() <= 16;
        if (valid) {
            chosen = match_covering(config, key.first, key.second);
            if (!chosen)
                chosen = match_covering(config, "serif", key.second);
        }
        found = answers.emplace(std::move(key), std::move(chosen)).first;
    }
    return found->second;
}

std::vector<std::string> const& FontSubstitutes::of(std::string_view lower_name)
{
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>, std::less<>> answers;
    std::lock_guard lock(mutex);
    auto found = answers.find(lower_name);
    if (found == answers.end()) {
        std::string name(lower_name);
        auto substitutes = look_up(name);
        found = answers.emplace(std::move(name), std::move(substitutes)).first;
    }
    return found->second;
}

}
