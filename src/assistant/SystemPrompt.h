#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::assistant {

// One open document as the system message lists it.
struct PromptDocument {
    std::string name;
    // The document's position in the list the tools number as `document_index`.
    size_t index { 0 };
    // Text blocks (paragraphs and table cells) as the tools see them.
    size_t block_count { 0 };
    bool focused { false };
};

// The system message of a run: the assistant's role, its rules and tools, then the open
// documents in the given order, or a note that none is open. Pure.
std::string system_prompt(std::vector<PromptDocument> const&);

// A file name as the prompt writes it: on one line, line breaks and other control characters
// turned into blanks.
std::string one_line_name(std::string_view);

}
