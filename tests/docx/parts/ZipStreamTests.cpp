/*
 * Holds the streaming ZipStream to the bytes ArchiveWriter gives: the same entries go through both
 * and the results must be equal. The helpers feed the writers, and payloads reads the stored bytes
 * straight from an archive, which shows whether an entry was copied, deflated or stored. Sources
 * with unusual entries are made by ZipBytes, since their exact bytes matter. Later tests write
 * through a file descriptor, save corpus packages and bound the memory a save needs.
 */
#include "PackageFixture.h"
#include "ZipBytes.h"

#include "docx/parts/Archive.h"
#include "docx/parts/ArchiveWriter.h"
#include "docx/parts/Docx.h"
#include "docx/parts/ZipStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace quarvel::docx {

namespace {

using quarvel::docx::test::open_archive;
using quarvel::docx::test::ZipBytes;

// Text that deflates unevenly, longer than deflate's window and its input pieces.
std::string long_text(size_t size)
{
    std::string text;
    // A fixed seed makes the text the same on each call, so two writers can be compared on it and
    // a failure can be repeated.
    uint32_t state = 12345;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "<w:p><w:r><w:t>Clause " + std::to_string(state % 997) + (state % 3 ? " shall" : " may") + " apply</w:t></w:r></w:p>";
    }
    // Cuts to exactly the asked size, often in the middle of a tag; the text serves as bytes to
    // compress, not as XML to parse.
    text.resize(size);
    return text;
}

// What ArchiveWriter, the writer of whole entries, gives for the same entries.
std::string whole_entries(std::vector<std::pair<std::string, std::string>> const& entries)
{
    auto writer = ArchiveWriter::create().release_value();
    for (auto const& [name, bytes] : entries)
        EXPECT_FALSE(writer.add(name, bytes).is_error()) << name;
    return writer.finish().release_value();
}

// The same entries streamed, each in pieces of `piece` bytes.
std::string streamed_entries(std::vector<std::pair<std::string, std::string>> const& entries, size_t piece)
{
    StringZipOutput output;
    ZipStream stream(output);
    for (auto const& [name, bytes] : entries) {
        EXPECT_FALSE(stream.begin_entry(name).is_error()) << name;
        // An empty entry skips the loop, so end_entry directly follows begin_entry. The last piece
        // may be short: 2500 bytes in pieces of 1000 are written as 1000, 1000 and 500. A piece of
        // 0 would never advance.
        for (size_t at = 0; at < bytes.size(); at += piece)
            EXPECT_FALSE(stream.write(std::string_view(bytes).substr(at, piece)).is_error()) << name;
        EXPECT_FALSE(stream.end_entry().is_error()) << name;
    }
    EXPECT_FALSE(stream.finish().is_error());
    return output.take();
}

// The stored bytes of every entry of an archive, by name.
std::map<std::string, std::string> payloads(std::string const& archive)
{
    std::map<std::string, std::string> found;
    // An entry's bytes begin after its local header, whose name and extra lengths, at 26 and 28,
    // are read here because the local extra field may differ from the central one. The length
    // comes from the central record. If a name occurs twice, the later entry replaces the earlier
    // one in the map.
    for (auto const& record : ZipBytes::central_directory(archive)) {
        auto const at = record.local_offset;
        std::size_t const name_length = static_cast<unsigned char>(archive[at + 26]) | static_cast<unsigned char>(archive[at + 27]) << 8;
        std::size_t const extra_length = static_cast<unsigned char>(archive[at + 28]) | static_cast<unsigned char>(archive[at + 29]) << 8;
        found[record.name] = archive.substr(at + 30 + name_length + extra_length, record.compressed_size);
    }
    return found;
}

