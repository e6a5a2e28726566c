#include "StorageTestSupport.h"

#include "quarvel/storage/StorageWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

using namespace quarvel::app;
using quarvel::test::read_text;
using quarvel::test::SettingsFixture;
using quarvel::test::write_text;

namespace {

std::vector<std::string> leftover_files(std::filesystem::path const& directory)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename() != "data.json")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

}

TEST(SettingsFile, NoFileGivesTheDefaultsSilently)
{
    SettingsFixture fixture;
    auto storage = fixture.file.read();
    EXPECT_EQ(storage, Storage {});
    EXPECT_TRUE(storage.formatting_marks);
    EXPECT_FALSE(storage.dark_mode || storage.blackline_mode || storage.clean_exit);
    EXPECT_TRUE(storage.provider.is_relay());
    EXPECT_TRUE(fixture.printed.empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.data_json()));
}

TEST(SettingsFile, RejectedFileIsReportedAndLeftUntilTheNextWrite)
{
    SettingsFixture fixture;
    write_text(fixture.data_json(), "{}");
    auto storage = fixture.file.read();
    EXPECT_EQ(storage, Storage {});
    ASSERT_EQ(fixture.printed.size(), 1u);
    EXPECT_EQ(fixture.printed[0], "Error reading storage: missing member `install_id`, refreshing.");
    EXPECT_EQ(read_text(fixture.data_json()), "{}");

    fixture.file.write(storage);
    EXPECT_EQ(read_text(fixture.data_json()), StorageWriter::to_json(Storage {}));
}

TEST(SettingsFile, WritesTheRecordAndReadsItBack)
{
    SettingsFixture fixture;
    Storage storage;
    storage.install_id = "feedfacecafebeef";
    storage.files = { "/docs/a.docx" };
    storage.language = "fr";
    fixture.file.write(storage);
    EXPECT_EQ(read_text(fixture.data_json()), StorageWriter::to_json(storage));
    EXPECT_EQ(fixture.file.read(), storage);
    EXPECT_TRUE(leftover_files(fixture.directory.path()).empty());
}

TEST(SettingsFile, CreatesTheDirectoryAndGivesUpWhereItCannot)
{
    quarvel::test::TemporaryDirectory root("quarvel-settings-root");
    quarvel::test::CountingCredentialStore credentials;
    SettingsFile nested((root.path() / "a" / "b" / "com.Quarvel-Zivoz.quarvel").string(), credentials);
    nested.write(Storage {});
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "a" / "b" / "com.Quarvel-Zivoz.quarvel" / "data.json"));

    // Below a regular file no directory can be made, whoever runs the test.
    write_text(root.path() / "file", "x");
    SettingsFile blocked((root.path() / "file" / "settings").string(), credentials);
    blocked.write(Storage {});
    EXPECT_EQ(blocked.read(), Storage {});
    EXPECT_EQ(read_text(root.path() / "file"), "x");

    SettingsFile homeless(std::nullopt, credentials);
    homeless.write(Storage {});
    EXPECT_EQ(homeless.read(), Storage {});
    EXPECT_EQ(homeless.path(), std::nullopt);
}

TEST(SettingsFile, WriteReplacesTheFileWholeOrNotAtAll)
{
    SettingsFixture fixture;
    Storage old_record;
    old_record.install_id = "old";
    fixture.file.write(old_record);
    auto old_text = read_text(fixture.data_json());

    // A write that runs out of room half way (the file size limit stands in for a full disk)
    // must leave the previous file as it was and no temporary file behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto write_until_the_disk_is_full = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 600, 600 };
        setrlimit(RLIMIT_FSIZE, &limit);
        Storage large;
        large.install_id = "new";
        for (int index = 0; index < 15; ++index)
            large.files.push_back("/a/rather/long/path/to/a/document/number/" + std::to_string(index) + ".docx");
        fixture.file.write(large);
        bool intact = read_text(fixture.data_json()) == old_text && leftover_files(fixture.directory.path()).empty();
        std::exit(intact ? 0 : 1);
    };
    EXPECT_EXIT(write_until_the_disk_is_full(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(fixture.data_json()), old_text);

    // A write that succeeds replaces the file by a new one (a rename, not an edit in place).
    auto before = std::filesystem::hard_link_count(fixture.data_json());
    std::filesystem::create_hard_link(fixture.data_json(), fixture.directory.path() / "old-link");
    Storage new_record;
    new_record.install_id = "new";
    fixture.file.write(new_record);
    EXPECT_EQ(read_text(fixture.directory.path() / "old-link"), old_text);
    EXPECT_EQ(read_text(fixture.data_json()), StorageWriter::to_json(new_record));
    EXPECT_EQ(before, 1u);
}

