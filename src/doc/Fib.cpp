#include "doc/Fib.h"

namespace quarvel::doc {

namespace {

// The fc/lcb pairs start at 0x9A, eight bytes each.
FcLcb pair(ByteSpan bytes, size_t index)
{
    size_t offset = 0x9A + 8 * index;
    return FcLcb { le32(bytes, offset), le32(bytes, offset + 4) };
}

}

uint64_t Fib::story_total() const
{
    return uint64_t { ccp_text } + ccp_ftn + ccp_hdd + ccp_mcr + ccp_atn + ccp_edn + ccp_txbx + ccp_hdr_txbx;
}

stdx::ErrorOr<Fib> Fib::read(ByteSpan bytes)
{
    if (bytes.size() < size)
        return stdx::Report("WordDocument stream is too short for a file information block (" + std::to_string(bytes.size()) + " of 898 bytes)");
    // Word 6.0 and 95 write nFib 0x65 to 0x68 (and their own identifier).
    if (le16(bytes, 2) < 0xC0)
        return stdx::Report("Word 6.0/95 documents cannot be opened");
    if (le16(bytes, 0) != 0xA5EC)
        return stdx::Report("not a Word 97-2003 document (wrong identifier in the file information block)");
    Fib fib;
    fib.flags = le16(bytes, 0x0A);
    if (fib.encrypted())
        return stdx::Report("Encrypted file");
    fib.ccp_text = le32(bytes, 0x4C);
    fib.ccp_ftn = le32(bytes, 0x50);
    fib.ccp_hdd = le32(bytes, 0x54);
    fib.ccp_mcr = le32(bytes, 0x58);
    fib.ccp_atn = le32(bytes, 0x5C);
    fib.ccp_edn = le32(bytes, 0x60);
    fib.ccp_txbx = le32(bytes, 0x64);
    fib.ccp_hdr_txbx = le32(bytes, 0x68);
    fib.stshf = pair(bytes, 1);
    fib.plcffnd_ref = pair(bytes, 2);
    fib.plcffnd_txt = pair(bytes, 3);
    fib.plcf_sed = pair(bytes, 6);
    fib.plcf_hdd = pair(bytes, 11);
    fib.plcf_bte_chpx = pair(bytes, 12);
    fib.plcf_bte_papx = pair(bytes, 13);
    fib.sttbf_ffn = pair(bytes, 15);
    fib.dop = pair(bytes, 31);
    fib.clx = pair(bytes, 33);
    fib.plc_spa_mom = pair(bytes, 40);
    fib.plc_spa_hdr = pair(bytes, 41);
    fib.plcfend_ref = pair(bytes, 46);
    fib.plcfend_txt = pair(bytes, 47);
    fib.sttbf_rmark = pair(bytes, 51);
    fib.plcftxbx_txt = pair(bytes, 56);
    fib.plcf_hdrtxbx_txt = pair(bytes, 58);
    fib.plf_lst = pair(bytes, 73);
    fib.plf_lfo = pair(bytes, 74);
    return fib;
}

}