// A saved package rebuilt through ArchiveWriter from the entries it holds: an entry whose
// stored bytes are the source's copied from the source, every other one added whole.
std::string rebuilt_whole(std::string const& saved, Archive const& source)
{
    auto archive = open_archive(saved);
    auto const source_payloads = payloads(*source.bytes());
    auto const saved_payloads = payloads(saved);
    auto writer = ArchiveWriter::create().release_value();
    for (auto const& entry : archive.entries()) {
        // Whether an entry was copied is judged from the bytes alone: the same name with the same
        // stored bytes in the source counts as a copy. Everything else is read, decompressed and
        // added anew, so the rebuilt package matches only if the save compressed it as
        // ArchiveWriter does.
        auto copied = source_payloads.find(std::string(entry.name));
        if (copied != source_payloads.end() && copied->second == saved_payloads.at(std::string(entry.name)))
            EXPECT_FALSE(writer.copy_from(source, entry.name).is_error()) << entry.name;
        else
            EXPECT_FALSE(writer.add(entry.name, archive.read(entry.name).value()).is_error()) << entry.name;
    }
    return writer.finish().release_value();
}

// Reads from the start of the file whatever the descriptor's position, which pread neither uses
// nor moves. The loop ends at the end of the file and on a read error alike, so a failed read
// shows up as missing bytes in the comparison.
std::string read_back(int fd)
{
    std::string bytes;
    char chunk[65536];
    off_t at = 0;
    while (true) {
        auto count = pread(fd, chunk, sizeof chunk, at);
        if (count <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(count));
        at += count;
    }
    return bytes;
}

}

TEST(ZipStream, GivesTheBytesOfWholeEntries)
{
    // Each case is written once by ArchiveWriter and then streamed in pieces from 1 MiB down to
    // 1000 bytes: how the caller cuts the data must leave no trace in the archive.
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Case> const cases = {
        { "nothing", {} },
        { "an empty entry", { { "word/empty.xml", "" } } },
        { "a short entry", { { "[Content_Types].xml", "<Types/>" } } },
        { "a folder", { { "docProps/", "" } } },
        { "a UTF-8 name", { { "word/caf\xC3\xA9.xml", "<x/>" } } },
        { "entries past the window and the pieces", { { "word/document.xml", long_text(3 << 20) }, { "word/styles.xml", long_text(40000) } } },
        { "text that does not deflate", { { "word/media/noise.bin", std::string(ZipBytes::crc32("a") % 7 + 70000, '\0') + long_text(100) } } },
    };
    for (auto const& c : cases) {
        auto const expected = whole_entries(c.entries);
        for (size_t piece : { size_t(1) << 20, size_t(65536), size_t(8192), size_t(1000) })
            EXPECT_EQ(streamed_entries(c.entries, piece), expected) << c.what << ", pieces of " << piece;
    }
}

TEST(ZipStream, CopiesEntriesAsArchiveWriterDoes)
{
    // Deflate data in uncompressed blocks: recompressing it would shrink it.
    auto const text = std::string(20000, 'a') + long_text(5000);
    // The 25000 bytes of text fit in one uncompressed block, so this payload is 25005 bytes long
    // and easily told from a recompressed one. The folder and the empty entry cover copies without
    // any data.
    auto source = open_archive(ZipBytes::build({
        ZipBytes::deflated_uncompressed("word/document.xml", text),
        ZipBytes::stored("word/styles.xml", "<w:styles/>"),
        ZipBytes::stored("docProps/", ""),
        ZipBytes::stored("word/empty.xml", ""),
    }));
    auto writer = ArchiveWriter::create().release_value();
    StringZipOutput output;
    ZipStream stream(output);
    // Both writers take the entries in the same order, since the order decides the offsets and
    // with them the bytes.
    for (auto name : source.names()) {
        ASSERT_FALSE(writer.copy_from(source, name).is_error()) << name;
        ASSERT_FALSE(stream.copy_from(source, name).is_error()) << name;
    }
    ASSERT_FALSE(stream.add("word/new.xml", "<new/>").is_error());
    ASSERT_FALSE(writer.add("word/new.xml", "<new/>").is_error());
    ASSERT_FALSE(stream.finish().is_error());
    auto const streamed = output.take();
    EXPECT_EQ(streamed, writer.finish().value());
    // Equal archives alone would not prove a copy, as both writers might have recompressed the
    // text in the same way; the payload must also be the source's own.
    EXPECT_EQ(payloads(streamed).at("word/document.xml"), payloads(*source.bytes()).at("word/document.xml"));
}

