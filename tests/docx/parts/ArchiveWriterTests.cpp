/*
 * Checks ArchiveWriter mostly by a round trip: entries are added or copied, the writer is
 * finished, and Archive or ZipBytes examines the resulting bytes. The tests hold the writer to
 * output that depends on nothing but its entries, to refusals that leave it usable, and to copies
 * that keep the compressed data as it was. A writer can be finished once, so each package needs a
 * new one. sample_package is the shared example, and some tests rely on its exact entries and
 * their order.
 */
#include "PackageFixture.h"
#include "ZipBytes.h"

#include "docx/parts/Archive.h"
#include "docx/parts/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quarvel::docx {

namespace {

using quarvel::docx::test::open_archive;
using quarvel::docx::test::shared_bytes;
using quarvel::docx::test::ZipBytes;

ArchiveWriter new_writer()
{
    auto writer = ArchiveWriter::create();
    EXPECT_FALSE(writer.is_error()) << writer.error().chain();
    return writer.release_value();
}

// Ends the writer's life even though it is passed by reference: adding to it afterwards is an
// error. On failure the test is marked as failed and an empty string comes back, so the caller can
// still go on.
std::string finish(ArchiveWriter& writer)
{
    auto bytes = writer.finish();
    EXPECT_FALSE(bytes.is_error()) << bytes.error().chain();
    return bytes.is_error() ? std::string() : bytes.release_value();
}

// Two hundred nearly identical paragraphs compress well, which the 4:1 check below depends on. The
// text is the same at each call, so tests can call this again to get the expected content.
std::string document_xml()
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document><w:body>)";
    for (int i = 0; i < 200; ++i)
        xml += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    return xml + "</w:body></w:document>";
}

// Builds a package with a new writer at each call, so two results can be compared byte for byte.
// The five entries cover deflated XML, stored binary data, a folder and a name outside ASCII. That
// last name must stay at index 4, where the flag test looks for it.
std::string sample_package()
{
    auto writer = new_writer();
    EXPECT_FALSE(writer.add("[Content_Types].xml", "<Types/>").is_error());
    EXPECT_FALSE(writer.add("word/document.xml", document_xml()).is_error());
    EXPECT_FALSE(writer.add("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x7f'), ArchiveWriter::Compression::Stored).is_error());
    EXPECT_FALSE(writer.add("docProps/", "").is_error());
    EXPECT_FALSE(writer.add("word/caf\xC3\xA9.xml", "<x/>").is_error());
    return finish(writer);
}

}

TEST(ArchiveWriter, WritesWhatTheArchiveReadsBack)
{
    auto archive = open_archive(sample_package());
    std::vector<std::string_view> const expected_names { "[Content_Types].xml", "word/document.xml", "word/media/image1.png", "docProps/", "word/caf\xC3\xA9.xml" };
    EXPECT_EQ(archive.names(), expected_names);
    EXPECT_EQ(archive.read("word/document.xml").value(), document_xml());
    EXPECT_EQ(archive.read("docProps/").value(), "");
    EXPECT_EQ(archive.read("word/caf\xC3\xA9.xml").value(), "<x/>");
}

TEST(ArchiveWriter, CompressesXmlAndStoresWhatItIsTold)
{
    auto archive = open_archive(sample_package());
    auto const* document = archive.find("word/document.xml");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->method, Archive::Method::Deflate);
    // Multiplying instead of dividing avoids rounding: the compressed data must take less than a
    // quarter of the original size.
    EXPECT_LT(document->compressed_size * 4, document->size);
    EXPECT_EQ(archive.find("word/media/image1.png")->method, Archive::Method::Stored);
}

