/*
 * Decodes lists of property modifiers into one result that holds run, paragraph, table-row,
 * revision, symbol and picture settings. The walk in for_each_sprm asks sprm_operand_size how far
 * each operand reaches, then hands opcode and operand to a dispatcher that sets the matching
 * field. Modifiers are applied in their stored order to the same result, so a later one works on
 * what the earlier ones left. The size rule matters beyond the opcodes handled here: one wrong
 * size would make the walk read operand bytes as opcodes from there on.
 */
#include "doc/Sprm.h"

#include <algorithm>

namespace quarvel::doc {

namespace {

// The top bit is masked off, so 0x01 and 0x81 count as on, while 0x00, 0x80 and other values count
// as off.
bool toggle_on(uint8_t operand)
{
    return (operand & 0x7F) == 1;
}

// Gives an explicit Off, so that a modifier turning a property off can replace an On set earlier
// in the list.
Toggle on_off(uint8_t operand)
{
    return toggle_on(operand) ? Toggle::On : Toggle::Off;
}

// Reads two bytes unchecked; callers test the operand's length first.
int16_t signed16(ByteReader& operand)
{
    return static_cast<int16_t>(operand.u16le_at(0));
}

// A number outside the font table leaves the slot as it was, so a font set earlier stands. With a
// font_count of 0, as for paragraph pages, no font is taken.
void set_font(RunFormat& run, int slot, ByteReader& operand, size_t font_count)
{
    uint16_t font = operand.u16le_at(0);
    if (font < font_count)
        run.fonts[slot] = font;
}

// The sign picks the kind and the magnitude is stored unsigned: -360 becomes a hanging indent of
// 360. Negating in 32 bits lets -32768 become 32768, which still fits the field.
void set_left_first(ParaFormat& paragraph, int16_t value)
{
    if (value < 0) {
        paragraph.first_line_kind = FirstLine::Hanging;
        paragraph.first_line = static_cast<uint16_t>(-static_cast<int32_t>(value));
    } else {
        paragraph.first_line_kind = FirstLine::FirstLine;
        paragraph.first_line = static_cast<uint16_t>(value);
    }
}

// The stop at `position`, made (keeping the list ordered) when there is none.
TabStopFormat& tab_at(ParaFormat& paragraph, int16_t position)
{
    // The list is sorted by signed position with no position twice, which the binary search relies
    // on. The returned reference holds only until the next insertion, so callers write to it
    // before asking for another stop.
    auto& tabs = paragraph.tabs;
    auto at = std::lower_bound(tabs.begin(), tabs.end(), position, [](TabStopFormat const& tab, int16_t p) { return tab.position < p; });
    if (at == tabs.end() || at->position != position)
        at = tabs.insert(at, TabStopFormat { position });
    return *at;
}

// A tab change (sprmPChgTabsPapx, sprmPChgTabs): the stops taken away, then the stops set. The
// operand begins with its length byte; the older form gives a tolerance after each taken-away
// stop. What runs past the operand is left out.
void change_tabs(ParaFormat& paragraph, ByteSpan bytes, bool with_tolerances)
{
    ByteReader operand(bytes);
    size_t p = 1;
    if (!operand.has(p, 1))
        return;
    size_t const deleted = operand.u8_at(p++);
    for (size_t i = 0; i < deleted && operand.has(p + 2 * i, 2); ++i) {
        TabStopFormat& tab = tab_at(paragraph, static_cast<int16_t>(operand.u16le_at(p + 2 * i)));
        // A stop taken away stays in the list with its last member set to true instead of being
        // erased, and one is made even where no stop stood. The second loop may set the same
        // position again and so undo this.
        tab = TabStopFormat { tab.position, 0, 0, true };
    }
    // The positions stand together, with any tolerances in a block after them. With 2 stops taken
    // away p goes from 2 to 10 when there are tolerances, else to 6.
    p += 2 * deleted * (with_tolerances ? 2 : 1);
    if (!operand.has(p, 1))
        return;
    size_t const added = operand.u8_at(p++);
    size_t const descriptors = p + 2 * added;
    for (size_t i = 0; i < added && operand.has(p + 2 * i, 2); ++i) {
        // The descriptors follow all the added positions, one byte each. The low three bits and
        // the next three are separate values: 0x0B gives 3 and 1. A stop whose descriptor is cut
        // off is still made, from the fallback of u8_or.
        uint8_t const descriptor = operand.u8_or(descriptors + i);
        TabStopFormat& tab = tab_at(paragraph, static_cast<int16_t>(operand.u16le_at(p + 2 * i)));
        tab = TabStopFormat { tab.position, static_cast<uint8_t>(descriptor & 7), static_cast<uint8_t>((descriptor >> 3) & 7), false };
    }
}

// Sets what one modifier says. An operand too short for its handler changes nothing, and an opcode
// without a case is ignored unless it belongs to the table group. Handlers with a range check
// ignore a value outside it or replace it by a default, so the result never holds the raw value.
void apply(SprmResult& result, uint16_t opcode, ByteSpan bytes, size_t font_count)
{
    ByteReader operand(bytes);
    RunFormat& run = result.run_properties;
    ParaFormat& paragraph = result.paragraph_properties;
    // Every handler needs at least this many operand bytes; the size rule always gives them.
    auto needs = [&](size_t count) { return operand.has(0, count); };
    switch (opcode) {
    case 0x0800:
        if (needs(1))
            result.revision.deleted = toggle_on(operand.u8_at(0));
        break;
    case 0x0801:
        if (needs(1))
            result.revision.inserted = toggle_on(operand.u8_at(0));
        break;
    case 0x4804: // sprmCIbstRMark
        if (needs(2))
            result.revision.insert_author = operand.u16le_at(0);
        break;
    case 0x4863: // sprmCIbstRMarkDel
        if (needs(2))
            result.revision.delete_author = operand.u16le_at(0);
        break;
    case 0x6805: // sprmCDttmRMark
        if (needs(4))
            result.revision.insert_date = operand.u32le_at(0);
        break;
    case 0x6864: // sprmCDttmRMarkDel
        if (needs(4))
            result.revision.delete_date = operand.u32le_at(0);
        break;
    case 0x0835:
        if (needs(1))
            run.bold = toggle_on(operand.u8_at(0)) ? Toggle::Bare : Toggle::Off;
        break;
    case 0x0836:
        if (needs(1))
            run.italic = on_off(operand.u8_at(0));
        break;
    case 0x0837:
        if (needs(1))
            run.strike = on_off(operand.u8_at(0));
        break;
    // This and the other handlers that test toggle_on in their condition can only turn a property
    // on; an off operand leaves it alone.
    case 0x0838:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.outline = true;
        break;
    case 0x0839:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.shadow = true;
        break;
    case 0x083A:
        if (needs(1))
            run.small_caps = on_off(operand.u8_at(0));
        break;
    case 0x083B:
        if (needs(1))
            run.caps = on_off(operand.u8_at(0));
        break;
    case 0x083C:
        if (needs(1))
            run.vanish = on_off(operand.u8_at(0));
        break;
    case 0x0854:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.imprint = true;
        break;
    case 0x0858:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.emboss = true;
        break;
    case 0x085C:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.bold_cs = Toggle::Bare;
        break;
    case 0x085D:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.italic_cs = true;
        break;
    case 0x0875:
        if (needs(1) && toggle_on(operand.u8_at(0)))
            run.no_proof = true;
        break;
    case 0x2A0C:
        if (needs(1) && operand.u8_at(0) >= 1 && operand.u8_at(0) <= 16)
            run.highlight = operand.u8_at(0);
        break;
    case 0x2A3E:
        if (needs(1)) {
            switch (operand.u8_at(0)) {
            case 1: case 2: case 3: case 4: case 6: case 7: case 9: case 10: case 11:
            case 20: case 23: case 25: case 26: case 27: case 39: case 43:
                run.underline = operand.u8_at(0);
                break;
            default:
                break;
            }
        }
        break;
    case 0x2A42:
        // The range check also guards the table lookup below, where values 1 to 16 become indexes
        // 0 to 15.
        if (needs(1) && operand.u8_at(0) >= 1 && operand.u8_at(0) <= 16) {
            static constexpr uint32_t colors[16] = { 0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
                0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0 };
            run.has_color = true;
            run.color = colors[operand.u8_at(0) - 1];
        }
        break;
    case 0x2A48:
        if (needs(1) && (operand.u8_at(0) == 1 || operand.u8_at(0) == 2))
            run.vert_align = operand.u8_at(0);
        break;
    case 0x2A53:
        if (needs(1))
            run.dstrike = on_off(operand.u8_at(0));
        break;
    case 0x484B:
        if (needs(2) && operand.u16le_at(0) != 0)
            run.kern = operand.u16le_at(0);
        break;
    case 0x4A43:
        if (needs(2))
            run.size = operand.u16le_at(0);
        break;
    case 0x4A30: // sprmCIstd
        if (needs(2))
            run.character_style = operand.u16le_at(0);
        break;
    case 0x4A4F:
        if (needs(2))
            set_font(run, 0, operand, font_count);
        break;
    case 0x4A50:
        if (needs(2))
            set_font(run, 1, operand, font_count);
        break;
    case 0x4A51:
        if (needs(2))
            set_font(run, 2, operand, font_count);
        break;
    case 0x4A5E:
        if (needs(2))
            set_font(run, 3, operand, font_count);
        break;
    // The first operand byte becomes the highest of the three: 12 34 56 gives 0x123456. The fourth
    // is not used. This shares its field with the indexed colour of 0x2A42, so whichever comes
    // later wins.
    case 0x6870:
        if (needs(4)) {
            run.has_color = true;
            run.color = (static_cast<uint32_t>(operand.u8_at(0)) << 16) | (static_cast<uint32_t>(operand.u8_at(1)) << 8) | operand.u8_at(2);
        }
        break;
    case 0x6A03:
        if (needs(4)) {
            result.has_picture = true;
            result.picture_offset = operand.u32le_at(0);
        }
        break;
    case 0x6A09: // sprmCSymbol: font number, character
        if (needs(4)) {
            result.symbol.present = true;
            // Unlike set_font, an unknown font does not drop the modifier: the character is kept
            // and the font becomes no_font.
            result.symbol.font = operand.u16le_at(0) < font_count ? operand.u16le_at(0) : no_font;
            result.symbol.character = operand.u16le_at(2);
        }
        break;
    case 0x8840:
        if (needs(2) && signed16(operand) != 0)
            run.spacing = signed16(operand);
        break;
    case 0x2403:
    case 0x2461:
        if (needs(1)) {
            paragraph.has_jc = true;
            // Values above 3 fall back to 0, but still count as an alignment that was given.
            paragraph.jc = operand.u8_at(0) <= 3 ? operand.u8_at(0) : 0;
        }
        break;
    case 0x2407:
        if (needs(1))
            paragraph.page_break_before = on_off(operand.u8_at(0));
        break;
    case 0x2416:
        if (needs(1))
            result.in_table = toggle_on(operand.u8_at(0));
        break;
    case 0x2417:
        if (needs(1))
            result.row_end = toggle_on(operand.u8_at(0));
        break;
    case 0x6649: // sprmPItap
        if (needs(4))
            result.table_depth = operand.u32le_at(0);
        break;
    case 0x244B: // sprmPFInnerTableCell
        if (needs(1))
            result.inner_cell = toggle_on(operand.u8_at(0));
        break;
    case 0x244C: // sprmPFInnerTtp
        if (needs(1))
            result.inner_row_end = toggle_on(operand.u8_at(0));
        break;
    case 0x6646: // sprmPHugePapx
        if (needs(4)) {
            result.has_huge_papx = true;
            result.huge_papx = operand.u32le_at(0);
        }
        break;
    case 0x260A:
        if (needs(1)) {
            paragraph.has_ilvl = true;
            paragraph.ilvl = operand.u8_at(0);
        }
        break;
    case 0x460B:
        if (needs(2)) {
            paragraph.has_ilfo = true;
            paragraph.ilfo = operand.u16le_at(0);
        }
        break;
    case 0x6412:
        if (needs(4)) {
            int16_t line = signed16(operand);
            uint16_t multiple = operand.u16le_at(2);
            paragraph.has_line = true;
            paragraph.line = static_cast<uint16_t>(line < 0 ? -static_cast<int32_t>(line) : line);
            // The second word decides first: 1 means Auto whatever the sign. Otherwise the sign
            // chooses: -240 gives Exact with 240, and 280 gives AtLeast with 280. The sign is lost
            // in `line`, so the rule must be taken from the signed value.
            paragraph.line_rule = multiple == 1 ? LineRule::Auto : (line < 0 ? LineRule::Exact : LineRule::AtLeast);
        }
        break;
    // Word 97 wrote the indents under the older opcodes 0x840E, 0x840F and 0x8411.
    case 0x840E:
    case 0x845D:
        if (needs(2)) {
            paragraph.has_right = true;
            paragraph.right = signed16(operand);
        }
        break;
    // Both opcodes write the same field, so the later one in the list wins. Left and right indents
    // keep their sign, unlike the first-line indent.
    case 0x840F:
    case 0x845E:
        if (needs(2)) {
            paragraph.has_left = true;
            paragraph.left = signed16(operand);
        }
        break;
    case 0x8411:
    case 0x8460:
        if (needs(2))
            set_left_first(paragraph, signed16(operand));
        break;
    case 0xA413:
        if (needs(2)) {
            paragraph.has_before = true;
            paragraph.before = operand.u16le_at(0);
        }
        break;
    case 0xA414:
        if (needs(2)) {
            paragraph.has_after = true;
            paragraph.after = operand.u16le_at(0);
        }
        break;
    case 0xC60D: // sprmPChgTabsPapx
        change_tabs(paragraph, bytes, false);
        break;
    case 0xC615: // sprmPChgTabs
        change_tabs(paragraph, bytes, true);
        break;
    // The border lines, in the older four-byte form and (written after it) the newer one.
    case 0x6424: // sprmPBrcTop80
    case 0x6425:
    case 0x6426:
    case 0x6427:
    case 0x6428:
        // The slot comes from the distance between opcodes: 0x6426 fills BorderTop + 2. The border
        // constants must therefore stay in the order of the opcodes.
        if (needs(4))
            paragraph.borders[BorderTop + (opcode - 0x6424)] = border80(operand, 0);
        break;
    case 0x6629: // sprmPBrcBar80
        if (needs(4))
            paragraph.borders[BorderBar] = border80(operand, 0);
        break;
    case 0xC64E: // sprmPBrcTop
    case 0xC64F:
    case 0xC650:
    case 0xC651:
    case 0xC652:
    case 0xC653:
        // The operand is a length byte and eight bytes of border, which is why border97 starts at
        // 1. The sixth opcode, 0xC653, lands on BorderTop + 5, so the same ordering of the
        // constants applies here.
        if (needs(9))
            paragraph.borders[BorderTop + (opcode - 0xC64E)] = border97(operand, 1);
        break;
    default:
        // The table modifiers (property group 5) describe the row a row-end mark ends.
        if (((opcode >> 10) & 7) == 5) {
            // The row is made even if the modifier turns out to change nothing in it, so its
            // presence tells that table modifiers were given, not what they set.
            if (!result.row)
                result.row.emplace();
            apply_table_sprm(*result.row, opcode, bytes);
        }
        break;
    }
}

}

// The caller must make sure that the two opcode bytes are there. The top three bits of the opcode
// give the size: 0x4A43 has 2 there and takes 2 bytes, 0x6870 has 3 and takes 4. The value 6 is
// left to the code below, where the operand carries its own length and the returned size includes
// the length field.
size_t sprm_operand_size(ByteSpan bytes)
{
    ByteReader rest(bytes);
    uint16_t opcode = rest.u16le_at(0);
    switch (opcode >> 13) {
    case 0:
    case 1:
        return 1;
    case 2:
    case 4:
    case 5:
        return 2;
    case 3:
        return 4;
    case 7:
        return 3;
    default:
        break;
    }
    // No length byte follows, so these two bytes were the last of the list and the walk ends here
    // either way.
    if (!rest.has(0, 3))
        return 0;
    if (opcode == 0xD608) {
        // sprmTDefTable: a 16-bit count of the bytes after it, plus one.
        if (!rest.has(0, 4))
            return 2;
        // A count of 11 stands for 10 bytes after it; with the two of the count itself the operand
        // is 12 bytes, hence plus one. When the count is cut off, the 2 returned above is more
        // than the one byte left, which stops the walk.
        return static_cast<size_t>(rest.u16le_at(2)) + 1;
    }
    uint8_t length = rest.u8_at(2);
    if (opcode == 0xC615 && length == 255) {
        // sprmPChgTabs: the deleted tabs (two positions each) and the added ones (a position
        // and a descriptor each) are counted, not measured.
        uint64_t deleted = rest.u8_or(3);
        // The added count stands after the opcode, the length byte, the deleted count and 4 bytes
        // for each deleted tab.
        uint64_t added = rest.u8_or(4 + 4 * deleted);
        // With 2 deleted and 3 added tabs this is 1 + 9 + 10 = 20 bytes, length byte included.
        return static_cast<size_t>(1 + (1 + 4 * deleted) + (1 + 3 * added));
    }
    return 1 + static_cast<size_t>(length);
}

// Starts from a default result on each call, so nothing carries over from one list to the next.
// Callers that have modifiers in two places must join the bytes before decoding, as read_papx_runs
// does.
SprmResult interpret_grpprl(ByteSpan grpprl, size_t font_count)
{
    SprmResult result;
    for_each_sprm(grpprl, [&](uint16_t opcode, ByteSpan operand) { apply(result, opcode, operand, font_count); });
    return result;
}

}
