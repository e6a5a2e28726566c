/*
 * Runs the archive reader and writer over real documents: each .docx file below the corpus folder
 * becomes one parameter of the ArchiveCorpus suite. One test opens a document and reads its
 * entries, the other copies the readable ones into a new archive and compares the two. What a
 * document is expected to do follows from its file name alone, through the small predicates below.
 * A corpus file with a misleading name therefore fails here even when the archive code is right.
 */
#include "support/TestSupport.h"

#include "docx/parts/Archive.h"
#include "docx/parts/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <set>

namespace quarvel::docx {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpus_documents()
{
    return quarvel::test::files_with_extension(quarvel::test::corpus_dir(), ".docx");
}

// Matches at the start of the file name only: "crash-12.docx" counts as broken, "my-crash-12.docx"
// does not.
bool is_deliberately_broken(std::string const& file_name)
{
    return file_name.starts_with("clusterfuzz-") || file_name.starts_with("crash-") || file_name.starts_with("truncated");
}

// Unlike the broken-file marks, this one may stand anywhere in the name, since the password itself
// follows it.
bool is_encrypted_package(std::string const& file_name)
{
    return file_name.find("password-is-") != std::string::npos;
}

// Compares the start of the whole error chain, so a layer that puts its own words in front of
// these messages makes the corpus tests fail.
bool is_clear_open_error(std::string const& message)
{
    return message.starts_with("not a valid ZIP archive: ") || message.starts_with("the document is encrypted");
}

}

class ArchiveCorpus : public testing::TestWithParam<fs::path> {
};

// An empty corpus yields no parameters and so no ArchiveCorpus tests at all; without this test
// such a run would pass in silence.
TEST(ArchiveCorpusFiles, AreThere)
{
    EXPECT_FALSE(corpus_documents().empty()) << "no .docx files below " << quarvel::test::corpus_dir();
}

TEST_P(ArchiveCorpus, OpensAndReadsOrFailsClearly)
{
    auto const& path = GetParam();
    auto const file_name = path.filename().string();
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(path));
    auto archive = Archive::open(bytes);

    // Has to come before the general error branch: an encrypted package also fails to open, but
    // its name need not mark it as broken, which that branch demands.
    if (is_encrypted_package(file_name)) {
        ASSERT_TRUE(archive.is_error()) << file_name;
        EXPECT_NE(archive.error().chain().find("encrypted"), std::string::npos) << archive.error().chain();
        return;
    }
    if (archive.is_error()) {
        EXPECT_TRUE(is_deliberately_broken(file_name)) << file_name << ": " << archive.error().chain();
        EXPECT_TRUE(is_clear_open_error(archive.error().chain())) << archive.error().chain();
        return;
    }

    std::size_t read_count = 0;
    // Entries are read by name, not by position, so for a duplicated name each turn of the loop
    // reads the same content again.
    for (auto const& entry : archive->entries()) {
        auto content = archive->read(entry.name);
        if (content.is_error()) {
            EXPECT_FALSE(content.error().message().empty()) << entry.name;
            // In a document not marked as broken, the one accepted reason for a failed read is a
            // name the archive refuses.
            EXPECT_TRUE(is_deliberately_broken(file_name) || !Archive::is_safe_name(entry.name))
                << file_name << ": " << content.error().chain();
            continue;
        }
        ++read_count;
        // find() yields one entry per name. For a later duplicate, read() returned the content of
        // another entry, whose size may differ, so the size is compared only when this is the
        // entry that was read.
        if (archive->find(entry.name) == &entry) {
            EXPECT_EQ(content->size(), entry.size) << entry.name;
        }
    }
    // Broken documents may open and still yield nothing; the others must give at least one entry
    // and hold the part that every OOXML package needs.
    if (!is_deliberately_broken(file_name)) {
        EXPECT_GT(read_count, 0u) << file_name;
        EXPECT_TRUE(archive->contains("[Content_Types].xml")) << file_name;
    }
}

TEST_P(ArchiveCorpus, CopiesIntoANewArchiveWithTheSameContent)
{
    auto const& path = GetParam();
    auto archive = Archive::open(std::make_shared<std::string const>(quarvel::test::read_file(path)));
    if (archive.is_error()) {
        // Opening is judged above; nothing to copy.
        EXPECT_TRUE(is_clear_open_error(archive.error().chain())) << archive.error().chain();
        return;
    }

    auto writer = ArchiveWriter::create().release_value();
    std::vector<std::string> copied;
    for (auto const& entry : archive->entries()) {
        // The writer refuses a second entry of the same name, and copy_from looks the source up by
        // name, so one copy stands for all duplicates.
        if (writer.contains(entry.name))
            continue;
        // Entries that cannot be read cannot be copied either. They are left out of the list, so
        // the count below also shows that a failed copy leaves no entry behind.
        if (writer.copy_from(*archive, entry.name).is_error())
            continue;
        copied.emplace_back(entry.name);
    }
    auto written = writer.finish();
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    auto copy = Archive::open(std::make_shared<std::string const>(written.release_value()));
    ASSERT_FALSE(copy.is_error()) << copy.error().chain();
    ASSERT_EQ(copy->entries().size(), copied.size());
    for (auto const& name : copied) {
        auto const* source_entry = archive->find(name);
        auto const* copy_entry = copy->find(name);
        ASSERT_NE(copy_entry, nullptr) << name;
        // Equal compressed sizes hint that the data was carried over as it was rather than
        // inflated and deflated anew; the next check compares the inflated content.
        EXPECT_EQ(copy_entry->compressed_size, source_entry->compressed_size) << name;
        EXPECT_EQ(copy->read(name).value(), archive->read(name).value()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ArchiveCorpus, testing::ValuesIn(corpus_documents()), [](testing::TestParamInfo<fs::path> const& info) {
    // Unique and made of letters, digits and underscores: the path below the corpus folder, sanitized, and the index.
    return quarvel::test::as_test_name(info.param.lexically_relative(quarvel::test::corpus_dir()).string()) + "_" + std::to_string(info.index);
});
// With no corpus files GoogleTest would report the suite as uninstantiated; the AreThere test
// gives that failure a clearer message.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ArchiveCorpus);

}
