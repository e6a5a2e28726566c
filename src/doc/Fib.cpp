/*
 * Turns the start of a WordDocument stream into a Fib holding flags, story lengths and table
 * locations. Length, version, identifier and encryption are tested in that order, and the first
 * test that fails ends the read with its own message. The table locations are copied as they
 * stand, so code that follows one into the table stream has to check it there, as read_lists does.
 */
#include "doc/Fib.h"

namespace quarvel::doc {

namespace {

// The fc/lcb pairs start at 0x9A, eight bytes each.
FcLcb pair(ByteReader& bytes, size_t index)
{
    // The highest index used below, 74, gives offset 746 and ends at 754, within the 898 bytes
    // that read has checked.
    size_t offset = 0x9A + 8 * index;
    return FcLcb { bytes.u32le_at(offset), bytes.u32le_at(offset + 4) };
}

}

uint64_t Fib::story_total() const
{
    // The first operand is 64 bits wide and the sum runs from left to right, so no addition wraps
    // at 32 bits.
    return uint64_t { ccp_text } + ccp_ftn + ccp_hdd + ccp_mcr + ccp_atn + ccp_edn + ccp_txbx + ccp_hdr_txbx;
}

stdx::ErrorOr<Fib> Fib::read(ByteSpan bytes)
{
    if (bytes.size() < size)
        return stdx::Report("WordDocument stream is too short for a file information block (" + std::to_string(bytes.size()) + " of 898 bytes)");
    // Word 6.0 and 95 write nFib 0x65 to 0x68 (and their own identifier).
    ByteReader reader(bytes);
    // Tested before the identifier: older files carry another one and would otherwise get the
    // wrong-identifier message.
    if (reader.u16le_at(2) < 0xC0)
        return stdx::Report("Word 6.0/95 documents cannot be opened");
    if (reader.u16le_at(0) != 0xA5EC)
        return stdx::Report("not a Word 97-2003 document (wrong identifier in the file information block)");
    Fib fib;
    fib.flags = reader.u16le_at(0x0A);
    if (fib.encrypted())
        return stdx::Report("Encrypted file");
    fib.ccp_text = reader.u32le_at(0x4C);
    fib.ccp_ftn = reader.u32le_at(0x50);
    fib.ccp_hdd = reader.u32le_at(0x54);
    fib.ccp_mcr = reader.u32le_at(0x58);
    fib.ccp_atn = reader.u32le_at(0x5C);
    fib.ccp_edn = reader.u32le_at(0x60);
    fib.ccp_txbx = reader.u32le_at(0x64);
    fib.ccp_hdr_txbx = reader.u32le_at(0x68);
    fib.stshf = pair(reader, 1);
    fib.plcffnd_ref = pair(reader, 2);
    fib.plcffnd_txt = pair(reader, 3);
    fib.plcf_sed = pair(reader, 6);
    fib.plcf_hdd = pair(reader, 11);
    fib.plcf_bte_chpx = pair(reader, 12);
    fib.plcf_bte_papx = pair(reader, 13);
    fib.sttbf_ffn = pair(reader, 15);
    fib.dop = pair(reader, 31);
    fib.clx = pair(reader, 33);
    fib.plc_spa_mom = pair(reader, 40);
    fib.plc_spa_hdr = pair(reader, 41);
    fib.plcfend_ref = pair(reader, 46);
    fib.plcfend_txt = pair(reader, 47);
    fib.sttbf_rmark = pair(reader, 51);
    fib.plcftxbx_txt = pair(reader, 56);
    fib.plcf_hdrtxbx_txt = pair(reader, 58);
    fib.plf_lst = pair(reader, 73);
    fib.plf_lfo = pair(reader, 74);
    return fib;
}

}
