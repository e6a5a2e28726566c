#pragma once

#include "rendering/framing/FramedBlock.h"

#include <array>
#include <memory>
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
    // The pitch of the body's line grid; 0 without one.
    float line_pitch { 0 };
    // What its character grid adds to each East Asian character's advance; 0 without one.
    float character_spacing { 0 };
    // A negative top (bottom) margin: the body keeps its edge whatever room the header (the
    // footer) takes.
    bool top_fixed { false };
    bool bottom_fixed { false };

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

// The blocks of a header or footer part as sections show them, or none. The sections of one
// page geometry that show a part share one list, framed once for them all: a copy shares too,
// and a change made through one (an edit of the part, a field framed again) is the part's and
// shows in every section that shares it.
class FramedPartBlocks {
public:
    FramedPartBlocks() = default;
    FramedPartBlocks(std::vector<FramedBlock> blocks)
        : m_blocks(std::make_shared<std::vector<FramedBlock>>(std::move(blocks)))
    {
    }

    explicit operator bool() const { return m_blocks != nullptr; }
    std::vector<FramedBlock>& operator*() { return *m_blocks; }
    std::vector<FramedBlock> const& operator*() const { return *m_blocks; }
    std::vector<FramedBlock>* operator->() { return m_blocks.get(); }
    std::vector<FramedBlock> const* operator->() const { return m_blocks.get(); }

private:
    std::shared_ptr<std::vector<FramedBlock>> m_blocks;
};

// One section of the document: its share of the body, its headers, footers and note
// separators, framed into its page geometry.
struct FramedSection {
    std::vector<FramedBlock> body;
    // Absent when the section has no header (footer) of that kind.
    FramedPartBlocks header_default;
    FramedPartBlocks header_first;
    FramedPartBlocks header_even;
    FramedPartBlocks footer_default;
    FramedPartBlocks footer_first;
    FramedPartBlocks footer_even;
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
    FramedPartBlocks& header(HeaderFooterKind);
    FramedPartBlocks const& header(HeaderFooterKind) const;
    FramedPartBlocks& footer(HeaderFooterKind);
    FramedPartBlocks const& footer(HeaderFooterKind) const;
};

inline constexpr HeaderFooterKind header_footer_kinds[] = { HeaderFooterKind::Default, HeaderFooterKind::First, HeaderFooterKind::Even };

// The framed sections of a numbered document and the even-and-odd-headers setting.
struct FramedDocument {
    std::vector<FramedSection> sections;
    bool even_and_odd_headers { false };
};

}
