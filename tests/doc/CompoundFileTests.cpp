/*
 * Checks the reading of compound files, mostly on files that CompoundFileBuilder makes in memory
 * and a test then patches at fixed byte offsets. A patched file goes through open_error_of or
 * read_error, which turn the outcome into one string, so a test can compare the exact message
 * whether the error comes from open or from read_stream. The builder's layout is asked for after
 * build and tells where the FAT, the directory and the streams start. Two further tests read real
 * documents: one compares files whose stream names differ in case, the other compares sizes and
 * hashes with a table.
 */
#include "DocBuilder.h"
#include "DocTestSupport.h"
#include "doc/cfb/CompoundFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <map>

using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. Another seed changes each
// byte, so a test sees when it was given the wrong stream.
Bytes pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

std::string open_error_of(Bytes const& file)
{
    auto opened = CompoundFile::open(file);
    return opened.is_error() ? opened.error().message() : std::string("opened");
}

// The result tells three outcomes apart: "open: ..." when the file does not open, the whole error
// chain when the stream cannot be read, and "read N" with the byte count on success.
std::string read_error(Bytes const& file, std::string const& path)
{
    auto opened = CompoundFile::open(file);
    if (opened.is_error())
        return "open: " + opened.error().message();
    auto stream = opened->read_stream(path);
    return stream.is_error() ? stream.error().chain() : "read " + std::to_string(stream->size());
}

}

TEST(CompoundFile, ReadsSmallAndLargeStreamsByNameInAnyCase)
{
    CompoundFileBuilder builder;
    builder.add_stream("WordDocument", pattern(9000, 1));
    builder.add_stream("1Table", pattern(100, 2));
    // The format keeps streams shorter than 4096 bytes in the mini stream, so 4096 is the smallest
    // size that lies in normal sectors; the 100 bytes of 1Table take the other path.
    builder.add_stream("Data", pattern(4096, 3));
    builder.add_stream("Empty", {});
    Bytes file = builder.build();
    auto opened = CompoundFile::open(file);
    ASSERT_FALSE(opened.is_error()) << opened.error().message();
    EXPECT_EQ(*opened->read_stream("/WordDocument"), pattern(9000, 1));
    EXPECT_EQ(*opened->read_stream("worddocument"), pattern(9000, 1));
    EXPECT_EQ(*opened->read_stream("/1TABLE"), pattern(100, 2));
    EXPECT_EQ(*opened->read_stream("Data"), pattern(4096, 3));
    EXPECT_TRUE(opened->read_stream("Empty")->empty());
    EXPECT_FALSE(opened->has_stream("0Table"));
    // The message repeats the path as the caller wrote it, with its leading slash, while the walk
    // below gives paths without one.
    EXPECT_EQ(opened->read_stream("/0Table").error().message(), "compound file has no entry /0Table");
    std::vector<std::string> paths;
    opened->for_each_stream([&](std::string const& path, CompoundFile::Entry const&) { paths.push_back(path); });
    EXPECT_EQ(paths, (std::vector<std::string> { "WordDocument", "1Table", "Data", "Empty" }));
}

TEST(CompoundFile, NamesCompareAsTheFormatUpperCasesThem)
{
    EXPECT_TRUE(same_entry_name(u"WordDocument", u"WORDDOCUMENT"));
    EXPECT_TRUE(same_entry_name(u"\u00e9t\u00e9", u"\u00c9T\u00c9"));
    EXPECT_TRUE(same_entry_name(u"\u0434\u0430", u"\u0414\u0410"));
    // A name that is a prefix of the other must not match, so the lengths count as well as the
    // letters.
    EXPECT_FALSE(same_entry_name(u"Data", u"Data2"));
    EXPECT_FALSE(same_entry_name(u"0Table", u"1Table"));
}