TEST(ZipStream, RefusesWhatArchiveWriterRefuses)
{
    StringZipOutput output;
    ZipStream stream(output);
    // In turn: empty, absolute, leading out of the folder, with a backslash, with a NUL, not valid
    // UTF-8, too long for the 16-bit length field, and with a control character. The NUL needs the
    // explicit length 3, or the string would end after its first letter.
    std::string const names[] = { "", "/word/document.xml", "../x.xml", "word\\x.xml", std::string("a\0b", 3), "bad\xFF.xml", std::string(70000, 'a'), "a\x01.xml" };
    for (auto const& name : names) {
        auto added = stream.add(name, "x");
        ASSERT_TRUE(added.is_error()) << name.substr(0, 40);
        EXPECT_TRUE(added.error().chain().starts_with("refused entry name")) << added.error().chain().substr(0, 200);
    }
    // The same stream goes on after eight refusals, so a refused name must leave it usable.
    ASSERT_FALSE(stream.add("word/document.xml", "first").is_error());
    auto again = stream.add("word/document.xml", "second");
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().chain(), "could not add entry \"word/document.xml\": an entry of that name was written already");
    // The local header is 30 bytes and the name 15, so index 45 is the first byte of the text:
    // flipping its lowest bit turns "<" into "=", while the recorded checksum stays as it was.
    auto damaged_bytes = ZipBytes::build({ ZipBytes::stored("word/styles.xml", "<w:styles/>") });
    damaged_bytes[30 + 15] ^= 1; // the stored text no longer matches its checksum
    auto damaged = open_archive(damaged_bytes);
    EXPECT_TRUE(stream.copy_from(damaged, "word/styles.xml").is_error());
    // A failed copy must not claim the name, or the archive would seem to hold an entry it never
    // got.
    EXPECT_FALSE(stream.contains("word/styles.xml"));
    ASSERT_FALSE(stream.finish().is_error());
    // Once finished, the stream refuses a second finish and further entries. The archive opened
    // below must hold just the one entry that was accepted.
    EXPECT_TRUE(stream.finish().is_error());
    EXPECT_TRUE(stream.add("b.xml", "b").is_error());
    auto archive = open_archive(output.take());
    ASSERT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(archive.read("word/document.xml").value(), "first");
}

TEST(ZipStream, WritesAFileAsItWritesMemory)
{
    // Entries larger than the file's buffer: their headers are written again on disk.
    std::vector<std::pair<std::string, std::string>> const entries = { { "a.xml", "<a/>" }, { "word/document.xml", long_text(2 << 20) }, { "b.xml", long_text(300000) } };
    // A temporary file without a lasting name, which goes away when it is closed; the descriptor
    // stays owned by the FILE, so fclose is the one close it gets.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int const fd = fileno(file);
    // Written from the descriptor's offset on.
    ASSERT_EQ(::write(fd, "lead", 4), 4);
    {
        FileZipOutput output(fd);
        ZipStream stream(output);
        for (auto const& [name, bytes] : entries)
            ASSERT_FALSE(stream.add(name, bytes).is_error());
        ASSERT_FALSE(stream.finish().is_error());
    }
    auto const written = read_back(fd);
    std::fclose(file);
    EXPECT_EQ(written, "lead" + whole_entries(entries));
}

