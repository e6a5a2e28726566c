#pragma once

#include "doc/Bytes.h"
#include "stdx/ErrorOr.h"

#include <cstdint>

namespace quarvel::doc {

// A table of the table stream as the FIB locates it.
struct FcLcb {
    uint32_t fc { 0 };
    uint32_t lcb { 0 };
};

// The fields of the file information block that the reader uses.
struct Fib {
    // The fixed part of a Word 97 FIB.
    static constexpr size_t size = 0x382;

    uint16_t flags { 0 };
    bool encrypted() const { return flags & 0x0100; }
    bool uses_1table() const { return flags & 0x0200; }

    uint32_t ccp_text { 0 };
    uint32_t ccp_ftn { 0 };
    uint32_t ccp_hdd { 0 };
    uint32_t ccp_mcr { 0 };
    uint32_t ccp_atn { 0 };
    uint32_t ccp_edn { 0 };
    uint32_t ccp_txbx { 0 };
    uint32_t ccp_hdr_txbx { 0 };

    FcLcb stshf;
    FcLcb plcffnd_ref;
    FcLcb plcffnd_txt;
    FcLcb plcf_sed;
    FcLcb plcf_hdd;
    FcLcb plcf_bte_chpx;
    FcLcb plcf_bte_papx;
    FcLcb sttbf_ffn;
    FcLcb dop;
    FcLcb clx;
    FcLcb plc_spa_mom;
    FcLcb plc_spa_hdr;
    FcLcb plcfend_ref;
    FcLcb plcfend_txt;
    FcLcb sttbf_rmark;
    FcLcb plcftxbx_txt;
    FcLcb plcf_hdrtxbx_txt;
    FcLcb plf_lst;
    FcLcb plf_lfo;

    // The sum of the eight story lengths, in 64 bits.
    uint64_t story_total() const;

    // Reads the FIB at the start of the WordDocument stream. Only Word 97-2003 files pass:
    // the identifier 0xA5EC, nFib 0xC0 or above, not encrypted.
    static stdx::ErrorOr<Fib> read(ByteSpan word_document);
};

}
