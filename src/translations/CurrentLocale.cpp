#include "translations/CurrentLocale.h"

#include "stdx/Quoted.h"
#include "translations/Translate.h"

#include <mutex>

namespace quarvel::translations {

namespace {

struct CurrentLocaleCell {
    std::mutex mutex;
    std::shared_ptr<std::string const> code { std::make_shared<std::string const>("en") };
};

// Never destroyed, so threads still running at exit may read it.
CurrentLocaleCell& cell()
{
    static auto* instance = new CurrentLocaleCell;
    return *instance;
}

}

std::shared_ptr<std::string const> current_locale()
{
    auto& current = cell();
    std::lock_guard lock(current.mutex);
    return current.code;
}

void set_current_locale(std::string_view code)
{
    auto replacement = std::make_shared<std::string const>(code);
    auto& current = cell();
    std::lock_guard lock(current.mutex);
    current.code.swap(replacement);
}

std::string in_current_locale(std::string_view key)
{
    auto locale = current_locale();
    return std::string(translate_with_walk(*locale, key).value_or(key));
}

std::string file_text(std::string_view key, std::string_view path, std::string_view why)
{
    std::string text = in_current_locale(key);
    text += ": ";
    text += stdx::quoted(path);
    if (!why.empty()) {
        text += " (";
        text += why;
        text += ")";
    }
    return text;
}

}
