#pragma once

#include "quarvel/storage/PaneOwners.h"
#include "quarvel/storage/Storage.h"

#include <string>
#include <string_view>

namespace quarvel::app {

// The settings file's text: compact JSON, members in the record's order, null in place of
// both secrets.
class StorageWriter {
public:
    static std::string to_json(Storage const&);
    // The same, with who stored each pane after the record's members (`pane_owners`, null
    // where not known); left out when none is known.
    static std::string to_json(Storage const&, PaneOwners const&);

    // A JSON string: the quotation mark, the reverse solidus and control characters escaped
    // (the five short escapes, else "\u00xx" in lower case), nothing else. Bytes that are not
    // UTF-8 become U+FFFD, so the file always reads back.
    static void append_string(std::string& out, std::string_view text);
};

}
