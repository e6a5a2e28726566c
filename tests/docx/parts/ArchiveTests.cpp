/*
 * Checks how Archive opens ZIP bytes, looks entries up, reads them and refuses what it should.
 * Well-formed input comes from ArchiveWriter through write_archive, while ZipBytes builds archives
 * with odd names, false sizes, wrong checksums or unsupported methods. Most faults in single
 * entries are expected at read time, not when the archive is opened, so one bad entry leaves the
 * others readable. The limit tests pair an honest header with one that understates the size, to
 * show that the bytes actually inflated are counted. The last tests read one archive from many
 * threads and measure the heap it holds.
 */
#include "PackageFixture.h"
#include "ZipBytes.h"

#include "docx/parts/Archive.h"
#include "docx/parts/ArchiveWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quarvel::docx {

namespace {

using quarvel::docx::test::open_archive;
using quarvel::docx::test::shared_bytes;
using quarvel::docx::test::ZipBytes;

// Deflate is the default so that test tables can give just a name and bytes, and name a
// compression only where it matters.
struct NamedBytes {
    std::string name;
    std::string bytes;
    ArchiveWriter::Compression compression { ArchiveWriter::Compression::Deflate };
};

// Adds the entries in the order given, which is the order the reader is later expected to list
// them in. A refused entry is reported as a test failure at this spot, not in the test that reads
// the archive.
std::string write_archive(std::vector<NamedBytes> const& entries)
{
    auto writer = ArchiveWriter::create();
    EXPECT_FALSE(writer.is_error());
    for (auto const& entry : entries) {
        auto added = writer->add(entry.name, entry.bytes, entry.compression);
        EXPECT_FALSE(added.is_error()) << added.error().chain();
    }
    auto bytes = writer->finish();
    EXPECT_FALSE(bytes.is_error()) << bytes.error().chain();
    return bytes.release_value();
}

// The same size and seed give the same bytes, so a test can build its expected content again
// instead of keeping it.
std::string pattern(std::size_t size, unsigned seed)
{
    // Poorly compressible bytes from a linear congruential generator.
    std::string text(size, '\0');
    std::uint32_t state = seed;
    for (auto& c : text) {
        // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus. The low
        // bits of such a generator repeat after a few steps, so the top byte is taken. With seed 0
        // the first state is 1013904223, or 0x3C6EF35F, and the first byte 0x3C.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return text;
}

}

TEST(Archive, ReadsEntriesInCentralDirectoryOrder)
{
    std::vector<NamedBytes> entries {
        { "[Content_Types].xml", "<Types/>" },
        { "word/document.xml", "<w:document/>" },
        { "word/media/image1.png", pattern(3000, 1), ArchiveWriter::Compression::Stored },
        { "docProps/", "" },
        { "word/empty.xml", "" },
    };
    auto archive = open_archive(write_archive(entries));

    // Asserted, not just expected, because the loop indexes the names by the position of the
    // expected entries.
    ASSERT_EQ(archive.entries().size(), entries.size());
    auto names = archive.names();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(names[i], entries[i].name);
        // The list includes a folder entry and an empty part; both have to read as an empty
        // string, not as an error.
        auto bytes = archive.read(entries[i].name);
        ASSERT_FALSE(bytes.is_error()) << bytes.error().chain();
        EXPECT_EQ(*bytes, entries[i].bytes) << entries[i].name;
    }
    EXPECT_EQ(archive.find("word/document.xml")->method, Archive::Method::Deflate);
    EXPECT_EQ(archive.find("word/media/image1.png")->method, Archive::Method::Stored);
}

