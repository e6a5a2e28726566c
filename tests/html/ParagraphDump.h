#pragma once

#include "docx/core/Element.h"

#include <span>
#include <string>

namespace quarvel::test {

// Pasted paragraphs as text, one line each: "p", then each run's content with its formatting
// before it ("b", "i", "u" joined, then ":"), texts quoted, "<br>" and "<tab>" for breaks and
// tabs. Anything else a paragraph or run holds shows as "?" and its XML name.
std::string dump_paragraphs(std::span<docx::Element const> paragraphs);

}
