#pragma once

#include "doc/PictureFinder.h"
#include "docx/core/Element.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::doc {

// The page setup of one section of a .doc, in twips as the file stores it.
struct DocSection {
    static constexpr uint32_t unknown_end = 0xFFFFFFFF;
    // Used where a section holds no page width or height.
    static constexpr uint16_t default_page_width = 12240;
    static constexpr uint16_t default_page_height = 15840;

    uint32_t end_cp { unknown_end };
    uint16_t page_width { default_page_width };
    uint16_t page_height { default_page_height };
    uint16_t margin_left { 1800 };
    uint16_t margin_right { 1800 };
    int16_t margin_top { 1440 };
    int16_t margin_bottom { 1440 };
    uint16_t header_distance { 720 };
    uint16_t footer_distance { 720 };
    uint16_t gutter { 0 };
    bool section_endnotes { false };
    bool title_page { false };

    bool operator==(DocSection const&) const = default;
};

// One style slot of the stylesheet.
struct DocStyle {
    static constexpr uint16_t no_base = 0x0FFF;

    std::optional<docx::PPr> paragraph_properties;
    std::optional<docx::RPr> run_properties;
    std::string name;
    // Unique among the styles: a name that gives an id already taken gets a number appended.
    std::string style_id;
    // 1 paragraph, 2 character, 3 table, 4 numbering; 0 for an empty slot.
    uint16_t kind { 0 };
    // The slot this style's properties are differences from (istdBase); no_base for none.
    uint16_t base { no_base };
};

// The blocks of a story: paragraphs and tables (w:p, w:tbl).
using DocStory = std::vector<docx::Element>;

// The six header and footer stories of a section; an empty list means none.
struct HeaderFooterSet {
    DocStory even_header;
    DocStory default_header;
    DocStory even_footer;
    DocStory default_footer;
    DocStory first_header;
    DocStory first_footer;
};

struct DocListLevel {
    docx::PPr paragraph_properties;
    docx::RPr run_properties;
    std::string level_text;
    int32_t start { 0 };
    uint8_t number_format { 0 };
    uint8_t justification { 0 };
};

struct DocList {
    std::vector<DocListLevel> levels;
    int32_t lsid { 0 };
    uint16_t paragraph_styles[9] {};
    bool simple { false };
    bool auto_num { false };
};

// A picture of the main text: the bytes of its file and the size the picture header asks for.
struct DocMedia {
    std::vector<uint8_t> data;
    // 0 JPEG, 1 PNG, 2 any other image.
    uint8_t kind { 2 };
    // What the bytes are: names the file.
    PictureFormat format { PictureFormat::Png };
    uint8_t record_type { 0 };
    uint16_t goal_width { 0 };
    uint16_t goal_height { 0 };
    uint16_t scale_x { 0 };
    uint16_t scale_y { 0 };
};

// What a .doc holds, as values of the DOCX model, ready for conversion into a package.
struct DocModel {
    docx::RPr default_run_properties;
    docx::PPr default_paragraph_properties;
    DocStory body;
    std::vector<DocSection> sections;
    std::vector<DocStyle> styles;
    std::vector<DocStory> footnotes;
    std::vector<DocStory> endnotes;
    std::vector<HeaderFooterSet> headers_footers;
    std::vector<DocList> lists;
    std::vector<int32_t> list_overrides;
    std::vector<DocMedia> media;
    // Picture characters whose picture could not be read or decoded: left out.
    size_t pictures_left_out { 0 };
    // Pictures where none is converted yet (headers, footers, notes, text boxes, field results).
    size_t pictures_not_converted { 0 };
    bool endnotes_at_section_end { false };
    bool facing_pages { false };
};

}
