#pragma once

#include <cstdint>

namespace quarvel::app {

// How a member of the settings file is written (SettingsFields.def).
enum class Written : uint8_t {
    Value,
    // A secret: null in the file, its value in the credential store.
    Null,
};

}
