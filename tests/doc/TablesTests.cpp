/*
 * Checks the readers that turn byte ranges of a Word file into positions, fonts, settings, styles
 * and formatting runs. Bytes are made by hand or with DocBuilder; for the latter, the offset and
 * length of a structure come from the header of the document stream. A length cut short or
 * stretched past the stream must give an empty or default result. The range index is tested on
 * plain offset ranges, with no bytes involved.
 */
#include "DocBuilder.h"
#include "doc/DocumentTables.h"
#include "doc/FcIndex.h"
#include "doc/Plex.h"
#include "doc/PropertyPages.h"
#include "doc/Stylesheet.h"

#include <gtest/gtest.h>

using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

// Packs the values as 32-bit words, then adds pad zero bytes so that a table gets its exact
// length: two values and a pad of 2 make 10 bytes.
Bytes numbers(std::vector<uint32_t> const& values, size_t pad = 0)
{
    Bytes out;
    for (uint32_t v : values)
        append32(out, v);
    out.resize(out.size() + pad, 0);
    return out;
}

}

TEST(Plex, ReadersTakeWhatLiesWithinTheTable)
{
    // One reference takes two positions and a 2-byte entry, 2 * 4 + 2 = 10 bytes. The second
    // position, 9, only closes the range, so 5 alone comes back; in 9 bytes not even one reference
    // fits.
    Bytes refs = numbers({ 5, 9 }, 2);
    EXPECT_EQ(read_ref_cps(refs, 0, 10), (std::vector<uint32_t> { 5 }));
    EXPECT_TRUE(read_ref_cps(refs, 0, 9).empty());
    EXPECT_TRUE(read_ref_cps(refs, 1, 10).empty()) << "one byte past the stream";
    EXPECT_TRUE(read_ref_cps(refs, 0, 0).empty());

    // Here the last position counts too: 14 bytes hold three whole values, and the two left over
    // are ignored.
    Bytes text = numbers({ 1, 2, 3 }, 2);
    EXPECT_EQ(read_cp_array(text, 0, 14), (std::vector<uint32_t> { 1, 2, 3 }));

    Bytes boxes = numbers({ 0, 7 });
    // Two positions take 8 bytes and one record 22, which makes 30. The shape id lies 14 bytes
    // into the record, at 8 + 14 = 22.
    boxes.resize(30, 0);
    put32(boxes, 22, 0xABCD);
    auto plex = read_textbox_plc(boxes, 0, 30);
    EXPECT_EQ(plex.cps, (std::vector<uint32_t> { 0, 7 }));
    EXPECT_EQ(plex.shape_ids, (std::vector<uint32_t> { 0xABCD }));

    Bytes anchors = numbers({ 0, 1, 2 });
    // Three positions (12 bytes) and two 26-byte records fill the 64 bytes. A record starts with
    // its shape id, hence the offsets 12 and 12 + 26 = 38.
    anchors.resize(64, 0);
    put32(anchors, 12, 111);
    put32(anchors, 38, 222);
    EXPECT_EQ(read_shape_anchors(anchors, 0, 64), (std::vector<std::pair<uint32_t, uint32_t>> { { 0, 111 }, { 1, 222 } }));
    // In 32 bits 0xFFFFFFF0 + 0x20 comes to 0x10, which would pass a check against the 64 bytes
    // present.
    EXPECT_TRUE(read_shape_anchors(anchors, 0xFFFFFFF0, 0x20).empty()) << "offset and length must not wrap";
}