TEST(SettingsFile, SecretsLiveInTheCredentialStoreOnly)
{
    SettingsFixture fixture;
    Storage storage;
    storage.install_id = "id";
    storage.provider.kind = ProviderKind::OpenAI;
    storage.provider.configuration.name = "OpenAI";
    storage.provider.configuration.token = "sk-provider-secret";
    storage.openai_api_key = "sk-agent-secret";
    fixture.file.write(storage);

    auto text = read_text(fixture.data_json());
    EXPECT_EQ(text.find("sk-provider-secret"), std::string::npos);
    EXPECT_EQ(text.find("sk-agent-secret"), std::string::npos);
    EXPECT_NE(text.find("\"token\":null"), std::string::npos);
    EXPECT_NE(text.find("\"openai_api_key\":null"), std::string::npos);
    EXPECT_EQ(fixture.credentials.load(SettingsFile::token_entry).value(), "sk-provider-secret");
    EXPECT_EQ(fixture.credentials.load(SettingsFile::openai_key_entry).value(), "sk-agent-secret");

    // A new process reads the secrets back from the store.
    SettingsFile again(fixture.directory.string(), fixture.credentials);
    EXPECT_EQ(again.read(), storage);

    // Cleared secrets leave the store.
    storage.provider.configuration.token.reset();
    storage.openai_api_key.reset();
    again.write(storage);
    EXPECT_EQ(fixture.credentials.load(SettingsFile::token_entry).value(), std::nullopt);
    EXPECT_EQ(fixture.credentials.load(SettingsFile::openai_key_entry).value(), std::nullopt);
}

TEST(SettingsFile, SecretsInClearMoveToTheStoreAtTheNextWrite)
{
    SettingsFixture fixture;
    Storage storage;
    storage.install_id = "id";
    storage.provider.kind = ProviderKind::DeepSeek;
    auto text = StorageWriter::to_json(storage);
    auto replace = [&](std::string const& from, std::string const& to) { text.replace(text.find(from), from.size(), to); };
    replace("\"token\":null", "\"token\":\"sk-in-clear\"");
    replace("\"openai_api_key\":null", "\"openai_api_key\":\"key-in-clear\"");
    write_text(fixture.data_json(), text);

    auto read = fixture.file.read();
    EXPECT_EQ(read.provider.configuration.token, "sk-in-clear");
    EXPECT_EQ(read.openai_api_key, "key-in-clear");
    EXPECT_EQ(fixture.credentials.load(SettingsFile::token_entry).value(), "sk-in-clear");

    fixture.file.write(read);
    auto written = read_text(fixture.data_json());
    EXPECT_EQ(written.find("in-clear"), std::string::npos);
    EXPECT_EQ(fixture.credentials.load(SettingsFile::openai_key_entry).value(), "key-in-clear");
}

TEST(SettingsFile, TheRelayNeverTakesAStoredToken)
{
    SettingsFixture fixture;
    ASSERT_FALSE(fixture.credentials.store(SettingsFile::token_entry, "left-over").is_error());
    Storage storage;
    storage.install_id = "id";
    write_text(fixture.data_json(), StorageWriter::to_json(storage));
    EXPECT_EQ(fixture.file.read().provider.configuration.token, std::nullopt);
}

TEST(SettingsFile, UnchangedSecretsCostNoCallIntoTheStore)
{
    SettingsFixture fixture;
    Storage storage;
    storage.openai_api_key = "k";
    fixture.file.write(storage);
    fixture.file.write(storage);
    fixture.file.add_recent_file(storage, "/a.docx");
    EXPECT_EQ(fixture.credentials.stores, 1);
    EXPECT_EQ(fixture.credentials.removes, 1);
    storage.openai_api_key = "k2";
    fixture.file.write(storage);
    EXPECT_EQ(fixture.credentials.stores, 2);
}

TEST(SettingsFile, RecentFilesMoveToTheFrontAndStayFifteen)
{
    SettingsFixture fixture;
    Storage storage;
    fixture.file.add_recent_file(storage, "/d/a.docx");
    fixture.file.add_recent_file(storage, "/d/b.docx");
    fixture.file.add_recent_file(storage, "/d/a.docx");
    EXPECT_EQ(storage.files, (std::vector<std::string> { "/d/a.docx", "/d/b.docx" }));
    // Equal by components: the new text replaces the old entry.
    fixture.file.add_recent_file(storage, "/d//b.docx/");
    EXPECT_EQ(storage.files, (std::vector<std::string> { "/d//b.docx/", "/d/a.docx" }));
    for (int index = 0; index < 14; ++index)
        fixture.file.add_recent_file(storage, "/n/" + std::to_string(index));
    ASSERT_EQ(storage.files.size(), 15u);
    EXPECT_EQ(storage.files.front(), "/n/13");
    EXPECT_EQ(storage.files.back(), "/d//b.docx/");
    fixture.file.add_recent_file(storage, "/n/14");
    EXPECT_EQ(storage.files.size(), 15u);
    EXPECT_EQ(storage.files.back(), "/n/0");
    EXPECT_EQ(fixture.file.read().files, storage.files);

    fixture.file.remove_recent_file(storage, "/n//7");
    EXPECT_EQ(storage.files.size(), 14u);
    EXPECT_EQ(std::count(storage.files.begin(), storage.files.end(), "/n/7"), 0);
    fixture.file.remove_recent_file(storage, "/not/there");
    EXPECT_EQ(storage.files.size(), 14u);
    EXPECT_EQ(fixture.file.read().files, storage.files);
}

TEST(SettingsFile, SavingPanesStoresTheirPathsAndRecentFiles)
{
    SettingsFixture fixture;
    Storage storage;
    storage.files = { "/old.docx", "/p1" };
    fixture.file.save_panels(storage, { { "/p1", "/p2" }, { "/p3" }, { std::nullopt } });
    EXPECT_EQ(storage.panels, (std::vector<std::vector<std::string>> { { "/p1", "/p2" }, { "/p3" }, {} }));
    EXPECT_EQ(storage.files, (std::vector<std::string> { "/p3", "/p2", "/p1", "/old.docx" }));
    auto read = fixture.file.read();
    EXPECT_EQ(read.panels, storage.panels);
    EXPECT_EQ(read.files, storage.files);
}