TEST(ArchiveWriter, FixesDateAndAttributesOfEveryEntry)
{
    auto bytes = sample_package();
    auto records = ZipBytes::central_directory(bytes);
    ASSERT_EQ(records.size(), 5u);
    // Reads the raw central directory records, since these fields are what other ZIP tools see. A
    // DOS date holds the day in bits 0 to 4, the month in bits 5 to 8 and the years since 1980
    // above them, so 0x21 is 32 + 1: month 1, day 1, year 0.
    for (auto const& record : records) {
        EXPECT_EQ(record.date, 0x21) << record.name; // 1980-01-01
        EXPECT_EQ(record.time, 0) << record.name;
        EXPECT_EQ(record.version_made_by >> 8, 3) << record.name; // Unix
        // For entries made on Unix the upper 16 bits carry the file mode: a regular file, writable
        // by its owner and readable by all. The folder entry gets the same mode.
        EXPECT_EQ(record.external_attributes >> 16, 0100644u) << record.name;
        EXPECT_EQ(record.flags & 1, 0) << record.name; // not encrypted
    }
    // The non-ASCII name is flagged as UTF-8.
    EXPECT_NE(records[4].flags & (1 << 11), 0);
}

TEST(ArchiveWriter, GivesTheSameBytesForTheSameEntries)
{
    auto first = sample_package();
    // Neither the clock nor the time zone may reach the output.
    auto const* zone = std::getenv("TZ");
    // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
    // returned. Later the pointer itself only tells whether TZ was set at all.
    std::string saved_zone = zone ? zone : "";
    setenv("TZ", "Pacific/Kiritimati", 1);
    // Makes the C library take up the new zone; the second call further down does the same for the
    // restored one. Both come before the comparison, so a failure leaves no foreign zone to later
    // tests.
    tzset();
    auto second = sample_package();
    if (zone)
        setenv("TZ", saved_zone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

// The check covers both ways in, adding and copying. A refused entry must neither replace the
// first one nor count as an entry.
TEST(ArchiveWriter, RefusesADuplicateName)
{
    auto writer = new_writer();
    ASSERT_FALSE(writer.add("word/document.xml", "first").is_error());
    auto again = writer.add("word/document.xml", "second");
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().chain(), "could not add entry \"word/document.xml\": an entry of that name was written already");

    auto source = open_archive(ZipBytes::build({ ZipBytes::stored("word/document.xml", "third") }));
    auto copied = writer.copy_from(source, "word/document.xml");
    ASSERT_TRUE(copied.is_error());
    EXPECT_NE(copied.error().chain().find("written already"), std::string::npos);

    // Names differing only in case are different names.
    EXPECT_FALSE(writer.add("Word/Document.xml", "other").is_error());
    EXPECT_EQ(writer.entry_count(), 2u);

    auto archive = open_archive(finish(writer));
    ASSERT_EQ(archive.entries().size(), 2u);
    EXPECT_EQ(archive.read("word/document.xml").value(), "first");
}

TEST(ArchiveWriter, RefusesUnsafeNames)
{
    // Besides the path rules, the writer refuses names that are not valid UTF-8, such as the one
    // with 0xFF, and names too long for ZIP's 16-bit length field, which ends at 65535 while the
    // last name here has 70000 characters.
    std::string const names[] = { "", "/word/document.xml", "../x.xml", "word/../../x.xml", "word\\x.xml", std::string("a\0b", 3), "bad\xFF.xml", std::string(70000, 'a') };
    auto writer = new_writer();
    for (auto const& name : names) {
        auto added = writer.add(name, "x");
        // The name and message are shortened, or the longest case would flood the test output.
        ASSERT_TRUE(added.is_error()) << name.substr(0, 40);
        EXPECT_TRUE(added.error().chain().starts_with("refused entry name")) << added.error().chain().substr(0, 200);
    }
    EXPECT_EQ(writer.entry_count(), 0u);
}

TEST(ArchiveWriter, WritesAnEmptyArchive)
{
    auto writer = new_writer();
    auto bytes = finish(writer);
    // An archive without entries consists of the end of central directory record alone, which
    // takes 22 bytes when it has no comment.
    EXPECT_EQ(bytes.size(), 22u);
    auto archive = open_archive(bytes);
    EXPECT_TRUE(archive.entries().empty());
}

// After finish() further calls must report an error; a second finish() does not return the bytes
// again.
TEST(ArchiveWriter, IsSpentAfterFinishing)
{
    auto writer = new_writer();
    ASSERT_FALSE(writer.add("a.xml", "a").is_error());
    ASSERT_FALSE(writer.finish().is_error());
    EXPECT_TRUE(writer.finish().is_error());
    EXPECT_TRUE(writer.add("b.xml", "b").is_error());
}

TEST(ArchiveWriter, FinishesIntoAFileDescriptor)
{
    auto expected = sample_package();

    // Repeats the entries of sample_package by hand, because that helper finishes its writer into
    // a string. The two lists must stay the same, in the same order, or the comparison at the end
    // fails.
    auto writer = ArchiveWriter::create().release_value();
    ASSERT_FALSE(writer.add("[Content_Types].xml", "<Types/>").is_error());
    ASSERT_FALSE(writer.add("word/document.xml", document_xml()).is_error());
    ASSERT_FALSE(writer.add("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x7f'), ArchiveWriter::Compression::Stored).is_error());
    ASSERT_FALSE(writer.add("docProps/", "").is_error());
    ASSERT_FALSE(writer.add("word/caf\xC3\xA9.xml", "<x/>").is_error());

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int fd = fileno(file);
    auto written = writer.finish_into(fd);
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    // Ten bytes longer than expected, so surplus output shows up in the comparison instead of
    // being cut off.
    std::string actual(expected.size() + 10, '\0');
    // pread takes its own offset, so the file position that writing left behind does not matter.
    // The descriptor belongs to the FILE and is closed with it, which also removes the temporary
    // file.
    auto count = pread(fd, actual.data(), actual.size(), 0);
    std::fclose(file);
    ASSERT_GE(count, 0);
    actual.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(actual, expected);
}

TEST(ArchiveWriter, CopiesCompressedBytesUnchanged)
{
    // Deflate data in uncompressed blocks: recompressing it would shrink it.
    auto const text = std::string(20000, 'a') + document_xml();
    auto source_bytes = ZipBytes::build({
        ZipBytes::deflated_uncompressed("word/document.xml", text),
        ZipBytes::stored("word/styles.xml", "<w:styles/>"),
        ZipBytes::stored("docProps/", ""),
    });
    auto source = open_archive(source_bytes);

    auto writer = new_writer();
    // Copying in the source's order is what lets the two name lists be compared directly below.
    for (auto name : source.names()) {
        auto copied = writer.copy_from(source, name);
        ASSERT_FALSE(copied.is_error()) << copied.error().chain();
    }
    auto bytes = finish(writer);
    auto copy = open_archive(bytes);

    ASSERT_EQ(copy.names(), source.names());
    for (auto const& entry : source.entries()) {
        auto const* copied = copy.find(entry.name);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->method, entry.method) << entry.name;
        EXPECT_EQ(copied->compressed_size, entry.compressed_size) << entry.name;
        EXPECT_EQ(copied->crc, entry.crc) << entry.name;
        EXPECT_EQ(copy.read(entry.name).value(), source.read(entry.name).value()) << entry.name;
    }
    // The raw deflate blocks appear verbatim in the output.
    auto raw = ZipBytes::deflated_uncompressed("", text).payload;
    EXPECT_NE(bytes.find(raw), std::string::npos);
    // Copies get the fixed date and attributes too.
    for (auto const& record : ZipBytes::central_directory(bytes)) {
        EXPECT_EQ(record.date, 0x21) << record.name;
        EXPECT_EQ(record.external_attributes >> 16, 0100644u) << record.name;
    }
}

// The source archives are gone before the writer is finished, so the writer must hold whatever it
// still needs from them by then.
TEST(ArchiveWriter, CopiesFromSeveralSourcesAndOutlivesThem)
{
    auto writer = new_writer();
    {
        auto first = open_archive(ZipBytes::build({ ZipBytes::stored("a.xml", "from first") }));
        auto second = open_archive(ZipBytes::build({ ZipBytes::deflated_uncompressed("b.xml", "from second") }));
        ASSERT_FALSE(writer.copy_from(first, "a.xml").is_error());
        ASSERT_FALSE(writer.copy_from(second, "b.xml").is_error());
        ASSERT_FALSE(writer.add("c.xml", "added").is_error());
    }
    auto archive = open_archive(finish(writer));
    EXPECT_EQ(archive.read("a.xml").value(), "from first");
    EXPECT_EQ(archive.read("b.xml").value(), "from second");
    EXPECT_EQ(archive.read("c.xml").value(), "added");
}

// A copy fails with the same message openings that a read of that entry would give. The wrong
// checksum must be noticed too, although the data is passed on in compressed form, so that damage
// is not carried into a new archive.
TEST(ArchiveWriter, RefusesToCopyWhatCannotBeRead)
{
    auto bad_crc = ZipBytes::stored("crc.xml", "data");
    bad_crc.crc ^= 1;
    auto encrypted = ZipBytes::stored("secret.xml", "data");
    encrypted.flags = 1;
    auto source = open_archive(ZipBytes::build({ bad_crc, encrypted, ZipBytes::stored("../up.xml", "x"), ZipBytes::stored("good.xml", "good") }));

    struct Case {
        char const* name;
        std::string_view message_start;
    };
    Case const cases[] = {
        { "crc.xml", "could not read entry \"crc.xml\"" },
        { "secret.xml", "entry \"secret.xml\" is encrypted" },
        { "../up.xml", "refused entry name" },
        { "missing.xml", "no entry named \"missing.xml\"" },
    };
    auto writer = new_writer();
    for (auto const& c : cases) {
        auto copied = writer.copy_from(source, c.name);
        ASSERT_TRUE(copied.is_error()) << c.name;
        EXPECT_TRUE(copied.error().chain().starts_with(c.message_start)) << copied.error().chain();
    }
    // The writer goes on after a refusal.
    ASSERT_FALSE(writer.copy_from(source, "good.xml").is_error());
    auto archive = open_archive(finish(writer));
    // One entry in the result shows that none of the four refused copies left anything in the
    // output.
    ASSERT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(archive.read("good.xml").value(), "good");
}

TEST(ArchiveWriter, CopyHonoursTheSourceLimits)
{
    auto writer = new_writer();
    // Noise, so that it is deflated: a stored entry's size is its stored bytes'.
    std::string noise(2 << 20, '\0');
    std::uint32_t state = 7;
    for (auto& byte : noise) {
        // The multiplication wraps at 32 bits, and the top byte varies best, so deflate finds
        // little to shorten.
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    ASSERT_FALSE(writer.add("noise.xml", std::move(noise)).is_error());
    auto source_bytes = finish(writer);
    // The header claims 10 bytes for 2 MiB of data, so the source's 1 MiB cap can take effect only
    // if copying counts the bytes that are inflated.
    ZipBytes::set_claimed_size(source_bytes, 0, 10);
    auto source = Archive::open(shared_bytes(source_bytes), Archive::Limits { .max_entry_size = 1 << 20 }).release_value();
    ASSERT_EQ(source.find("noise.xml")->method, Archive::Method::Deflate);

    auto target = new_writer();
    auto copied = target.copy_from(source, "noise.xml");
    ASSERT_TRUE(copied.is_error());
    EXPECT_EQ(copied.error().chain(), "entry \"noise.xml\" inflates to more than 1048576 bytes");
    // A copy that fails midway must not leave its name behind as if the entry had been written.
    EXPECT_FALSE(target.contains("noise.xml"));
}

}
