#include "quarvel/AppTranslate.h"

#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

namespace quarvel::app {

std::string_view tr(std::string_view key)
{
    auto locale = translations::current_locale();
    return translations::translate_with_walk(*locale, key).value_or(key);
}

}
