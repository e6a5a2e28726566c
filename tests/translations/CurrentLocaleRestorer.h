#pragma once

#include "translations/CurrentLocale.h"

namespace quarvel::translations::test {

// Puts "en" back as the current locale when the test ends.
class CurrentLocaleRestorer {
public:
    ~CurrentLocaleRestorer() { set_current_locale("en"); }
};

}
