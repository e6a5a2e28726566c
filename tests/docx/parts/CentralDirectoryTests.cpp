// The archive's own reading of central directories and local headers, on bytes no
// well-behaved writer produces.

#include "PackageFixture.h"
#include "ZipBytes.h"

#include "docx/parts/Archive.h"

#include <gtest/gtest.h>

#include <functional>

namespace quarvel::docx {

namespace {

using quarvel::docx::test::shared_bytes;
using quarvel::docx::test::ZipBytes;

// Stores the low byte first, as ZIP does, and overwrites in place: 0xFFF0 becomes F0 FF. Nothing
// else in the archive is adjusted, which is how a case makes one field disagree with the rest.
void poke16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void poke32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    poke16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    poke16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// One stored entry of 13 bytes and one deflated entry holding 11. The order matters: the cases
// below take index 0 for the document and index 1 for the styles.
std::string two_entry_archive()
{
    return ZipBytes::build({ ZipBytes::stored("word/document.xml", "<w:document/>"), ZipBytes::deflated_uncompressed("word/styles.xml", "<w:styles/>") });
}

// Searches from the back, since the end record follows the entries and the directory.
std::size_t end_record(std::string const& bytes)
{
    return bytes.rfind(std::string_view("PK\x05\x06", 4));
}

}

// Each damage is refused when the archive opens, with the reason under "not a valid ZIP
// archive", and never read past the bytes.
TEST(CentralDirectory, RefusesMalformedDirectories)
{
    struct Case {
        char const* label;
        std::function<void(std::string&)> damage;
        std::string_view reason;
    };
    // Offsets into the end record are 4 for the disk number, 8 and 10 for the entry counts of this
    // disk and of the whole archive, 12 for the directory's size, 16 for its offset and 20 for the
    // comment length. Cases about the count poke 8 and 10 alike: where they differ, as in "entries
    // on another disk", the archive is refused as spanning several disks instead. In a central
    // header, 28 and 30 are the lengths of name and extra field, and 42 is the offset of the local
    // header.
    Case const cases[] = {
        { "more entries claimed than the directory holds", [](std::string& b) { poke16(b, end_record(b) + 8, 3); poke16(b, end_record(b) + 10, 3); }, "" },
        { "a count no directory of its size can hold", [](std::string& b) { poke16(b, end_record(b) + 8, 0xFFFF); poke16(b, end_record(b) + 10, 0xFFFF); }, "claims 65535 entries in" },
        { "fewer entries claimed than the directory holds", [](std::string& b) { poke16(b, end_record(b) + 8, 1); poke16(b, end_record(b) + 10, 1); }, "bytes more than its 1 entries" },
        { "directory offset past the end", [](std::string& b) { poke32(b, end_record(b) + 16, 0x7FFFFFF0u); }, "claims to lie past its end" },
        { "directory size past its end record", [](std::string& b) { poke32(b, end_record(b) + 12, 0xFFFFFFF0u); }, "claims to lie past its end" },
        { "a second disk", [](std::string& b) { poke16(b, end_record(b) + 4, 1); }, "several disks" },
        { "entries on another disk", [](std::string& b) { poke16(b, end_record(b) + 8, 1); }, "several disks" },
        { "a comment past the end of the file", [](std::string& b) { poke16(b, end_record(b) + 20, 100); }, "comment past the end" },
        { "a central header without its signature", [](std::string& b) { b[ZipBytes::central_directory(b)[1].offset + 2] = 'X'; }, "entry 1 of the central directory: no central header" },
        { "a name longer than the directory", [](std::string& b) { poke16(b, ZipBytes::central_directory(b)[1].offset + 28, 0xFFF0); }, "entry 1 of the central directory: its name" },
        { "an extra field longer than the directory", [](std::string& b) { poke16(b, ZipBytes::central_directory(b)[0].offset + 30, 0xFFF0); }, "entry 0 of the central directory: its name" },
        { "an escaped offset without its ZIP64 field", [](std::string& b) { poke32(b, ZipBytes::central_directory(b)[0].offset + 42, 0xFFFFFFFFu); }, "a ZIP64 field it does not have" },
        { "a ZIP64 locator pointing nowhere", [](std::string& b) {
             // Found before the insertion, because the 20-byte locator has to stand directly in
             // front of the end record. The directory lies before that point, so its recorded
             // offset and size stay right and the locator is the sole damage.
             auto const at = end_record(b);
             std::string locator("PK\x06\x07", 4);
             locator.append(16, '\0');
             // Bytes 8 to 15 of a locator hold the offset of the ZIP64 end record. Setting the low
             // half to 0x7FFFFFFF points it far past this small archive.
             poke32(locator, 8, 0x7FFFFFFFu);
             b.insert(at, locator);
         },
            "ZIP64 end of the central directory is not where" },
        { "no end record at all", [](std::string& b) { b[end_record(b) + 1] = 'X'; }, "no end of central directory record" },
    };
    for (auto const& c : cases) {
        // Built anew for each case, so that no damage carries over to the next.
        auto bytes = two_entry_archive();
        c.damage(bytes);
        auto archive = Archive::open(shared_bytes(bytes));
        ASSERT_TRUE(archive.is_error()) << c.label;
        auto const message = archive.error().chain();
        EXPECT_TRUE(message.starts_with("not a valid ZIP archive: ")) << c.label << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.label << ": " << message;
    }
}

// The directory reads, but an entry's local header or data does not: that entry alone is
// refused when read, the other still reads.
TEST(CentralDirectory, RefusesEntriesWhoseLocalHeaderOrDataIsWrong)
{
    struct Case {
        char const* label;
        std::function<void(std::string&)> damage;
        std::string_view message;
    };
    // Fields 20 and 24 of a central header are the compressed and the uncompressed size; byte 3 of
    // a local header ends its signature, and 28 is its extra field's length. The directory itself
    // stays readable in these cases, so the damage shows when the entry is read. Claiming 4
    // compressed bytes cuts the deflated stream before its end; claiming 12 bytes of content
    // contradicts the 11 that come out.
    Case const cases[] = {
        { "local header past the end", [](std::string& b) { poke32(b, ZipBytes::central_directory(b)[1].offset + 42, 0x7FFFFFF0u); }, "could not open entry \"word/styles.xml\": no local header" },
        { "local header without its signature", [](std::string& b) { b[ZipBytes::central_directory(b)[1].local_offset + 3] = 'X'; }, "could not open entry \"word/styles.xml\": no local header" },
        { "data longer than the file", [](std::string& b) { poke32(b, ZipBytes::central_directory(b)[1].offset + 20, 0x7FFFFFF0u); }, "could not open entry \"word/styles.xml\": its data runs past" },
        { "local extra field past the end", [](std::string& b) { poke16(b, ZipBytes::central_directory(b)[1].local_offset + 28, 0xFFFF); }, "could not open entry \"word/styles.xml\": its data runs past" },
        { "deflated data cut short", [](std::string& b) { poke32(b, ZipBytes::central_directory(b)[1].offset + 20, 4); }, "could not read entry \"word/styles.xml\": its deflated data ends early" },
        { "more bytes claimed than it holds", [](std::string& b) { poke32(b, ZipBytes::central_directory(b)[1].offset + 24, 12); }, "could not read entry \"word/styles.xml\": it holds 11 bytes, not the 12" },
    };
    for (auto const& c : cases) {
        auto bytes = two_entry_archive();
        c.damage(bytes);
        auto archive = Archive::open(shared_bytes(bytes));
        // Opening has to succeed here: an entry that can't be read must not take the rest of the
        // package with it.
        ASSERT_FALSE(archive.is_error()) << c.label << ": " << archive.error().chain();
        auto styles = archive->read("word/styles.xml");
        ASSERT_TRUE(styles.is_error()) << c.label;
        EXPECT_TRUE(styles.error().chain().starts_with(c.message)) << c.label << ": " << styles.error().chain();
        EXPECT_EQ(archive->read("word/document.xml").value(), "<w:document/>") << c.label;
    }
}

// A stored entry whose directory gives it a size other than the bytes it is stored in is
// refused before any of its bytes reach the reader.
TEST(CentralDirectory, RefusesAStoredEntryOfTwoSizesBeforeDeliveringItsBytes)
{
    struct Case {
        char const* label;
        // The central record's field poked, and its value.
        std::size_t field;
        std::uint32_t value;
    };
    // The entry is stored in 13 bytes, so both size fields should say 13. Each case moves one of
    // them by one: 12 or 14 for the size, 12 for the stored bytes.
    Case const cases[] = {
        { "a size under its stored bytes", 24, 12 },
        { "a size over its stored bytes", 24, 14 },
        { "stored bytes under its size", 20, 12 },
    };
    for (auto const& c : cases) {
        auto bytes = two_entry_archive();
        poke32(bytes, ZipBytes::central_directory(bytes)[0].offset + c.field, c.value);
        auto archive = Archive::open(shared_bytes(bytes));
        ASSERT_FALSE(archive.is_error()) << c.label << ": " << archive.error().chain();
        std::string delivered;
        // Collects whatever reaches the consumer. An error alone would not be enough, since it
        // could come after some chunks had been handed over; the empty string below rules that
        // out.
        auto read = archive->read_into("word/document.xml", [&](std::string_view chunk) -> stdx::ErrorOr<void> {
            delivered.append(chunk);
            return {};
        });
        ASSERT_TRUE(read.is_error()) << c.label;
        EXPECT_TRUE(read.error().chain().starts_with("entry \"word/document.xml\" is stored in ")) << c.label << ": " << read.error().chain();
        EXPECT_EQ(delivered, "") << c.label;
        EXPECT_TRUE(archive->read("word/document.xml").is_error()) << c.label;
        EXPECT_EQ(archive->read("word/styles.xml").value(), "<w:styles/>") << c.label;
    }
}

// What well-formed archives may hold: ZIP64 sizes, names in code page 437 or given again in
// UTF-8, a data descriptor after the data, a comment after the directory.
TEST(CentralDirectory, ReadsWhatWellFormedArchivesHold)
{
    auto zip64 = ZipBytes::stored("big/sized.xml", "sized in ZIP64");
    zip64.zip64_sizes = true;
    // Byte 0x82 is é in code page 437, so the name is expected back as the UTF-8 bytes C3 A9.
    auto cp437 = ZipBytes::stored(std::string("caf\x82.xml"), "old name");
    auto unicode = ZipBytes::stored("plain-name.xml", "renamed");
    {
        std::string field;
        std::string const utf8 = "r\xC3\xA9sum\xC3\xA9.xml";
        poke16(field, 0, 0);
        field.resize(4);
        poke16(field, 0, 0x7075);
        // The length counts what follows the field's 4-byte header: one version byte, four bytes
        // of checksum and the name. For this 12-byte name that is 17.
        poke16(field, 2, static_cast<std::uint16_t>(5 + utf8.size()));
        field += '\x01';
        std::string crc(4, '\0');
        // The checksum is that of the name in the header, not of the new one. It ties the Unicode
        // name to the header's name, so that a field left over after a rename can be told from a
        // current one.
        poke32(crc, 0, ZipBytes::crc32("plain-name.xml"));
        field += crc + utf8;
        unicode.central_extra = field;
    }
    auto described = ZipBytes::stored("after.xml", "sizes after the data");
    // Bit 3 says that checksum and sizes follow the data. With the local fields zeroed below, the
    // sizes have to come from the central directory.
    described.flags = 1 << 3;
    auto bytes = ZipBytes::build({ zip64, cp437, unicode, described });
    // The local header of the entry with a data descriptor gives no sizes.
    auto const local = ZipBytes::central_directory(bytes)[3].local_offset;
    poke32(bytes, local + 14, 0);
    poke32(bytes, local + 18, 0);
    poke32(bytes, local + 22, 0);
    // A comment after the directory.
    bytes.replace(end_record(bytes) + 20, 2, std::string("\x07\x00", 2));
    // Seven bytes, matching the length written just above. The end record is now no longer the
    // last thing in the file, so a reader has to search for it.
    bytes += "comment";

    auto archive = Archive::open(shared_bytes(bytes));
    ASSERT_FALSE(archive.is_error()) << archive.error().chain();
    auto names = archive->names();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "big/sized.xml");
    EXPECT_EQ(names[1], "caf\xC3\xA9.xml");
    EXPECT_EQ(names[2], "r\xC3\xA9sum\xC3\xA9.xml");
    EXPECT_EQ(archive->read("big/sized.xml").value(), "sized in ZIP64");
    // The real size of 14 bytes from the ZIP64 field, not the marker that stands in the ordinary
    // 32-bit field.
    EXPECT_EQ(archive->find("big/sized.xml")->size, 14u);
    EXPECT_EQ(archive->read("caf\xC3\xA9.xml").value(), "old name");
    EXPECT_EQ(archive->read("r\xC3\xA9sum\xC3\xA9.xml").value(), "renamed");
    // The Unicode name replaces the header's name; it isn't an alias beside it.
    EXPECT_FALSE(archive->contains("plain-name.xml"));
    EXPECT_EQ(archive->read("after.xml").value(), "sizes after the data");
}

}