TEST(CompoundFile, RefusesBrokenHeaders)
{
    CompoundFileBuilder builder;
    builder.add_stream("WordDocument", pattern(600, 1));
    Bytes good = builder.build();
    struct Case {
        char const* name;
        std::function<void(Bytes&)> damage;
        char const* message;
    };
    // Each damage changes one header field, or one byte of the directory, and leaves the rest
    // valid, so the message belongs to that check. The 5 sectors in the FAT case come from the
    // 600-byte stream: it needs 10 mini sectors of 64 bytes, which fill two sectors, and the FAT,
    // the directory and the mini FAT take one each.
    std::vector<Case> cases = {
        { "short", [](Bytes& b) { b.resize(511); }, "not a compound file: shorter than its 512-byte header" },
        { "signature", [](Bytes& b) { b[0] = 'P'; }, "not a compound file: no compound-file signature" },
        { "byte order", [](Bytes& b) { put16(b, 28, 0xFEFF); }, "not a compound file: byte order mark is not 0xFFFE" },
        { "version 4 with 512-byte sectors", [](Bytes& b) { put16(b, 26, 4); }, "compound file version 4 with sector shift 9 is not supported" },
        { "version 5", [](Bytes& b) { put16(b, 26, 5); }, "compound file version 5 with sector shift 9 is not supported" },
        { "mini sector shift", [](Bytes& b) { put16(b, 32, 7); }, "compound file mini sector shift is not 6" },
        { "more FAT sectors than the file", [](Bytes& b) { put32(b, 44, 1000); }, "compound file claims 1000 FAT sectors but holds only 5 sectors" },
        { "FAT in a missing sector", [](Bytes& b) { put32(b, 76, 77); }, "compound file FAT sector 0 lies in missing sector 77" },
        { "directory in a missing sector", [](Bytes& b) { put32(b, 48, 50); }, "compound file directory chain points to missing sector 50" },
        { "no directory", [](Bytes& b) { put32(b, 48, 0xFFFFFFFE); }, "compound file has no directory" },
        { "root is no root", [](Bytes& b) { b[CompoundFileBuilder::sector_offset(1) + 66] = 1; }, "compound file directory does not begin with the root storage" },
    };
    for (auto const& c : cases) {
        // The damage works on a fresh copy; otherwise the cases would add up and an earlier one
        // would hide the later ones.
        Bytes file = good;
        c.damage(file);
        EXPECT_EQ(open_error_of(file), c.message) << c.name;
    }
}

TEST(CompoundFile, LoopsAndMissingSectorsInChainsAreErrors)
{
    CompoundFileBuilder builder;
    builder.add_stream("Big", pattern(5000, 1));
    builder.add_stream("Small", pattern(200, 2));
    Bytes good = builder.build();
    auto layout = builder.layout();
    // The FAT is an array of 32-bit entries, where entry n holds the sector that follows sector n.
    // The entry of sector n therefore lies at fat + 4 * n, and the mini FAT works the same way for
    // mini sectors.
    size_t fat = CompoundFileBuilder::sector_offset(layout.fat_start);
    uint32_t big = layout.stream_starts[0];
    uint32_t small = layout.stream_starts[1];
    size_t mini_fat = CompoundFileBuilder::sector_offset(layout.mini_fat_start);

    Bytes loop = good;
    // 5000 bytes take 10 sectors, big to big + 9. The chain now runs big, big + 1, big + 2, big +
    // 3 and back to big + 1, which is the first sector met twice and the one the message names.
    put32(loop, fat + 4 * (big + 3), big + 1);
    EXPECT_EQ(read_error(loop, "Big"), "cannot read stream Big: compound file stream sector chain loops at sector " + std::to_string(big + 1));

    Bytes missing = good;
    put32(missing, fat + 4 * (big + 2), 9999);
    EXPECT_EQ(read_error(missing, "Big"), "cannot read stream Big: compound file stream sector chain points to missing sector 9999");

    Bytes mini_loop = good;
    // 200 bytes take 4 mini sectors. The second one leads back to the first, so the loop is found
    // at small itself, counted in mini sectors.
    put32(mini_loop, mini_fat + 4 * (small + 1), small);
    EXPECT_EQ(read_error(mini_loop, "Small"), "cannot read stream Small: compound file mini stream sector chain loops at sector " + std::to_string(small));

    Bytes directory_loop = good;
    // The directory is read while the file opens, so this loop shows in open and not in a later
    // read.
    put32(directory_loop, fat + 4 * layout.directory_start, layout.directory_start);
    EXPECT_EQ(open_error_of(directory_loop), "compound file directory chain loops at sector " + std::to_string(layout.directory_start));

    // A stream claims more bytes than its chain holds: it is cut at the chain's end.
    Bytes longer = good;
    // Entry 1 of the directory, 128 bytes after the root, is Big, and its size field lies at
    // offset 120. Its 10 sectors hold 5120 bytes, so the read gives 5120 and not 7000.
    put32(longer, CompoundFileBuilder::sector_offset(layout.directory_start) + 128 + 120, 7000);
    EXPECT_EQ(read_error(longer, "Big"), "read " + std::to_string(10 * 512));
}