// An entry that deflates past the ratio the reader allows is written stored, by either writer,
// and reads back with the reader's default limits; every other entry keeps its deflated bytes.
TEST(ZipStream, EntriesThatDeflateTooFarAreStoredAndReadBack)
{
    // The flag says whether the large entry should end up stored; the small entries around it are
    // expected to stay deflated in each case.
    struct Case {
        char const* what;
        std::string text;
        bool stored;
    };
    std::string noise(2'000'000, '\0');
    uint32_t state = 99;
    for (auto& c : noise) {
        // Takes the top byte because the low bits of such a generator repeat after short periods,
        // and repetition would let the noise deflate.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    // The threshold is 1 MiB, 1048576 bytes: the letter repeated that often stays deflated and one
    // more byte makes it stored. Size alone does not decide, as 3 MB of clauses and 2 MB of noise
    // are over the threshold and keep their deflated bytes.
    std::vector<Case> const cases = {
        { "one letter, one byte past the threshold", std::string((1u << 20) + 1, 'a'), true },
        { "one letter, 2 MB", std::string(2'000'000, 'b'), true },
        { "one letter, 8 MB", std::string(8'000'000, 'c'), true },
        { "one letter at the threshold", std::string(1u << 20, 'd'), false },
        { "clauses, 3 MB", long_text(3'000'000), false },
        { "noise, 2 MB", noise, false },
    };
    std::string const styles = long_text(40000);
    for (auto const& c : cases) {
        // The large entry stands between two others, so a wrong size or offset left by the change
        // to stored would also break what follows it.
        std::vector<std::pair<std::string, std::string>> const entries = { { "word/styles.xml", styles }, { "word/document.xml", c.text }, { "b.xml", "<b/>" } };
        auto const whole = whole_entries(entries);
        // begin_entry is given a name and no size, so the stream has to reach the same choice as
        // the writer that sees the whole entry at once.
        EXPECT_EQ(streamed_entries(entries, 65536), whole) << c.what;
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            FileZipOutput output(fileno(file));
            ZipStream stream(output);
            for (auto const& [name, bytes] : entries)
                ASSERT_FALSE(stream.add(name, bytes).is_error()) << c.what;
            ASSERT_FALSE(stream.finish().is_error()) << c.what;
        }
        EXPECT_EQ(read_back(fileno(file)), whole) << c.what;
        std::fclose(file);

        // No limits are passed, so the reader's defaults apply, the ones a too strongly deflated
        // entry would fail.
        auto archive = Archive::open(std::make_shared<std::string const>(whole));
        ASSERT_FALSE(archive.is_error()) << c.what << ": " << archive.error().chain();
        auto const stored = payloads(whole);
        for (auto const& [name, bytes] : entries) {
            auto read = archive->read(name);
            ASSERT_FALSE(read.is_error()) << c.what << ", " << name << ": " << read.error().chain();
            EXPECT_TRUE(*read == bytes) << c.what << ", " << name;
            bool const expect_stored = c.stored && name == "word/document.xml";
            EXPECT_EQ(archive->find(name)->method, expect_stored ? Archive::Method::Stored : Archive::Method::Deflate) << c.what << ", " << name;
            // A stored entry holds the text itself. A deflated one must equal what zlib gives for
            // the whole text in a single call, however the writer fed it.
            EXPECT_TRUE(stored.at(name) == (expect_stored ? bytes : ZipBytes::deflated(name, bytes).payload)) << c.what << ", " << name;
        }
    }
}

// A source entry that would be refused is copied as read, stored.
TEST(ZipStream, CopiesAnEntryThatDeflatesTooFarStored)
{
    std::string const text(3'000'000, 'a');
    // A max_ratio of 0 lets the reader open and read an entry that deflates this far, which is
    // what brings it to copy_from at all.
    auto source = Archive::open(std::make_shared<std::string const>(ZipBytes::build({ ZipBytes::deflated("word/document.xml", text), ZipBytes::stored("word/styles.xml", "<w:styles/>") })), Archive::Limits { .max_ratio = 0 });
    ASSERT_FALSE(source.is_error());
    auto writer = ArchiveWriter::create().release_value();
    StringZipOutput output;
    ZipStream stream(output);
    for (auto name : source->names()) {
        ASSERT_FALSE(writer.copy_from(*source, name).is_error()) << name;
        ASSERT_FALSE(stream.copy_from(*source, name).is_error()) << name;
    }
    ASSERT_FALSE(stream.finish().is_error());
    auto const streamed = output.take();
    EXPECT_EQ(streamed, writer.finish().value());
    auto copy = open_archive(streamed);
    // Equal outputs would also result if both writers had kept the deflated bytes, so the method
    // is checked on its own.
    EXPECT_EQ(copy.find("word/document.xml")->method, Archive::Method::Stored);
    auto read = copy.read("word/document.xml");
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_TRUE(*read == text);
}

