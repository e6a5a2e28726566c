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
