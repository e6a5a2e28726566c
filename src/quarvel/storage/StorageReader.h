#pragma once

#include "quarvel/storage/PaneOwners.h"
#include "quarvel/storage/Storage.h"
#include "stdx/ErrorOr.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// Reads the settings file's text into the record. Strict: required members must be there, no
// member twice, only white space after the value, every value of its type; members of other
// names are skipped. The record may also be an array of its values in order (and so may the
// identity and a provider configuration).
class StorageReader {
public:
    static stdx::ErrorOr<Storage> from_json(std::string_view text);
    // The same, and who stored each pane (`pane_owners`): nothing for each pane when the file
    // does not tell, or tells it for another count of panes or in another form.
    static stdx::ErrorOr<Storage> from_json(std::string_view text, PaneOwners& owners);

    // What a damaged file still holds: each member that reads is kept (within the identity,
    // each name), every other one keeps its default. The provider is kept whole or not at all,
    // so a token never goes to another endpoint than its own.
    struct Salvaged {
        Storage storage;
        // One line for each thing left out.
        std::vector<std::string> left_out;
    };
    static Salvaged salvage(std::string_view text);
};

}