TEST(DocumentTables, FontNamesStylesheetAndSettings)
{
    DocBuilder doc;
    doc.fonts = { u"Times New Roman", u"", u"Ar\xD800ial" };
    Bytes table = doc.table_stream();
    Bytes word = doc.word_document();
    // The header holds pairs of offset and length, 8 bytes a pair, from 0x9A on; the font table is
    // pair 15.
    uint32_t fc = ByteReader(word).u32le_at(0x9A + 8 * 15);
    uint32_t lcb = ByteReader(word).u32le_at(0x9A + 8 * 15 + 4);
    EXPECT_EQ(read_font_names(table, fc, lcb), (std::vector<std::string> { "Times New Roman", "", "Ar\xEF\xBF\xBDial" }));
    EXPECT_TRUE(read_font_names(table, fc, 4).empty());
    EXPECT_TRUE(read_font_names(table, fc, static_cast<uint32_t>(table.size() - fc + 1)).empty());

    // A font entry of length byte 39 or 40 has no name but keeps its index.
    Bytes short_entries { 0, 0, 0, 0 };
    // A length byte does not count itself. The four bytes ahead of the entries are zero and two
    // names still come back, so the number of entries cannot be taken from them.
    short_entries.push_back(39);
    short_entries.resize(short_entries.size() + 39, 0);
    short_entries.push_back(40);
    short_entries.resize(short_entries.size() + 40, 0);
    EXPECT_EQ(read_font_names(short_entries, 0, static_cast<uint32_t>(short_entries.size())), (std::vector<std::string> { "", "" }));

    Bytes dop(56, 0);
    dop[0] = 1;
    EXPECT_TRUE(read_document_settings(dop, 0, 56).facing_pages);
    EXPECT_TRUE(read_document_settings(dop, 0, 56).endnotes_at_section_end);
    // A zero in this byte put the endnotes at the section end; 3 does not. With one byte less than
    // 56 nothing is read, so facing_pages is false although byte 0 is still set.
    dop[0x36] = 3;
    EXPECT_FALSE(read_document_settings(dop, 0, 56).endnotes_at_section_end);
    EXPECT_FALSE(read_document_settings(dop, 0, 55).facing_pages);
}

TEST(Stylesheet, SlotsNamesIdsAndBlocks)
{
    DocBuilder doc;
    // The fields are name, kind (1 paragraph, 2 character), base slot (0x0FFF for none) and
    // property blocks. A paragraph style's first block opens with a 2-byte style index, which is
    // why the lambda puts 1, 0 before the modifiers; its second block holds run properties. A
    // character style's one block holds run properties directly.
    doc.styles = {
        { u"Normal", 1, 0x0FFF, { Bytes { 0, 0 }, sprms({ { 0x4A43, { 24, 0 } } }) } },
        { u"heading 1", 1, 0, { [] { Bytes b { 1, 0 }; Bytes s = sprms({ { 0x2403, { 1 } } }); b.insert(b.end(), s.begin(), s.end()); return b; }() } },
        { u"Heading 1", 1, 0, {} },
        { u"   ", 2, 0x0FFF, { sprms({ { 0x0835, { 1 } } }) } },
        { u"ma\u00dfe", 2, 0x0FFF, {} },
    };
    Bytes table = doc.table_stream();
    Bytes word = doc.word_document();
    uint32_t fc = ByteReader(word).u32le_at(0x9A + 8);
    uint32_t lcb = ByteReader(word).u32le_at(0x9A + 8 + 4);
    auto slots = read_stylesheet(table, fc, lcb, 0);
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(slots[0].style_id, "Normal");
    EXPECT_EQ(slots[0].run->size, 24);
    EXPECT_FALSE(slots[0].paragraph->has_jc) << "a first block shorter than 3 bytes has no paragraph properties";
    EXPECT_EQ(slots[1].style_id, "Heading1");
    EXPECT_EQ(slots[1].base, 0);
    EXPECT_TRUE(slots[1].paragraph->has_jc);
    EXPECT_FALSE(slots[1].run) << "a paragraph style with one block has no run properties";
    EXPECT_EQ(slots[2].style_id, "Heading12") << "a clashing id gets a number";
    EXPECT_EQ(slots[3].style_id, "");
    EXPECT_EQ(slots[3].kind, 2);
    EXPECT_EQ(slots[3].run->bold, Toggle::Bare);
    EXPECT_EQ(slots[4].style_id, "Ma\u00dfe");

    auto defaults = style_defaults(slots);
    // Normal is the only style here that sets a size, so the 24 must come from its slot.
    EXPECT_EQ(defaults.run.size, 24);
    EXPECT_TRUE(read_stylesheet(table, fc, 3, 0).empty());
    EXPECT_TRUE(read_stylesheet(table, fc, static_cast<uint32_t>(table.size() - fc + 1), 0).empty());
}