// Lookup folds no case, trims no blanks and tidies no slashes. The empty name is simply not found.
TEST(Archive, LooksUpNamesExactly)
{
    auto archive = open_archive(write_archive({ { "word/document.xml", "x" } }));
    struct Case {
        std::string_view name;
        bool found;
    };
    Case const cases[] = {
        { "word/document.xml", true },
        { "Word/document.xml", false },
        { "word/Document.xml", false },
        { "word/document.xml ", false },
        { "/word/document.xml", false },
        { "word//document.xml", false },
        { "word/document", false },
        { "", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(archive.contains(c.name), c.found) << c.name;
        EXPECT_EQ(archive.find(c.name) != nullptr, c.found) << c.name;
    }
}

TEST(Archive, MissingEntryIsNamed)
{
    auto archive = open_archive(write_archive({ { "a.xml", "x" } }));
    auto bytes = archive.read("word/styles.xml");
    ASSERT_TRUE(bytes.is_error());
    EXPECT_EQ(bytes.error().chain(), "no entry named \"word/styles.xml\"");
}

// Covers input with no ZIP structure, input cut short, and the one foreign format that gets a
// message of its own.
TEST(Archive, RefusesBytesThatAreNoArchive)
{
    auto const valid = write_archive({ { "word/document.xml", pattern(5000, 2) } });
    struct Case {
        char const* label;
        std::string bytes;
        std::string_view message_start;
    };
    // A ZIP file ends with the record that leads to its central directory. Half an archive lacks
    // that record, and an archive without its last byte holds it one byte short, so both must be
    // refused at opening, although the entry data at the front is still there.
    Case const cases[] = {
        { "empty", "", "not a valid ZIP archive: " },
        { "three bytes", "PK\x03", "not a valid ZIP archive: " },
        { "text", "<?xml version=\"1.0\"?><w:document/>", "not a valid ZIP archive: " },
        { "first half", valid.substr(0, valid.size() / 2), "not a valid ZIP archive: " },
        { "last byte cut", valid.substr(0, valid.size() - 1), "not a valid ZIP archive: " },
        { "OLE compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), "the document is encrypted" },
    };
    for (auto const& c : cases) {
        auto archive = Archive::open(shared_bytes(c.bytes));
        ASSERT_TRUE(archive.is_error()) << c.label;
        auto message = archive.error().chain();
        EXPECT_TRUE(message.starts_with(c.message_start)) << c.label << ": " << message;
        // The message must go on after the fixed opening, so a bare prefix without a reason fails.
        EXPECT_GT(message.size(), c.message_start.size()) << c.label;
    }
}

// Word keeps both password-protected documents and the old binary format in OLE compound files, so
// the message has to mention both possibilities. The eight signature bytes alone are enough to
// trigger it.
TEST(Archive, NamesTheOleCaseAsEncryptedOrOld)
{
    auto archive = Archive::open(shared_bytes(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    ASSERT_TRUE(archive.is_error());
    auto message = archive.error().chain();
    EXPECT_NE(message.find("encrypted"), std::string::npos) << message;
    EXPECT_NE(message.find("Word 2007+"), std::string::npos) << message;
    EXPECT_NE(message.find("OLE compound file"), std::string::npos) << message;
    // The length is passed because the literal holds a zero byte, at which a plain C string would
    // end. Eight matching bytes suffice and more may follow; seven are too few.
    EXPECT_TRUE(Archive::is_ole_compound_file(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9)));
    EXPECT_FALSE(Archive::is_ole_compound_file(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7)));
    EXPECT_FALSE(Archive::is_ole_compound_file("PK\x03\x04...."));
}

// No entries is a valid state, distinct from empty input, which is refused.
TEST(Archive, OpensAnArchiveWithoutEntries)
{
    auto archive = open_archive(write_archive({}));
    EXPECT_TRUE(archive.entries().empty());
    EXPECT_FALSE(archive.contains("word/document.xml"));
}

TEST(Archive, JudgesEntryNames)
{
    struct Case {
        std::string name;
        bool safe;
    };
    // Two dots are refused only as a whole path segment: "word/.." fails, while "word/a..b.xml"
    // and "word/.../x" pass. Backslashes and drive letters are refused whatever the platform. The
    // name with a zero byte is given its length of 18, or it would end after "word/doc".
    Case const cases[] = {
        { "word/document.xml", true },
        { "[Content_Types].xml", true },
        { "docProps/", true },
        { "word/a..b.xml", true },
        { "word/.../x", true },
        { "", false },
        { "/etc/passwd", false },
        { "../document.xml", false },
        { "word/../../x", false },
        { "word/..", false },
        { "..", false },
        { "word\\document.xml", false },
        { std::string("word/doc\0ument.xml", 18), false },
        { "C:/Windows/x", false },
        { "c:x", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Archive::is_safe_name(c.name), c.safe) << c.name;
}

TEST(Archive, RefusesUnsafeNamesAtRead)
{
    // Only a hand-made archive can hold such names.
    auto archive = open_archive(ZipBytes::build({
        ZipBytes::stored("../evil.xml", "a"),
        ZipBytes::stored("/abs.xml", "b"),
        ZipBytes::stored("dir\\file.xml", "c"),
        ZipBytes::stored("fine.xml", "d"),
    }));
    ASSERT_EQ(archive.entries().size(), 4u);
    // Such entries stay visible to contains() and in the entry list; read() is where the refusal
    // happens, so finding a name does not mean that it can be read.
    for (auto name : { "../evil.xml", "/abs.xml", "dir\\file.xml" }) {
        EXPECT_TRUE(archive.contains(name)) << name;
        auto bytes = archive.read(name);
        ASSERT_TRUE(bytes.is_error()) << name;
        EXPECT_TRUE(bytes.error().chain().starts_with("refused entry name")) << bytes.error().chain();
    }
    EXPECT_EQ(archive.read("fine.xml").value(), "d");
}

// A name held more than once is read as its first entry, and named among the duplicated ones
// once, however often it comes, so that callers can refuse what other readers read otherwise.
TEST(Archive, ReadsTheFirstOfDuplicateNamesAndNamesThem)
{
    auto archive = open_archive(ZipBytes::build({
        ZipBytes::stored("word/document.xml", "first"),
        ZipBytes::stored("word/styles.xml", "styles"),
        ZipBytes::stored("word/document.xml", "second"),
        ZipBytes::stored("word/media/image1.png", "png"),
        ZipBytes::stored("word/media/image1.png", "png again"),
        ZipBytes::stored("word/document.xml", "third"),
        ZipBytes::stored("Word/Document.xml", "another name"),
    }));
    // names() keeps every occurrence, seven here, with the second "word/document.xml" at index 2.
    // The duplicates list holds two names, although one of them comes three times, and
    // "Word/Document.xml" counts as a different name.
    ASSERT_EQ(archive.names().size(), 7u);
    EXPECT_EQ(archive.names()[2], "word/document.xml");
    EXPECT_EQ(archive.read("word/document.xml").value(), "first");
    EXPECT_EQ(std::vector<std::string>(archive.duplicated_names().begin(), archive.duplicated_names().end()), (std::vector<std::string> { "word/document.xml", "word/media/image1.png" }));
    EXPECT_TRUE(open_archive(ZipBytes::build({ ZipBytes::stored("a.xml", "a") })).duplicated_names().empty());
}

// Each entry carries one fault and all four share an archive that still opens, so the faults have
// to be found and told apart at read time.
TEST(Archive, RefusesEntriesItCannotInflate)
{
    auto encrypted = ZipBytes::stored("secret.xml", "data");
    // Bit 0 of the ZIP general purpose flags marks an encrypted entry. The payload stays plain
    // here, so the flag alone has to cause the refusal.
    encrypted.flags = 1;
    auto bzip2 = ZipBytes::stored("bzip2.xml", "data");
    bzip2.method = 12;
    auto bad_crc = ZipBytes::stored("crc.xml", "data");
    // Flipping one bit of the recorded checksum leaves the data intact, so nothing but the CRC
    // comparison can notice it.
    bad_crc.crc ^= 1;
    auto bad_stream = ZipBytes::deflated_uncompressed("stream.xml", "data data data");
    // A deflate block starts with a final-block bit and two type bits. 0x07 is binary 111: last
    // block, type 3.
    bad_stream.payload[0] = '\x07'; // Block type 3 does not exist.

    auto archive = open_archive(ZipBytes::build({ encrypted, bzip2, bad_crc, bad_stream }));
    struct Case {
        char const* name;
        std::string_view message_start;
    };
    Case const cases[] = {
        { "secret.xml", "entry \"secret.xml\" is encrypted" },
        { "bzip2.xml", "entry \"bzip2.xml\" uses compression method 12" },
        // The library's own words keep their case ("CRC", not "cRC").
        { "crc.xml", "could not read entry \"crc.xml\": CRC error" },
        { "stream.xml", "could not read entry \"stream.xml\": " },
    };
    for (auto const& c : cases) {
        auto bytes = archive.read(c.name);
        ASSERT_TRUE(bytes.is_error()) << c.name;
        EXPECT_TRUE(bytes.error().chain().starts_with(c.message_start)) << bytes.error().chain();
    }
}

// An uncompressed deflate block holds at most 65535 bytes, so 200000 bytes need at least four
// blocks. The reader has to join them without losing or repeating any.
TEST(Archive, ReadsDeflateBlocksOfAnyKind)
{
    auto const text = pattern(200000, 3);
    auto archive = open_archive(ZipBytes::build({ ZipBytes::deflated_uncompressed("big.bin", text) }));
    EXPECT_EQ(archive.read("big.bin").value(), text);
}

// The headers are honest here: 2097152 bytes against a cap of 1048576. The refusal concerns that
// entry alone, so the small one still reads afterwards.
TEST(Archive, CapsTheSizeOfOneEntry)
{
    auto archive = open_archive(write_archive({ { "zeros.xml", std::string(2 << 20, '\0') }, { "small.xml", std::string(1000, 'x') } }),
        Archive::Limits { .max_entry_size = 1 << 20 });
    auto zeros = archive.read("zeros.xml");
    ASSERT_TRUE(zeros.is_error());
    EXPECT_TRUE(zeros.error().chain().starts_with("entry \"zeros.xml\" is too large")) << zeros.error().chain();
    EXPECT_EQ(archive.read("small.xml").value(), std::string(1000, 'x'));
}

TEST(Archive, CapsAnEntryWhoseHeaderUnderstatesItsSize)
{
    // Noise, so that it is deflated: a stored entry's size is its stored bytes'.
    auto bytes = write_archive({ { "noise.xml", pattern(4 << 20, 5) } });
    // The header now claims 100 bytes for 4 MiB of data. A check of the claimed size would let the
    // entry pass, so the cap must also hold while inflating.
    ZipBytes::set_claimed_size(bytes, 0, 100);
    // With max_ratio at 0 the refusal still has to be the size cap's, as the exact message below
    // shows.
    auto archive = open_archive(std::move(bytes), Archive::Limits { .max_entry_size = 1 << 20, .max_ratio = 0 });
    ASSERT_EQ(archive.find("noise.xml")->size, 100u);
    ASSERT_EQ(archive.find("noise.xml")->method, Archive::Method::Deflate);
    auto noise = archive.read("noise.xml");
    ASSERT_TRUE(noise.is_error());
    auto message = noise.error().chain();
    EXPECT_EQ(message, "entry \"noise.xml\" inflates to more than 1048576 bytes");

    // Streamed, the sink never gets more than the cap.
    std::uint64_t delivered = 0;
    auto streamed = archive.read_into("noise.xml", [&](std::string_view chunk) -> stdx::ErrorOr<void> {
        delivered += chunk.size();
        return {};
    });
    EXPECT_TRUE(streamed.is_error());
    EXPECT_LE(delivered, 1u << 20);
}

// The ratio counts only once an entry is larger than the threshold, because small, very regular
// parts can compress extremely well without doing harm.
TEST(Archive, CapsTheInflationRatio)
{
    struct Case {
        char const* label;
        std::string bytes;
        bool refused;
    };
    // The ratio limit is 100 and the threshold 1 MiB. Zeros deflate to about a thousandth, so 2
    // MiB of them break both bounds. Noise of the same size hardly shrinks and passes. 512 KiB of
    // zeros have much the same ratio as the first case but stay below the threshold.
    Case const cases[] = {
        { "2 MiB of zeros", std::string(2 << 20, '\0'), true },
        { "2 MiB of noise", pattern(2 << 20, 4), false },
        { "512 KiB of zeros, under the threshold", std::string(512 << 10, '\0'), false },
    };
    for (auto const& c : cases) {
        // Deflated as a writer heedless of the ratio does.
        auto archive = open_archive(ZipBytes::build({ ZipBytes::deflated("entry.bin", c.bytes) }), Archive::Limits { .max_ratio = 100, .ratio_threshold = 1 << 20 });
        auto bytes = archive.read("entry.bin");
        EXPECT_EQ(bytes.is_error(), c.refused) << c.label;
        if (bytes.is_error()) {
            EXPECT_NE(bytes.error().chain().find("times its compressed size"), std::string::npos) << bytes.error().chain();
        } else {
            EXPECT_EQ(*bytes, c.bytes) << c.label;
        }
    }
}

TEST(Archive, CapsTheRatioWhenTheHeaderLies)
{
    auto bytes = ZipBytes::build({ ZipBytes::deflated("zeros.xml", std::string(4 << 20, '\0')) });
    // Judged by the claimed 100 bytes the entry would lie far below the 1 MiB threshold, so the
    // ratio has to be worked out from the bytes that really come out.
    ZipBytes::set_claimed_size(bytes, 0, 100);
    auto archive = open_archive(std::move(bytes), Archive::Limits { .max_ratio = 100, .ratio_threshold = 1 << 20 });
    auto zeros = archive.read("zeros.xml");
    ASSERT_TRUE(zeros.is_error());
    auto message = zeros.error().chain();
    EXPECT_EQ(message, "entry \"zeros.xml\" inflates to more than 100 times its compressed size");
}

TEST(Archive, CapsThePackageTotalAndChargesEachEntryOnce)
{
    std::vector<NamedBytes> entries {
        { "a.bin", pattern(1 << 20, 5) },
        { "b.bin", pattern(1 << 20, 6) },
        { "c.bin", pattern(1 << 20, 7) },
    };
    // The budget is 2.5 MiB, or 2621440 bytes, and each entry takes 1 MiB. Two entries fit; the
    // third would bring the total to 3 MiB. If the five repeated reads were charged too, they
    // would break the budget themselves.
    auto archive = open_archive(write_archive(entries), Archive::Limits { .max_total_size = (5 << 20) / 2 });
    EXPECT_EQ(archive.read("a.bin").value(), entries[0].bytes);
    EXPECT_EQ(archive.read("b.bin").value(), entries[1].bytes);
    // Reading an entry again costs nothing more.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(archive.read("a.bin").value(), entries[0].bytes);
    auto third = archive.read("c.bin");
    ASSERT_TRUE(third.is_error());
    EXPECT_TRUE(third.error().chain().starts_with("the package inflates to more than")) << third.error().chain();
    // A copy of the archive shares the budget.
    Archive copy = archive;
    EXPECT_TRUE(copy.read("c.bin").is_error());
    EXPECT_FALSE(copy.read("b.bin").is_error());
}

TEST(Archive, KeepsItsBytesAlive)
{
    auto bytes = shared_bytes(write_archive({ { "word/document.xml", "content" } }));
    // A weak pointer observes the bytes without holding them. The test's own pointer is moved away
    // in the next line, so from then on only the archive can keep them alive.
    std::weak_ptr<std::string const> watch = bytes;
    auto archive = Archive::open(std::move(bytes));
    ASSERT_FALSE(archive.is_error());
    EXPECT_FALSE(watch.expired());
    Archive copy = archive.release_value();
    EXPECT_EQ(copy.read("word/document.xml").value(), "content");
    // Same address, so the copied archive shares the one string instead of duplicating it.
    EXPECT_EQ(copy.bytes().get(), watch.lock().get());
}

TEST(Archive, ReadsFromManyThreadsAtOnce)
{
    std::vector<NamedBytes> entries;
    for (unsigned i = 0; i < 12; ++i)
        entries.push_back({ "word/part" + std::to_string(i) + ".xml", pattern(20000 + i * 1000, i) });
    auto archive = open_archive(write_archive(entries));

    constexpr int thread_count = 8;
    // One counter per thread needs no lock, since no two threads write to the same element. The
    // counters are checked only after all threads have joined.
    std::vector<int> mismatches(thread_count, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    // Thread t starts at entry t, so the threads mostly work on different entries
                    // at any moment while each still reads all 12 in every round.
                    auto const& entry = entries[(i + static_cast<std::size_t>(t)) % entries.size()];
                    auto bytes = archive.read(entry.name);
                    if (bytes.is_error() || *bytes != entry.bytes)
                        ++mismatches[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < thread_count; ++t)
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

// Readers on many threads at once never wait for one another: eight readers, each pausing in
// its first chunk, are all inside their reads together.
TEST(Archive, ReadersNeverWaitForOneAnother)
{
    std::vector<NamedBytes> entries;
    for (unsigned i = 0; i < 8; ++i)
        entries.push_back({ "word/part" + std::to_string(i) + ".xml", pattern(5000 + i, i) });
    auto archive = open_archive(write_archive(entries));
    constexpr int thread_count = 8;
    std::atomic<int> inside { 0 };
    // The highest number of readers seen inside at once. It never falls, so the wait below watches
    // this value and not the current count: a reader that has already left lowers the count and
    // could keep the others waiting until their time runs out.
    std::atomic<int> most { 0 };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            auto const& entry = entries[static_cast<std::size_t>(t)];
            std::string read;
            auto done = archive.read_into(entry.name, [&](std::string_view chunk) -> stdx::ErrorOr<void> {
                // Nothing has been appended before the first chunk, so each reader is counted
                // once, however many chunks its entry comes in.
                if (read.empty()) {
                    auto now = ++inside;
                    auto seen = most.load();
                    // Raises the maximum without a lock. When the exchange fails, it reloads
                    // "seen", and the loop ends once another thread has stored a value at least as
                    // high: with now 5 and seen 3, a stored 6 stops it.
                    while (now > seen && !most.compare_exchange_weak(seen, now)) { }
                    // Waits for the others to come in too: up to 10 s, for a thread started
                    // late on a busy machine.
                    for (int wait = 0; wait < 2000 && most.load() < thread_count; ++wait)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    --inside;
                }
                read.append(chunk);
                return {};
            });
            if (done.is_error() || read != entry.bytes)
                ++wrong;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // If reads took turns behind a lock, no second reader could enter while the first one pauses,
    // and this would stay at 1.
    EXPECT_EQ(most.load(), thread_count);
}

// An archive of 200,000 entries: its table of entries costs a few tens of bytes an entry
// beside the bytes that hold the names, and reading from many threads adds nothing that stays.
TEST(Archive, AHugeCentralDirectoryCostsAFewBytesAnEntry)
{
    constexpr std::size_t entry_count = 200'000;
    std::vector<NamedBytes> entries;
    entries.reserve(entry_count);
    for (std::size_t i = 0; i < entry_count; ++i) {
        char name[64];
        // Zero padding makes all names equally long, and the number in a name is also the entry's
        // index, which the lookup of entry 123456 relies on.
        std::snprintf(name, sizeof name, "matter/contract-%06zu.docx", i);
        entries.push_back({ name, "entry " + std::to_string(i), ArchiveWriter::Compression::Stored });
    }
    auto bytes = shared_bytes(write_archive(entries));

    // Taken after the test's own entries and the archive bytes were built, so the difference shows
    // only what opening adds.
    auto const before = quarvel::test::heap_in_use();
    auto opened = Archive::open(bytes);
    ASSERT_FALSE(opened.is_error()) << opened.error().chain();
    auto const archive = opened.release_value();
    auto const after_open = quarvel::test::heap_in_use();
    ASSERT_EQ(archive.entries().size(), entry_count);
    EXPECT_EQ(archive.find("matter/contract-123456.docx"), &archive.entries()[123456]);

    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // The step is 200000 / 64 = 3125, so each thread reads 64 entries spread over the
            // whole archive. The start offset t keeps the threads on different entries, 512 in
            // all.
            for (std::size_t i = t; i < entry_count; i += entry_count / 64) {
                auto read = archive.read(entries[i].name);
                if (read.is_error() || *read != entries[i].bytes)
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);

    auto const per_entry = double(after_open - before) / entry_count;
    // Signed, because the heap may be smaller after the reads than before, and an unsigned
    // difference would then wrap to a huge number. The threads have joined by now, so their own
    // buffers no longer count.
    auto const held_after_reads = static_cast<long long>(quarvel::test::heap_in_use()) - static_cast<long long>(after_open);
    std::printf("opening %.1f bytes an entry, after reads %lld bytes more\n", per_entry, held_after_reads);
    RecordProperty("bytes_per_entry", std::to_string(per_entry));
    // 80 bytes an entry allow 16000000 bytes for the whole table; the reads may leave less than 1
    // MiB on top, regardless of how many entries were read.
    EXPECT_LT(per_entry, 80);
    EXPECT_LT(held_after_reads, 1ll << 20);
}

}
