#pragma once

#include <string>
#include <vector>

namespace quarvel::assistant::test {

// Everything a run of stream lines shows (each line's outcome, the pieces of text, the answer
// or the failure) as text: read by `ChatStream`, and read as the stream was first written,
// through a parsed nlohmann::json tree per chunk. The two must agree on every input.
std::string trace_through_stream(std::vector<std::string> const& lines);
std::string trace_through_tree(std::vector<std::string> const& lines);

}
