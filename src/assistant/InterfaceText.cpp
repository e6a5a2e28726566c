#include "assistant/InterfaceText.h"

#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

namespace quarvel::assistant {

std::string_view interface_text(std::string_view key)
{
    auto locale = translations::current_locale();
    return translations::translate_with_walk(*locale, key).value_or(key);
}

}