TEST(Stylesheet, EmptySlotsKeepTheirPlaceAndShortHeadersUseTheBaseSize)
{
    // cbStshi 2: the base record size is 10. Slot 0 empty (length 0), slot 1 a character style.
    Bytes stsh;
    append16(stsh, 2);
    append16(stsh, 2);
    append16(stsh, 0);
    Bytes record;
    append16(record, 0);
    // The low four bits hold the kind, the upper twelve the base slot. This is the second of the
    // five words that fill the 10 base bytes; the name follows as length, characters and a closing
    // zero.
    append16(record, 2 | (0xFFF << 4));
    append16(record, 0);
    append16(record, 0);
    append16(record, 0);
    append16(record, 1);
    append16(record, 'x');
    append16(record, 0);
    append16(stsh, static_cast<uint16_t>(record.size()));
    stsh.insert(stsh.end(), record.begin(), record.end());
    auto slots = read_stylesheet(stsh, 0, static_cast<uint32_t>(stsh.size()), 0);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].kind, 0);
    EXPECT_EQ(slots[1].style_id, "X");
    // Upper case can lengthen the text: one sharp s becomes two letters.
    EXPECT_EQ(capitalize_first("\u00df"), "SS");
    EXPECT_EQ(capitalize_first("1st"), "1st");
    EXPECT_EQ(style_id_from_name("table of figures"), "TableOfFigures");
}

TEST(FcIndex, FirstCoveringRecordInFileOrderWins)
{
    // Record 0 [10,20), record 1 [5,30), record 2 [15,16) (hidden by 0), record 3 [40,50).
    auto index = FcIndex::build({ { 10, 20 }, { 5, 30 }, { 15, 16 }, { 40, 50 }, { 60, 60 } });
    auto cursor = index.cursor();
    struct Case {
        uint32_t fc;
        uint32_t record;
    };
    // Ends are exclusive: at 20 record 0 is over and record 1 takes over until 29. The empty range
    // at 60 covers nothing. Going from 60 back to 12 and 6 makes the one cursor search behind its
    // last position.
    Case const walk[] = { { 0, FcIndex::none }, { 5, 1 }, { 9, 1 }, { 10, 0 }, { 15, 0 }, { 19, 0 }, { 20, 1 }, { 29, 1 }, { 30, FcIndex::none },
        { 45, 3 }, { 50, FcIndex::none }, { 60, FcIndex::none }, { 12, 0 }, { 6, 1 }, { 0xFFFFFFFF, FcIndex::none } };
    for (auto const& c : walk)
        EXPECT_EQ(cursor.find(c.fc), c.record) << c.fc;
    EXPECT_EQ(FcIndex::build({}).cursor().find(3), FcIndex::none);

    // Rising, disjoint ranges (the common case) with a gap.
    auto rising = FcIndex::build({ { 0, 5 }, { 5, 9 }, { 12, 20 } });
    auto along = rising.cursor();
    Case const steps[] = { { 0, 0 }, { 4, 0 }, { 5, 1 }, { 8, 1 }, { 9, FcIndex::none }, { 11, FcIndex::none }, { 12, 2 }, { 19, 2 }, { 20, FcIndex::none }, { 3, 0 } };
    for (auto const& c : steps)
        EXPECT_EQ(along.find(c.fc), c.record) << c.fc;
}

