#include "TreeStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The streamed answer's lines, read by the chat stream and through a parsed tree: both must
// give the same pieces, calls, usage and failures.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const body(reinterpret_cast<char const*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos)
            end = body.size();
        lines.emplace_back(body.substr(start, end - start));
        start = end + 1;
    }
    if (quarvel::assistant::test::trace_through_stream(lines) != quarvel::assistant::test::trace_through_tree(lines))
        std::abort();
    return 0;
}
