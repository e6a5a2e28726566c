#include "quarvel/AppTranslate.h"

#include "stdx/Quoted.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

namespace quarvel::app {

std::string_view tr(std::string_view key)
{
    auto locale = translations::current_locale();
    return translations::translate_with_walk(*locale, key).value_or(key);
}

std::string file_error(std::string_view key, std::string_view path)
{
    return std::string(tr(key)) + ": " + stdx::quoted(path);
}

}