TEST(CompoundFile, DifatLoopsAndShortDifatAreErrors)
{
    CompoundFileBuilder builder;
    builder.add_stream("WordDocument", pattern(5000, 1));
    Bytes file = builder.build();
    // 300 FAT sectors claimed: 109 in the header, the rest in DIFAT sectors from sector 400.
    file.resize(file.size() + 600 * 512, 0);
    // The 600 added sectors make the claim of 300 FAT sectors pass the check against the file's
    // size, and make sector 400 exist. Beyond the header's 109 entries 191 are left; a DIFAT
    // sector holds 127 and the number of the next one, so two are needed.
    put32(file, 44, 300);
    uint32_t difat = 400;
    put32(file, 68, difat);
    put32(file, 72, 2);
    size_t at = CompoundFileBuilder::sector_offset(difat);
    for (uint32_t i = 0; i < 127; ++i)
        put32(file, at + 4 * i, 100 + i);
    Bytes looped = file;
    // Bytes 508 to 511 of a DIFAT sector name the next one; here it names itself.
    put32(looped, at + 508, difat);
    EXPECT_EQ(open_error_of(looped), "compound file DIFAT chain loops at sector 400");
    Bytes ended = file;
    // The chain ends after one DIFAT sector, so at most 109 + 127 = 236 FAT sectors can be listed.
    put32(ended, at + 508, 0xFFFFFFFE);
    EXPECT_EQ(open_error_of(ended), "compound file DIFAT ends before all 300 FAT sectors are listed");
    Bytes missing = file;
    put32(missing, at + 508, 5000);
    EXPECT_EQ(open_error_of(missing), "compound file DIFAT chain points to missing sector 5000");
}

TEST(CompoundFile, SiblingLoopsEndTheWalk)
{
    CompoundFileBuilder builder;
    builder.add_stream("A", pattern(10, 1));
    builder.add_stream("B", pattern(10, 2));
    Bytes file = builder.build();
    size_t directory = CompoundFileBuilder::sector_offset(builder.layout().directory_start);
    // B's right sibling is A, A's left is B: every entry is still met once.
    put32(file, directory + 2 * 128 + 72, 1);
    put32(file, directory + 128 + 68, 2);
    // B, a stream, also names entry 0, the root, as its child. The root must still have two
    // children and B must still read.
    put32(file, directory + 2 * 128 + 76, 0);
    auto opened = CompoundFile::open(file);
    ASSERT_FALSE(opened.is_error());
    EXPECT_EQ(opened->children_of(0).size(), 2u);
    EXPECT_EQ(*opened->read_stream("B"), pattern(10, 2));
}

TEST(CompoundFile, StreamNamesInOneCaseReadAsTheNormalFile)
{
    // Streams that cannot be read are left out of the map, so two maps are equal when the same
    // streams exist with the same bytes.
    auto read_all = [](char const* name) {
        Bytes bytes = read_bytes(shared_corpus() / "doc/poi" / name);
        auto file = CompoundFile::open(bytes);
        EXPECT_FALSE(file.is_error()) << name;
        std::map<std::string, Bytes> streams;
        if (file.is_error())
            return streams;
        for (char const* stream : { "WordDocument", "1Table", "0Table", "Data" }) {
            auto read = file->read_stream(stream);
            if (!read.is_error())
                streams[stream] = read.release_value();
        }
        return streams;
    };
    auto normal = read_all("47950_normal.doc");
    // Without this, three files that give no stream at all would compare as equal.
    EXPECT_FALSE(normal.empty());
    EXPECT_EQ(read_all("47950_lower.doc"), normal);
    EXPECT_EQ(read_all("47950_upper.doc"), normal);
}

namespace {

// FNV-1a: the byte goes in before the multiplication, and the product wraps modulo 2 to the 64th.
// The order and both constants must match the hashes in the table.
uint64_t fnv1a64(Bytes const& bytes)
{
    uint64_t hash = 0xcbf29ce484222325;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3;
    }
    return hash;
}

