#pragma once

#include "rendering/framing/FramedBlock.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::rendering {

// The page of a section: its size, the text area and the header and footer distances.
struct SectionGeometry {
    float page_width { 0 };
    float page_height { 0 };
    // Inside the margins; the gutter widens the left margin, or the top one when the document
    // puts the gutter at the top.
    FramedRect content;
    float header_distance { 0 };
    float footer_distance { 0 };

    bool operator==(SectionGeometry const&) const = default;
};

// The page a section starts on: any new page, or the next even or odd one.
enum class PageParity : uint8_t {
    Any,
    Even,
    Odd,
};

// Which pages a header or footer serves, in the order the section's lists are kept.
enum class HeaderFooterKind : uint8_t {
    Default,
    First,
    Even,
};

// One section of the document: its share of the body, its headers, footers and note
// separators, framed into its page geometry.
struct FramedSection {
    std::vector<FramedBlock> body;
    // Absent when the section has no header (footer) of that kind.
    std::optional<std::vector<FramedBlock>> header_default;
    std::optional<std::vector<FramedBlock>> header_first;
    std::optional<std::vector<FramedBlock>> header_even;
    std::optional<std::vector<FramedBlock>> footer_default;
    std::optional<std::vector<FramedBlock>> footer_first;
    std::optional<std::vector<FramedBlock>> footer_even;
    // The relationship ids of the parts those lists were framed from (a section without its
    // own reference of a kind takes the previous section's); empty where there is none.
    std::array<std::string, 3> header_ids;
    std::array<std::string, 3> footer_ids;
    std::optional<FramedNote> footnote_separator;
    std::optional<FramedNote> endnote_separator;
    SectionGeometry geometry;
    // The section starts on a new page.
    bool new_page { true };
    PageParity start_parity { PageParity::Any };
    // The first page has its own header and footer.
    bool title_page { false };
    // The columns of the text area, left to right, each with the content's top and bottom;
    // empty for a section of one column.
    std::vector<FramedRect> columns;
    // A line stands between the columns.
    bool column_separator { false };

    // Where body blocks are framed: the text area, or its first column.
    FramedRect body_area() const { return columns.empty() ? geometry.content : columns.front(); }

    // The header (footer) list of a kind.
    std::optional<std::vector<FramedBlock>>& header(HeaderFooterKind);
    std::optional<std::vector<FramedBlock>> const& header(HeaderFooterKind) const;
    std::optional<std::vector<FramedBlock>>& footer(HeaderFooterKind);
    std::optional<std::vector<FramedBlock>> const& footer(HeaderFooterKind) const;
};

inline constexpr HeaderFooterKind header_footer_kinds[] = { HeaderFooterKind::Default, HeaderFooterKind::First, HeaderFooterKind::Even };

// The framed sections of a numbered document and the even-and-odd-headers setting.
struct FramedDocument {
    std::vector<FramedSection> sections;
    bool even_and_odd_headers { false };
};

}
