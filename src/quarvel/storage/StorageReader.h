#pragma once

#include "quarvel/storage/Storage.h"
#include "stdx/ErrorOr.h"

#include <string_view>

namespace quarvel::app {

// Reads the settings file's text into the record. Strict: required members must be there, no
// member twice, only white space after the value, every value of its type; members of other
// names are skipped. The record may also be an array of its values in order (and so may the
// identity and a provider configuration).
class StorageReader {
public:
    static stdx::ErrorOr<Storage> from_json(std::string_view text);
};

}
