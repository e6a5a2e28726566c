#include "dms/Instant.h"
#include "dms/Records.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Every reader of the document-management service's replies, on the same bytes.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const body(reinterpret_cast<char const*>(data), size);
    (void)quarvel::dms::Response::read(body);
    (void)quarvel::dms::TokenResponse::read(body);
    (void)quarvel::dms::Unauthorized::read(body);
    (void)quarvel::dms::NotFound::read(body);
    (void)quarvel::dms::Instant::from_rfc3339(body);
    return 0;
}
