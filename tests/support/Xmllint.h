#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::test {

// Whether xmllint is installed.
bool has_xmllint();

// Runs `xmllint --noout` over the given parts (entry name and bytes) in one process: what it
// printed when it refused one, empty when every part is well-formed with every prefix
// declared (warnings aside); nothing when xmllint is not installed or the parts could not be
// written out.
std::optional<std::string> xmllint_errors(std::vector<std::pair<std::string, std::string>> const& parts);

}
