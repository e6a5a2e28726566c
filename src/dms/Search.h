#pragma once

#include "dms/DmsClient.h"
#include "dms/Instant.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::dms {

enum class PagingMode : uint8_t {
    Standard,
    StandardCursor,
};

// One search of a library. Every query option starts unset; set ones become query pairs in the
// order of `SearchOptions.def`, whatever order they were set in.
struct SearchOptions {
    int32_t customer_id { 0 };
    std::string library_id;
    std::string auth_token;

#define QUARVEL_OPTION_TYPE_Text std::string
#define QUARVEL_OPTION_TYPE_Flag bool
#define QUARVEL_OPTION_TYPE_Integer int32_t
#define QUARVEL_OPTION_TYPE_Instant Instant
#define QUARVEL_OPTION_TYPE_JsonValue nlohmann::json
#define QUARVEL_OPTION_TYPE_Paging PagingMode
#define QUARVEL_SEARCH_OPTION(field, key, kind) std::optional<QUARVEL_OPTION_TYPE_##kind> field;
#include "dms/SearchOptions.def"
#undef QUARVEL_OPTION_TYPE_Text
#undef QUARVEL_OPTION_TYPE_Flag
#undef QUARVEL_OPTION_TYPE_Integer
#undef QUARVEL_OPTION_TYPE_Instant
#undef QUARVEL_OPTION_TYPE_JsonValue
#undef QUARVEL_OPTION_TYPE_Paging

    std::vector<platform::QueryPair> query_pairs() const;
};

// One page of the library's documents that match.
DmsOr<Response> get_all(DmsClient&, SearchOptions);

}