std::string unescape_path(std::string const& escaped)
{
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        // An escape is four characters, a backslash, x and two hex digits, and its last digit at i
        // + 3 must still lie in the string. Thus \x05Sum becomes the byte 5 and "Sum"; a shorter
        // rest is copied as it is.
        if (escaped[i] == '\\' && i + 3 < escaped.size() + 0 && escaped[i + 1] == 'x') {
            out.push_back(static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(escaped[i]);
        }
    }
    return out;
}

}

// Every stream of every corpus .doc that libgsf reads has the same bytes here
// (tests/doc/data/gsf-streams.tsv, written by scripts/doc-oracles.py).
TEST(CompoundFile, EveryCorpusStreamEqualsLibgsf)
{
    std::ifstream in(data_dir() / "gsf-streams.tsv");
    ASSERT_TRUE(in) << "missing tests/doc/data/gsf-streams.tsv";
    std::map<std::string, std::vector<std::vector<std::string>>> files;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        files[fields[0]].push_back(fields);
    }
    size_t compared = 0;
    for (auto const& [name, rows] : files) {
        Bytes bytes = read_bytes(shared_corpus() / "doc" / name);
        ASSERT_FALSE(bytes.empty()) << name;
        auto file = CompoundFile::open(bytes);
        // A row marked this way stands for the whole file: it must fail to open here too, and
        // there are no streams to compare.
        if (rows.front()[1] == "!unreadable") {
            EXPECT_TRUE(file.is_error()) << name << " is read here but not by gsf";
            continue;
        }
        ASSERT_FALSE(file.is_error()) << name << ": " << file.error().message();
        std::map<std::string, CompoundFile::Entry> ours;
        file->for_each_stream([&](std::string const& path, CompoundFile::Entry const& entry) { ours.emplace(path, entry); });
        for (auto const& row : rows) {
            std::string path = unescape_path(row[1]);
            uint64_t size = std::stoull(row[2]);
            auto found = ours.find(path);
            // An empty stream may be absent here or present with size 0; either is accepted and
            // neither is counted as compared.
            if (size == 0 && (found == ours.end() || found->second.size == 0))
                continue;
            ASSERT_NE(found, ours.end()) << name << " " << row[1];
            auto stream = file->read_entry(found->second);
            ASSERT_FALSE(stream.is_error()) << name << " " << row[1] << ": " << stream.error().chain();
            EXPECT_EQ(stream->size(), size) << name << " " << row[1];
            EXPECT_EQ(fnv1a64(*stream), std::stoull(row[3], nullptr, 16)) << name << " " << row[1];
            ++compared;
        }
    }
    // Keeps the test from passing when the table is cut short or most of its rows are skipped.
    EXPECT_GT(compared, 900u);
}

TEST(CompoundFile, DeepAndSharedStoragesAreWalkedOnceWithoutRecursion)
{
    // 3000 storages, each the only child of the one before, the last holding a stream; and
    // every storage also names the first one again as a sibling.
    CompoundFileBuilder builder;
    size_t const depth = 3000;
    for (size_t i = 0; i < depth; ++i) {
        // Gives s0, s1 and so on. All entries are added as streams and made into storages below by
        // writing their type byte.
        std::string name = std::to_string(i);
        builder.add_stream(name.insert(0, 1, 's'), {});
    }
    builder.add_stream("leaf", pattern(10, 5));
    Bytes file = builder.build();
    size_t directory = CompoundFileBuilder::sector_offset(builder.layout().directory_start);
    for (size_t i = 1; i <= depth; ++i) {
        // Entry i is storage s(i - 1), as entry 0 is the root. Its left sibling becomes entry 1,
        // its right sibling none and its child entry i + 1; for i = 3000 that child is entry 3001,
        // the leaf.
        size_t at = directory + 128 * i;
        file[at + 66] = 1;
        put32(file, at + 68, 1);
        put32(file, at + 72, 0xFFFFFFFF);
        put32(file, at + 76, static_cast<uint32_t>(i + 1));
    }
    put32(file, directory + 128 * (depth + 1) + 72, 0xFFFFFFFF);
    auto opened = CompoundFile::open(file);
    ASSERT_FALSE(opened.is_error()) << opened.error().message();
    std::vector<std::string> paths;
    opened->for_each_stream([&](std::string const& path, CompoundFile::Entry const&) { paths.push_back(path); });
    // The leaf is the one stream left, so a second path would mean that a storage was walked again
    // through a sibling link.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].substr(0, 9), "s0/s1/s2/");
    EXPECT_EQ(paths[0].substr(paths[0].size() - 11), "/s2999/leaf");
}
