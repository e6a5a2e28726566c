/*
 * Reads the section table into a list of sections, each with its end position and page setup. For
 * each descriptor it follows a file position into the WordDocument stream, where a length and a
 * block of modifiers stand, and applies those it knows to a section that starts with default
 * values. A section whose modifiers cannot be reached keeps those defaults but still takes its
 * place in the list.
 */
#include "doc/Sections.h"

#include "doc/Sprm.h"

namespace quarvel::doc {

namespace {

// Applies the page-setup modifiers of one SEPX; the others (orientation, columns, page
// numbers, line numbers, borders) are passed over.
void apply_sepx(DocSection& section, ByteSpan modifiers)
{
    for_each_sprm(modifiers, [&](uint16_t opcode, ByteSpan bytes) {
        ByteReader operand(bytes);
        // Both helpers leave the field as it was when the operand is too short.
        auto word = [&](auto& field) {
            if (operand.has(0, 2))
                field = static_cast<std::remove_reference_t<decltype(field)>>(operand.u16le_at(0));
        };
        auto flag = [&](bool& field) {
            if (operand.has(0, 1))
                field = operand.u8_at(0) != 0;
        };
        switch (opcode) {
        case 0xB01F: word(section.page_width); break;
        case 0xB020: word(section.page_height); break;
        case 0xB021: word(section.margin_left); break;
        case 0xB022: word(section.margin_right); break;
        case 0x9023: word(section.margin_top); break;
        case 0x9024: word(section.margin_bottom); break;
        case 0xB017: word(section.header_distance); break;
        case 0xB018: word(section.footer_distance); break;
        case 0xB025: word(section.gutter); break;
        case 0x3012: flag(section.section_endnotes); break;
        case 0x300A: flag(section.title_page); break;
        default: break;
        }
    });
}

}

std::vector<DocSection> read_sections(ByteSpan table_bytes, FcLcb plcf_sed, ByteSpan word_document_bytes)
{
    ByteReader table(table_bytes);
    ByteReader word_document(word_document_bytes);
    std::vector<DocSection> sections;
    // Each section takes a 4-byte CP and a 12-byte descriptor, after one extra CP: 36 bytes give
    // (36 - 4) / 16 = 2. The test for 4 keeps the subtraction from wrapping.
    uint64_t count = plcf_sed.lcb >= 4 ? (uint64_t { plcf_sed.lcb } - 4) / 16 : 0;
    if (count == 0 || !table.has(plcf_sed.fc, plcf_sed.lcb)) {
        sections.emplace_back();
        return sections;
    }
    ByteReader plex = table.sub(plcf_sed.fc, plcf_sed.lcb);
    sections.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        DocSection section;
        // CP i + 1 ends section i; the first CP of the table is not read.
        section.end_cp = plex.u32le_or(4 * (i + 1), DocSection::unknown_end);
        uint64_t descriptor = 4 * (count + 1) + 12 * i;
        if (plex.has(descriptor, 12)) {
            uint32_t fc_sepx = plex.u32le_at(descriptor + 2);
            // 0xFFFFFFFF says that the section has no modifiers.
            if (fc_sepx != 0xFFFFFFFF && word_document.has(fc_sepx, 2)) {
                uint16_t cb = word_document.u16le_at(fc_sepx);
                // Fewer than 2 bytes cannot hold an opcode. The sum is made in 64 bits so that a
                // position near the 32-bit limit does not wrap past the check.
                if (cb >= 2 && word_document.has(uint64_t { fc_sepx } + 2, cb))
                    apply_sepx(section, word_document.span_at(uint64_t { fc_sepx } + 2, cb));
            }
        }
        sections.push_back(section);
    }
    return sections;
}

}