// Every corpus package saves to the bytes ArchiveWriter gives for its entries, whether to
// memory or to a file.
TEST(ZipStream, SavesCorpusPackagesAsWholeEntriesWould)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::shared_corpus_file("") / "docx" / "legal", ".docx");
    files.push_back(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx"));
    // The process id keeps test processes that run at the same time from writing over each other's
    // target.
    auto const folder = std::filesystem::temp_directory_path() / ("quarvel-zipstream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    size_t compared = 0;
    for (auto const& path : files) {
        auto bytes = quarvel::test::read_file(path);
        // Files that cannot be read or opened as a package are passed over; the count at the end
        // makes sure that enough were compared for the test to mean something.
        if (bytes.empty())
            continue;
        auto docx = Docx::open(std::move(bytes));
        if (docx.is_error())
            continue;
        auto saved = docx->save_to_bytes(Docx::SaveMode::SaveAs);
        ASSERT_FALSE(saved.is_error()) << path << ": " << saved.error().chain();
        // The saved package is taken apart and written again by ArchiveWriter, with the opened
        // archive as the source of copies, so the expected bytes come from the save's own entries.
        EXPECT_EQ(*saved, rebuilt_whole(*saved, *docx->archive)) << path;
        auto const target = folder / "saved.docx";
        ASSERT_FALSE(docx->save(target, Docx::SaveMode::SaveAs).is_error()) << path;
        EXPECT_EQ(quarvel::test::read_file(target), *saved) << path;
        // release_value hands the bytes over, so this comes after the comparisons that still need
        // them.
        auto reopened = Docx::open(saved.release_value());
        ASSERT_FALSE(reopened.is_error()) << path;
        ++compared;
    }
    std::filesystem::remove_all(folder);
    EXPECT_GE(compared, 20u);
}

TEST(ZipStream, PeakMemoryOfSavingALargeDocument)
{
    // Only meaningful in a process of its own, as ctest runs each test.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
        GTEST_SKIP() << "run alone to measure the process's peak memory";
    auto bytes = quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/legal/common-paper-design-partner-agreement.docx"));
    if (bytes.empty())
        GTEST_SKIP() << "the design partner agreement is not in the corpus";
    auto docx = Docx::open(std::move(bytes));
    ASSERT_FALSE(docx.is_error());
    auto& children = docx->document.body.children;
    // The count is taken before the list grows, so each round clones just the original children:
    // 149 rounds make the body 150 times as long.
    size_t const original = children.size();
    for (int copy = 1; copy < 150; ++copy) {
        for (size_t i = 0; i < original; ++i)
            children.push_back(children[i].clone());
    }
    auto peak = [] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in units of 1024 bytes.
        return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    };
    // Measured after the body has been multiplied, so the document in memory is not charged to the
    // save.
    uint64_t const before = peak();
    auto saved = docx->save_to_bytes(Docx::SaveMode::SaveAs);
    uint64_t const after = peak();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    // The package made is the result itself: only what the save needs beside it is bounded.
    uint64_t const package_size = saved->size();
    auto archive = open_archive(saved.release_value());
    uint64_t const document_size = archive.find("word/document.xml")->size;
    // Requires more than 16 MiB of XML, so that an eighth of it is a bound of over 2 MiB and small
    // allocations do not decide the result.
    ASSERT_GT(document_size, 16u << 20);
    uint64_t const raised = after - before;
    // The sizes are unsigned, so a rise smaller than the package counts as 0 instead of wrapping
    // around. With 24 MiB of XML and an 8 MiB package, a rise of 10 MiB leaves 2 MiB beside it,
    // under the bound of 3 MiB.
    uint64_t const beside = raised > package_size ? raised - package_size : 0;
    std::printf("saving %.1f MiB of document XML into a %.1f MiB package raised the peak by %.1f MiB\n", static_cast<double>(document_size) / (1 << 20), static_cast<double>(package_size) / (1 << 20), static_cast<double>(raised) / (1 << 20));
    EXPECT_LT(beside, document_size / 8);
}

}