TEST(PropertyPages, PagesRunsAndTheirLimits)
{
    DocBuilder doc;
    doc.text = u"abcdef";
    doc.styles = { { u"Normal", 1, 0x0FFF, {} }, { u"Quote", 1, 0, {} } };
    // The third run overlaps the first two; all three are expected back, with the overlap left in
    // place.
    doc.chpx = { { 0, 2, sprms({ { 0x0835, { 1 } } }) }, { 2, 4, {} }, { 1, 6, sprms({ { 0x0836, { 1 } } }) } };
    doc.papx = { { 0, 3, 0, sprms({ { 0x2416, { 1 } } }) }, { 3, 6, 1, {} } };
    Bytes word = doc.word_document();
    Bytes table = doc.table_stream();
    FcLcb chpx_bins { ByteReader(word).u32le_at(0x9A + 8 * 12), ByteReader(word).u32le_at(0x9A + 8 * 12 + 4) };
    FcLcb papx_bins { ByteReader(word).u32le_at(0x9A + 8 * 13), ByteReader(word).u32le_at(0x9A + 8 * 13 + 4) };
    auto styles = read_stylesheet(table, ByteReader(word).u32le_at(0x9A + 8), ByteReader(word).u32le_at(0x9A + 12), 0);

    auto chpx = read_chpx_runs(word, table, chpx_bins, 0);
    ASSERT_EQ(chpx.size(), 3u);
    EXPECT_EQ(chpx[0].run_properties.bold, Toggle::Bare);
    EXPECT_EQ(chpx[1].run_properties, RunFormat {}) << "no block: empty properties that still cover their range";
    EXPECT_EQ(chpx[1].fc_start, doc.fc(2));

    auto papx = read_papx_runs(word, table, papx_bins, styles);
    ASSERT_EQ(papx.size(), 2u);
    EXPECT_TRUE(papx[0].in_table);
    EXPECT_EQ(papx[0].paragraph_properties.style, no_style) << "Normal is no reference";
    EXPECT_EQ(papx[1].paragraph_properties.style, 1);

    // The page number's high bits are not part of it.
    Bytes high = table;
    // One page needs two 4-byte offsets, so its page number lies at fc + 8. The mask sets the top
    // 10 bits, which leaves 22 for the number.
    put32(high, chpx_bins.fc + 8, ByteReader(high).u32le_at(chpx_bins.fc + 8) | 0xFFC00000);
    EXPECT_EQ(read_chpx_runs(word, high, chpx_bins, 0).size(), 3u);
    // A page beyond the stream is skipped; a bin table past the table stream is not read.
    Bytes beyond = table;
    put32(beyond, chpx_bins.fc + 8, 5000);
    EXPECT_TRUE(read_chpx_runs(word, beyond, chpx_bins, 0).empty());
    EXPECT_TRUE(read_chpx_runs(word, table, FcLcb { chpx_bins.fc, static_cast<uint32_t>(table.size()) }, 0).empty());

    // A bin table naming the same page a thousand times reads it once.
    Bytes repeated;
    // For n pages there are n + 1 offsets, then n page numbers, here 1001 + 1000 words. Reading
    // the page once per entry would give 3000 runs.
    append32(repeated, doc.fc(0));
    for (int i = 0; i < 1000; ++i)
        append32(repeated, doc.fc(6));
    for (int i = 0; i < 1000; ++i)
        append32(repeated, ByteReader(table).u32le_at(chpx_bins.fc + 8));
    EXPECT_EQ(read_chpx_runs(word, repeated, FcLcb { 0, static_cast<uint32_t>(repeated.size()) }, 0).size(), 3u);

    // A page that claims 255 runs reads at most the first 127 whose entries fit.
    Bytes crowded = word;
    size_t page = 512 * ByteReader(table).u32le_at(chpx_bins.fc + 8);
    // The last byte of a 512-byte page is its run count. For 255 runs the offsets alone would take
    // 256 * 4 = 1024 bytes, twice the page.
    crowded[page + 511] = 255;
    EXPECT_LE(read_chpx_runs(crowded, table, chpx_bins, 0).size(), 127u);
    crowded[page + 511] = 0;
    EXPECT_TRUE(read_chpx_runs(crowded, table, chpx_bins, 0).empty());
}
