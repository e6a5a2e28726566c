#pragma once

#include "doc/DocModel.h"

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/settings/Settings.h"
#include "docx/elements/styles/Style.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::doc {

// The records of a converted package beyond the reader's runs and paragraphs: styles,
// numbering, settings, notes, header and footer roots. Built from the program's own XML where
// their shape is fixed; properties from the model are moved in.

// A w:style of the style's kind with its name, `based_on` (none when empty) and properties;
// `is_default` marks it the default style of its kind.
docx::Style style_record(DocStyle&&, std::string_view based_on, bool is_default = false);

// One level of a list definition (w:lvl).
struct LevelRecord {
    uint64_t index { 0 };
    int32_t start { 0 };
    uint8_t number_format { 0 };
    uint8_t justification { 0 };
    std::string level_text;
    std::string paragraph_style;
    std::optional<docx::PPr> paragraph_properties;
    std::optional<docx::RPr> run_properties;
};
docx::AbstractNum abstract_num_record(uint64_t id, std::vector<LevelRecord>&&);
// A numbering instance of an abstract definition.
docx::Num num_record(uint64_t id, uint64_t abstract_id);

// The number format word of a .doc number format code (decimal for codes it does not know).
std::string_view number_format_word(uint8_t code);

// The settings part: evenAndOddHeaders and endnotes at the section end, as asked.
docx::Settings settings_record(bool even_and_odd_headers, bool endnotes_at_section_end);

// A footnote or endnote (`note_kind`) with its id holding the paragraphs (an empty paragraph
// when there are none: a note holds at least one).
docx::Element note_record(docx::Kind note_kind, int64_t id, DocStory&&);

// A header or footer root (`kind` Hdr or Ftr) holding the paragraphs.
docx::Element header_footer_record(docx::Kind kind, DocStory&&);

// A run holding one page break.
docx::Element page_break_run();

// Declares on a part root the prefixes (wp, a, pic, v, o) that its content uses and that it
// does not declare yet.
void declare_used_prefixes(docx::KeptAttributes&, std::span<docx::Element const> content);

}
