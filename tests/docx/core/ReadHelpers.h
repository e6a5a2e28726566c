#pragma once

#include "docx/core/Diagnostic.h"
#include "docx/core/Element.h"
#include "docx/core/PartReader.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::docx::test {

struct ReadResult {
    std::optional<Element> root;
    ReadContext context;

    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;
        for (auto const& diagnostic : context.diagnostics)
            result.push_back(diagnostic.error.message());
        return result;
    }
    std::string written() const { return root ? write_element_to_string(*root) : std::string(); }
    // Every note with where it was made: the reader's error position, the position read to.
    std::string notes() const
    {
        std::string all;
        for (auto const& diagnostic : context.diagnostics)
            all += std::to_string(diagnostic.error_position) + "/" + std::to_string(diagnostic.position) + " " + diagnostic.error.message() + "\n";
        return all;
    }
};

inline ReadResult read(std::string_view xml, RepeatedElements repeated_elements = RepeatedElements::Copied)
{
    ReadResult result;
    result.context.repeated_elements = repeated_elements;
    result.root = read_part_element(xml, result.context);
    return result;
}

}
