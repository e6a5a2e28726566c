/*
 * Runs SettingsFile against real files in temporary directories and checks what it returns, what
 * it prints, what it leaves on disk and what it asks of the credential store. Most tests follow
 * one path: put a text or a record in data.json, read it into a Storage, change that record, write
 * it or save panes, then compare the file with what StorageWriter gives or StorageReader finds. A
 * damaged file is repaired by the read itself, which sets the old one aside and writes a new one,
 * so those tests look at the directory straight after reading. The later tests share one directory
 * between several instances or successive runs, with a played list of running processes deciding
 * whose panes are whose.
 */
#include "StorageTestSupport.h"

#include "quarvel/storage/StorageReader.h"
#include "quarvel/storage/StorageWriter.h"

#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarvel::app;
using quarvel::test::read_text;
using quarvel::test::SettingsFixture;
using quarvel::test::write_text;

namespace {

// Lists the names directly in the directory other than data.json, without going into subfolders.
// An empty result shows that a write left no temporary file; a single name is the copy set aside.
// The order is whatever the directory iterator gives, so callers index the result only after
// checking that its size is one.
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

// A missing file is a normal first start, not damage: nothing is printed, and the read does not
// create data.json either.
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

// Each case damages one sound text in one way. The read must return what still parses, print one
// line with the reason and one with the place of the old file, and put a repaired data.json in its
// place.
TEST(SettingsFile, ADamagedFileIsKeptAsideAndEveryMemberThatReadsIsKept)
{
    // The sound record behind the cases. Members such as `dark_mode` and the provider are set away
    // from their defaults, so one that is lost in the repair shows in the comparison instead of
    // matching by chance.
    Storage full;
    full.install_id = "feedfacecafebeef";
    full.folders = { "/matters" };
    full.files = { "/matters/a.docx", "/matters/b.docx" };
    full.language = "fr";
    full.identity = { "Ann", "Lee", std::nullopt };
    full.organization = "Firm";
    full.dark_mode = true;
    full.active_folder = "/matters";
    full.panels = { { "/matters/a.docx" }, { "/matters/b.docx" } };
    full.provider.kind = ProviderKind::OpenAI;
    full.provider.configuration = { "OpenAI", std::nullopt, "m", "https://api.test/v1", {}, TokenLocation::memory(), PayloadType::Json };
    std::string const text = StorageWriter::to_json(full);
    // Replaces the first match only. If the writer's format changes and the pattern is no longer
    // found, find gives npos and replace throws std::out_of_range, so a case cannot pass on an
    // undamaged text.
    auto replaced = [&](std::string const& from, std::string const& to) {
        auto changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };

    // `reason` is only a part of the first printed line; `expected` is both the record the read
    // returns and the content of the new data.json.
    struct Case {
        char const* label;
        std::string file;
        std::string reason;
        Storage expected;
    };
    std::vector<Case> cases;
    {
        // The pane list that was open when the text stopped keeps what it held: nothing.
        Storage cut = full;
        // The cut falls three characters into the second pane's path, leaving
        // `[["/matters/a.docx"],["/ma`. The closing `]]` in the search pattern picks the panes,
        // since the same path in `files` is followed by a single bracket. The unfinished string is
        // dropped and its pane stays, empty.
        cut.panels = { { "/matters/a.docx" }, {} };
        // The provider is written after the panes, so the cut removes it whole and it falls back
        // to the default.
        cut.provider = Provider {};
        cases.push_back({ "truncated", text.substr(0, text.find("/matters/b.docx\"]]") + 3), "parse error", cut });
    }
    {
        Storage repaired = full;
        // Only the bad byte is lost: \xff becomes U+FFFD, whose UTF-8 form is EF BF BD, and the
        // rest of the name stays.
        repaired.organization = "Firm\xEF\xBF\xBD";
        cases.push_back({ "invalid UTF-8", replaced("\"organization\":\"Firm\"", "\"organization\":\"Firm\xff\""), "invalid string: ill-formed UTF-8 byte", repaired });
    }
    {
        Storage light = full;
        // A value of the wrong type counts as absent, so the member takes its default, which is
        // false here.
        light.dark_mode = false;
        cases.push_back({ "a member of the wrong type", replaced("\"dark_mode\":true", "\"dark_mode\":\"yes\""), "`dark_mode`: expected a boolean, found a string", light });
    }
    {
        Storage no_names = full;
        // The loss stays as small as possible: the first name goes, while the last name in the
        // same object is kept.
        no_names.identity.first_name.reset();
        cases.push_back({ "a name of the wrong type", replaced("\"first_name\":\"Ann\"", "\"first_name\":7"), "`identity.first_name`: expected a string or null, found a number", no_names });
    }
    // 300 nested arrays pass the limit of 256 levels. They sit in a member the record does not
    // have, placed before `folders`, so getting `full` back shows that reading goes on after the
    // part that is too deep.
    cases.push_back({ "too deep", replaced("\"folders\":", "\"deep\":" + std::string(300, '[') + std::string(300, ']') + ",\"folders\":"), "nesting deeper than 256 levels", full });
    // The first of the two values wins: "fr" is kept and "es" is dropped, yet the file still
    // counts as damaged.
    cases.push_back({ "a member twice", replaced("\"language\":\"fr\"", "\"language\":\"fr\",\"language\":\"es\""), "duplicate member `language`", full });
    // The padding alone is as long as the limit, so the file exceeds it by the length of the text.
    // The record lies within the first 16777216 bytes and still reads in full.
    cases.push_back({ "too large", text + std::string(SettingsFile::max_file_size, ' '), "the file is larger than 16777216 bytes", full });
    {
        Storage no_provider = full;
        // Unlike a name, a provider is taken whole or not at all: without its endpoint the kind,
        // name and model go too, and the default provider stands in.
        no_provider.provider = Provider {};
        cases.push_back({ "a provider missing its endpoint", replaced("\"url\":\"https://api.test/v1\",", ""), "missing member `provider.OpenAI.url`", no_provider });
    }

    auto const noon = std::chrono::system_clock::from_time_t(1735819445); // 2025-01-02 12:04:05 UTC
    for (auto const& c : cases) {
        // A fresh directory for each case. The clock stands still, so in a shared one the name for
        // the copy would already be taken from the second case on and the read would have to pick
        // another.
        quarvel::test::TemporaryDirectory directory("quarvel-damaged");
        quarvel::test::CountingCredentialStore credentials;
        std::vector<std::string> printed;
        // Built by hand instead of through the fixture, to pass a fixed clock. The time in the
        // name of the copy then comes out as 20250102T120405Z in each run.
        SettingsFile file(directory.string(), credentials, [&](std::string_view line) { printed.emplace_back(line); }, [&] { return noon; });
        auto data_json = directory.path() / "data.json";
        write_text(data_json, c.file);

        auto storage = file.read();
        EXPECT_EQ(storage, c.expected) << c.label << ": " << StorageWriter::to_json(storage);
        // Stops here if the count is off, because the lines below index `printed`.
        ASSERT_EQ(printed.size(), 2u) << c.label;
        EXPECT_TRUE(printed[0].starts_with("Error reading storage: ")) << printed[0];
        EXPECT_NE(printed[0].find(c.reason), std::string::npos) << c.label << ": " << printed[0];
        EXPECT_TRUE(printed[0].ends_with(", refreshing.")) << printed[0];
        auto kept = directory.path() / "data.json.damaged-20250102T120405Z";
        EXPECT_EQ(printed[1], "The damaged settings file is kept as " + kept.string() + ".") << c.label;
        // Kept as it was; what reads is written as the new file.
        EXPECT_TRUE(read_text(kept) == c.file) << c.label;
        EXPECT_EQ(read_text(data_json), StorageWriter::to_json(c.expected)) << c.label;
        // The repaired file must read as sound: the same record comes back, and the count of
        // printed lines below stays at two.
        EXPECT_EQ(file.read(), c.expected) << c.label;
        EXPECT_EQ(printed.size(), 2u) << c.label;
    }
}

TEST(SettingsFile, ANamedPipeOrAFolderInPlaceOfTheFileIsReportedAsSuch)
{
    // `make` puts something other than a regular file at the path of data.json; `reason` is the
    // exact middle part of the first printed line.
    struct Case {
        char const* label;
        std::function<void(std::filesystem::path const&)> make;
        char const* reason;
    };
    std::vector<Case> const cases {
        { "named pipe", [](auto const& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "data.json is a named pipe, not a file" },
        { "directory", [](auto const& path) {
             std::filesystem::create_directory(path);
             // A file inside makes the directory non-empty, so it cannot simply be removed as an
             // empty one; it has to be moved aside together with its content.
             write_text(path / "inside", "kept");
         },
            "data.json is a directory, not a file" },
    };
    for (auto const& c : cases) {
        SettingsFixture fixture;
        c.make(fixture.data_json());
        // Opened without waiting for a writer: the start does not hang.
        auto storage = fixture.file.read();
        EXPECT_EQ(storage, Storage {}) << c.label;
        ASSERT_EQ(fixture.printed.size(), 2u) << c.label;
        EXPECT_EQ(fixture.printed[0], std::string("Error reading storage: ") + c.reason + ", refreshing.");
        EXPECT_TRUE(fixture.printed[1].starts_with("The damaged settings file is kept as ")) << fixture.printed[1];

        // Set aside, so the settings are written again.
        EXPECT_TRUE(std::filesystem::is_regular_file(fixture.data_json())) << c.label;
        storage.install_id = "new";
        fixture.file.write(storage);
        EXPECT_EQ(fixture.file.read().install_id, "new") << c.label;
        // One entry only: the pipe or directory under its new name. The file inside the directory
        // is not counted, as the listing stays at the top level.
        auto left = leftover_files(fixture.directory.path());
        ASSERT_EQ(left.size(), 1u) << c.label;
        EXPECT_TRUE(left[0].starts_with("data.json.damaged-")) << left[0];
    }
}

// When no name is free for the copy, the damaged file is the only one there is. The read then
// turns saving off for this SettingsFile, and later writes leave data.json alone.
TEST(SettingsFile, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver)
{
    SettingsFixture fixture;
    auto const noon = std::chrono::system_clock::from_time_t(1735819445);
    // A second SettingsFile on the fixture's directory that prints into the fixture's list. Its
    // fixed clock lets the test know beforehand which names the read will try.
    SettingsFile file(fixture.directory.string(), fixture.credentials, [&](std::string_view line) { fixture.printed.emplace_back(line); }, [&] { return noon; });
    // Every name it could take is taken.
    auto base = fixture.data_json().string() + ".damaged-20250102T120405Z";
    write_text(base, "taken");
    // Counting starts at 2 because the first name has no number: the names run `...Z`, `...Z-2`,
    // `...Z-3` and so on up to `max_damaged_names`. One name left free would let the copy succeed.
    for (int attempt = 2; attempt <= SettingsFile::max_damaged_names; ++attempt)
        write_text(base + "-" + std::to_string(attempt), "taken");
    write_text(fixture.data_json(), "{\"install_id\":");

    auto storage = file.read();
    ASSERT_EQ(fixture.printed.size(), 2u);
    EXPECT_EQ(fixture.printed[1], "The damaged settings file could not be kept aside (File exists); settings are not saved in this run.");
    storage.install_id = "new";
    file.write(storage);
    // Still the cut text, byte for byte: neither the repair in the read nor the explicit write has
    // touched it.
    EXPECT_EQ(read_text(fixture.data_json()), "{\"install_id\":");
}

TEST(SettingsFile, AFileTheUserCannotReadIsKeptAside)
{
    SettingsFixture fixture;
    // Another user must be able to rename and create entries here. That depends on the permissions
    // of the directory, not on those of the file, so the directory is opened to everyone and only
    // the file is closed.
    std::filesystem::permissions(fixture.directory.path(), std::filesystem::perms::all);
    write_text(fixture.data_json(), "{}");
    std::filesystem::permissions(fixture.data_json(), std::filesystem::perms::none);
    // Root reads a file whatever its mode, so the test needs root to own the file and then another
    // user to try the read.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user: run as root, which drops to nobody for the read";
    auto kept_aside = quarvel::test::run_as_unprivileged_user([&] {
        auto storage = fixture.file.read();
        // Everything seen during the read is checked under the other user and folded into one
        // result: the defaults came back, the reason was printed and a readable data.json with the
        // defaults took the old file's place.
        return storage == Storage {} && fixture.printed.size() == 2 && fixture.printed[0] == "Error reading storage: data.json cannot be opened: Permission denied, refreshing."
            && read_text(fixture.data_json()) == StorageWriter::to_json(Storage {});
    });
    // An empty result means that the user could not be changed, which is different from a check
    // that came out false.
    if (!kept_aside)
        GTEST_SKIP() << "cannot drop privileges to the user nobody here";
    EXPECT_TRUE(*kept_aside);
    EXPECT_EQ(leftover_files(fixture.directory.path()).size(), 1u);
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

// A write must not clear away or reuse a file only because its name looks temporary. Two writes
// are made, so that leftovers of the first would be met by the second.
TEST(SettingsFile, WritingLeavesAUserFileNamedLikeATemporaryOne)
{
    SettingsFixture fixture;
    auto const neighbour = fixture.directory.path() / "tmp-0123456789abcdef.docx";
    write_text(neighbour, "the user's");
    Storage storage;
    storage.install_id = "feedfacecafebeef";
    fixture.file.write(storage);
    fixture.file.write(storage);
    EXPECT_EQ(read_text(neighbour), "the user's");
    EXPECT_EQ(fixture.file.read(), storage);
}

// Covers three places to save: one whose parent directories are missing and get created, one that
// cannot be created, and none at all. In the last two, writing does nothing visible and reading
// gives the defaults; neither throws.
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

    // Without a directory there is no path either, so callers of `path()` have to expect an empty
    // value.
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
    // Runs only in the child process of the death test, because the limit and the ignored signal
    // last for the rest of the process and would break later tests.
    auto write_until_the_disk_is_full = [&] {
        // Going past the file size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write call fail with an error instead, as it would on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // 600 bytes, which the record below is sure to pass: its fifteen paths alone come to 710
        // characters (ten of 47 and five of 48).
        rlimit limit { 600, 600 };
        setrlimit(RLIMIT_FSIZE, &limit);
        Storage large;
        large.install_id = "new";
        for (int index = 0; index < 15; ++index)
            large.files.push_back("/a/rather/long/path/to/a/document/number/" + std::to_string(index) + ".docx");
        fixture.file.write(large);
        // Both halves matter: the old text is unchanged, and no partly written file is left beside
        // it.
        bool intact = read_text(fixture.data_json()) == old_text && leftover_files(fixture.directory.path()).empty();
        // The exit code is the only result the parent sees, so the check is turned into 0 or 1.
        std::exit(intact ? 0 : 1);
    };
    EXPECT_EXIT(write_until_the_disk_is_full(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(fixture.data_json()), old_text);

    // A write that succeeds replaces the file by a new one (a rename, not an edit in place).
    auto before = std::filesystem::hard_link_count(fixture.data_json());
    // A second name for the same file on disk. Were data.json edited in place, the new text would
    // show through this link too; after a rename the link still leads to the old text.
    std::filesystem::create_hard_link(fixture.data_json(), fixture.directory.path() / "old-link");
    Storage new_record;
    new_record.install_id = "new";
    fixture.file.write(new_record);
    EXPECT_EQ(read_text(fixture.directory.path() / "old-link"), old_text);
    EXPECT_EQ(read_text(fixture.data_json()), StorageWriter::to_json(new_record));
    // The file had a single name before the test linked it, so the old text found above comes from
    // that link and from no earlier one.
    EXPECT_EQ(before, 1u);
}

// Both secrets follow the same way: a write puts them in the store and null in the file, a read
// joins them again, and a write without them removes them from the store.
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
    // The members stay in the file as null instead of being left out.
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

// A file may hold secrets as plain text. They are read as usual and win over the empty store, and
// the file is rid of them when it is next written.
TEST(SettingsFile, SecretsInClearMoveToTheStoreAtTheNextWrite)
{
    SettingsFixture fixture;
    Storage storage;
    storage.install_id = "id";
    storage.provider.kind = ProviderKind::DeepSeek;
    auto text = StorageWriter::to_json(storage);
    // Changes `text` in place, and throws if the pattern is missing, so the test cannot go on with
    // a file that holds no secrets.
    auto replace = [&](std::string const& from, std::string const& to) { text.replace(text.find(from), from.size(), to); };
    replace("\"token\":null", "\"token\":\"sk-in-clear\"");
    replace("\"openai_api_key\":null", "\"openai_api_key\":\"key-in-clear\"");
    write_text(fixture.data_json(), text);

    auto read = fixture.file.read();
    EXPECT_EQ(read.provider.configuration.token, "sk-in-clear");
    EXPECT_EQ(read.openai_api_key, "key-in-clear");
    // The token is in the store as soon as the file has been read, before any write. Dropping it
    // from the file later therefore cannot lose it.
    EXPECT_EQ(fixture.credentials.load(SettingsFile::token_entry).value(), "sk-in-clear");

    fixture.file.write(read);
    auto written = read_text(fixture.data_json());
    EXPECT_EQ(written.find("in-clear"), std::string::npos);
    EXPECT_EQ(fixture.credentials.load(SettingsFile::openai_key_entry).value(), "key-in-clear");
}

// A damaged file that holds secrets in clear: the secrets go to the store as from a sound
// file, and the copy kept aside holds them as null, the rest as it was.
TEST(SettingsFile, ADamagedFileKeptAsideHoldsNoSecretInClear)
{
    Storage storage;
    storage.install_id = "id";
    storage.provider.kind = ProviderKind::Custom;
    storage.provider.configuration.name = "Custom";
    storage.provider.configuration.url = "https://llm.test/v1";
    std::string const sound = StorageWriter::to_json(storage);
    // Takes the text by value, so the calls can be nested and `sound` and `secrets` stay as they
    // are for the next case.
    auto with = [&](std::string text, std::string const& from, std::string const& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The token holds escaped quotes. A search that took the first quote for the end of the string
    // would leave `quoted\" secret` in the copy, which the checks below would find.
    std::string const secrets = with(with(sound, "\"token\":null", "\"token\":\"sk-\\\"quoted\\\" secret\""), "\"openai_api_key\":null", "\"openai_api_key\":\"key-in-clear\"");
    struct Case {
        char const* label;
        std::string file;
        std::optional<std::string> token;
        std::optional<std::string> openai_api_key;
    };
    // In the cut case the file ends before `clean_exit`, and the agent key comes after that
    // member. The key is therefore gone with the cut and expected as absent, while the token,
    // written earlier, must still be found and blanked.
    Case const cases[] = {
        { "a member of the wrong type", with(secrets, "\"dark_mode\":false", "\"dark_mode\":\"no\""), "sk-\"quoted\" secret", "key-in-clear" },
        { "cut before the last member", secrets.substr(0, secrets.find(",\"clean_exit\"")), "sk-\"quoted\" secret", std::nullopt },
    };
    for (auto const& c : cases) {
        SettingsFixture fixture;
        write_text(fixture.data_json(), c.file);
        auto read = fixture.file.read();
        EXPECT_EQ(read.provider.configuration.token, c.token) << c.label;
        EXPECT_EQ(read.openai_api_key, c.openai_api_key) << c.label;
        EXPECT_EQ(fixture.credentials.load(SettingsFile::token_entry).value(), c.token) << c.label;
        ASSERT_EQ(fixture.printed.size(), 2u) << c.label;
        auto kept = leftover_files(fixture.directory.path());
        ASSERT_EQ(kept.size(), 1u) << c.label;
        auto const kept_text = read_text(fixture.directory.path() / kept[0]);
        EXPECT_EQ(kept_text.find("secret"), std::string::npos) << c.label << ": " << kept_text;
        EXPECT_EQ(kept_text.find("in-clear"), std::string::npos) << c.label << ": " << kept_text;
        // All else as it was: the damage too.
        std::string expected = with(c.file, "\"token\":\"sk-\\\"quoted\\\" secret\"", "\"token\":null");
        if (c.openai_api_key)
            expected = with(expected, "\"openai_api_key\":\"key-in-clear\"", "\"openai_api_key\":null");
        // Compares the whole text, so the blanking may change the secrets and nothing else: the
        // wrong type or the cut end is still there to look at.
        EXPECT_EQ(kept_text, expected) << c.label;
        EXPECT_EQ(read_text(fixture.data_json()).find("secret"), std::string::npos) << c.label;
    }
}

// The default provider is the relay, as the first test shows. A token left in the store by another
// provider must not be attached to it, or it would go along with the relay's configuration.
TEST(SettingsFile, TheRelayNeverTakesAStoredToken)
{
    SettingsFixture fixture;
    ASSERT_FALSE(fixture.credentials.store(SettingsFile::token_entry, "left-over").is_error());
    Storage storage;
    storage.install_id = "id";
    write_text(fixture.data_json(), StorageWriter::to_json(storage));
    EXPECT_EQ(fixture.file.read().provider.configuration.token, std::nullopt);
}

// The store is called only when a secret differs from what this SettingsFile last put there;
// writing the file for another reason leaves it alone.
TEST(SettingsFile, UnchangedSecretsCostNoCallIntoTheStore)
{
    SettingsFixture fixture;
    Storage storage;
    storage.openai_api_key = "k";
    fixture.file.write(storage);
    fixture.file.write(storage);
    fixture.file.add_recent_file(storage, "/a.docx");
    // Three writes, one call: the key is stored by the first and is unchanged in the next two.
    EXPECT_EQ(fixture.credentials.stores, 1);
    // The record has no token, so the first write removes that entry once; it is not removed again
    // while it stays absent.
    EXPECT_EQ(fixture.credentials.removes, 1);
    storage.openai_api_key = "k2";
    fixture.file.write(storage);
    EXPECT_EQ(fixture.credentials.stores, 2);
}

// Follows one list through its rules: an added path goes to the front, an equal one already there
// is taken out, and beyond fifteen the oldest falls off.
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
    // Two entries and fourteen new ones make sixteen, so `/d/a.docx`, the oldest, has dropped out
    // and `/d//b.docx/` is last. The next addition pushes that one out too and leaves `/n/0` at
    // the end.
    EXPECT_EQ(storage.files.back(), "/d//b.docx/");
    fixture.file.add_recent_file(storage, "/n/14");
    EXPECT_EQ(storage.files.size(), 15u);
    EXPECT_EQ(storage.files.back(), "/n/0");
    EXPECT_EQ(fixture.file.read().files, storage.files);

    // Removal compares by components as adding does, so `/n//7` takes out `/n/7`. A path that is
    // not in the list changes nothing.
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
    // A tab without a path, such as the one in the last pane, is not stored. Its pane is, as an
    // empty list, so the number of panes survives.
    fixture.file.save_panels(storage, { { "/p1", "/p2" }, { "/p3" }, { std::nullopt } });
    EXPECT_EQ(storage.panels, (std::vector<std::vector<std::string>> { { "/p1", "/p2" }, { "/p3" }, {} }));
    // The paths go to the front one after the other in pane order: `/p1`, then `/p2`, then `/p3`,
    // so the last one ends up first. `/p1` was in the list already and moves instead of appearing
    // twice.
    EXPECT_EQ(storage.files, (std::vector<std::string> { "/p3", "/p2", "/p1", "/old.docx" }));
    auto read = fixture.file.read();
    EXPECT_EQ(read.panels, storage.panels);
    EXPECT_EQ(read.files, storage.files);
}

// Another tab shown in the same panes stores nothing: the file is not written again until the
// panes or the recent files change.
TEST(SettingsFile, SavingTheSamePanesAgainWritesNothing)
{
    SettingsFixture fixture;
    Storage storage;
    fixture.file.save_panels(storage, { { "/p1", "/p2" } });
    auto const path = *fixture.file.path();
    ASSERT_TRUE(std::filesystem::exists(path));
    // Deleting the file makes a write visible: if the path is still missing after the next save,
    // nothing was written.
    std::filesystem::remove(path);
    fixture.file.save_panels(storage, { { "/p1", "/p2" } });
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same two documents in another order count as a change, because the order of the tabs is
    // part of what is stored.
    fixture.file.save_panels(storage, { { "/p2", "/p1" } });
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(fixture.file.read().panels, (std::vector<std::vector<std::string>> { { "/p2", "/p1" } }));
}

// Two instances on one home, each with its own record of the same file: a write keeps the panes
// the other has open and the recent files it added, and drops only what the writer itself
// closed or removed. Step by step, the file as it stands after each.
TEST(SettingsFile, TwoInstancesOnOneHomeKeepEachOthersPanesAndRecentFiles)
{
    using Panes = std::vector<std::vector<std::string>>;
    using Files = std::vector<std::string>;
    // Both instances count as running throughout, so neither may take the other's panes for those
    // of a run that has ended.
    quarvel::test::PlayedInstances played { { 1, 2 } };
    SettingsFixture fixture(played.instance(1));
    quarvel::test::CountingCredentialStore second_credentials;
    SettingsFile second(fixture.directory.string(), second_credentials, [](std::string_view) { }, {}, played.instance(2));
    // Both read before anything is stored. From here on each record goes out of date whenever the
    // other instance writes, which is what the steps rely on.
    Storage first_storage = fixture.file.read();
    Storage second_storage = second.read();
    struct Step {
        char const* what;
        std::function<void()> act;
        Panes panels;
        Files files;
    };
    // The steps build on each other and cannot be reordered. The writer's own panes come first,
    // then the other's: after the second step the file has c, then a and b. In the sixth step the
    // first instance's pane with a stays beside the second's pane with c and a, because the two
    // panes are not equal.
    Step const steps[] = {
        { "the first opens two documents in two panes", [&] { fixture.file.save_panels(first_storage, { { "/m/a.docx" }, { "/m/b.docx" } }); },
            { { "/m/a.docx" }, { "/m/b.docx" } }, { "/m/b.docx", "/m/a.docx" } },
        { "the second, started before, opens its own", [&] { second.save_panels(second_storage, { { "/m/c.docx" } }); }, { { "/m/c.docx" }, { "/m/a.docx" }, { "/m/b.docx" } },
            { "/m/c.docx", "/m/b.docx", "/m/a.docx" } },
        { "the second writes a setting", [&] {
             second_storage.dark_mode = true;
             second.write(second_storage);
         },
            { { "/m/c.docx" }, { "/m/a.docx" }, { "/m/b.docx" } }, { "/m/c.docx", "/m/b.docx", "/m/a.docx" } },
        { "the first closes a pane", [&] { fixture.file.save_panels(first_storage, { { "/m/a.docx" } }); }, { { "/m/a.docx" }, { "/m/c.docx" } },
            { "/m/a.docx", "/m/b.docx", "/m/c.docx" } },
        { "the first removes a recent file of its own", [&] { fixture.file.remove_recent_file(first_storage, "/m/b.docx"); }, { { "/m/a.docx" }, { "/m/c.docx" } },
            { "/m/a.docx", "/m/c.docx" } },
        { "the second opens, in its pane, a document the first has open", [&] { second.save_panels(second_storage, { { "/m/c.docx", "/m/a.docx" } }); },
            { { "/m/c.docx", "/m/a.docx" }, { "/m/a.docx" } }, { "/m/a.docx", "/m/c.docx" } },
        { "the second closes everything", [&] { second.save_panels(second_storage, {}); }, { { "/m/a.docx" } }, { "/m/a.docx", "/m/c.docx" } },
    };
    for (auto const& step : steps) {
        step.act();
        // Parses the file directly. Reading it through a SettingsFile would hide the panes of the
        // other running instance and might change what that object remembers.
        auto const on_disk = StorageReader::from_json(read_text(fixture.data_json()));
        ASSERT_FALSE(on_disk.is_error()) << step.what;
        EXPECT_EQ(on_disk.value().panels, step.panels) << step.what;
        EXPECT_EQ(on_disk.value().files, step.files) << step.what;
    }
}

// Which panes of the file a start takes over (and reopens) and which a write keeps as another
// instance's, by who stored them: this instance (1) reads the file, then stores its own pane.
// The panes of an instance that had ended when this one started are its own from then on, so
// the file never keeps them again; another instance's that still runs stay, also when it ends
// later, for the next start to reopen.
TEST(SettingsFile, APaneIsKeptAsAnotherInstancesWhileThatOneRunsOrEndedAfterThisOneStarted)
{
    using Panes = std::vector<std::vector<std::string>>;
    using Owners = std::vector<std::optional<int64_t>>;
    // Process numbers stand for instances: 1 is the one under test, 2 another, and 3 one that is
    // not running at the start.
    struct Case {
        char const* what;
        Panes file;
        // Who stored each pane of the file; empty: the file does not say (an earlier version).
        Owners owners;
        // An owner missing from this list had ended when instance 1 started, so its panes are
        // reopened.
        std::vector<int64_t> running_at_start;
        // Differs from the list at the start in one case only, where 2 ends in between. Its pane
        // is still kept, because ownership was settled when instance 1 read the file.
        std::vector<int64_t> running_at_write;
        // What the start reopens; the panes and owners in the file after this one stored its own.
        Panes reopened;
        Panes stored;
        // One owner for each pane of `stored`, in the same order; a pane that is kept goes on
        // belonging to the instance that stored it.
        Owners stored_owners;
    };
    Panes const mine { { "/m/mine.docx" } };
    // The last case, traced: 3 has ended and 2 runs, so d and d2 are reopened and o is not. Once
    // instance 1 stores its pane, d and d2 are gone and the file holds mine for 1 and o for 2.
    // Where the other's pane equals mine, the file holds it once, under 1.
    std::vector<Case> const cases {
        { "this instance's own panes", { { "/m/a.docx", "/m/b.docx" } }, { 1 }, { 1 }, { 1 }, { { "/m/a.docx", "/m/b.docx" } }, mine, { 1 } },
        { "another instance's that runs", { { "/m/o.docx" } }, { 2 }, { 1, 2 }, { 1, 2 }, {}, { { "/m/mine.docx" }, { "/m/o.docx" } }, { 1, 2 } },
        { "an instance's that had ended (killed)", { { "/m/sow.docx", "/m/amendment.docx" } }, { 3 }, { 1 }, { 1 },
            { { "/m/sow.docx", "/m/amendment.docx" } }, mine, { 1 } },
        { "an earlier version's file, no owners", { { "/m/old.docx" }, {} }, {}, { 1 }, { 1 }, { { "/m/old.docx" }, {} }, mine, { 1 } },
        { "no owner for one pane", { { "/m/old.docx" }, { "/m/o.docx" } }, { std::nullopt, 2 }, { 1, 2 }, { 1, 2 }, { { "/m/old.docx" } },
            { { "/m/mine.docx" }, { "/m/o.docx" } }, { 1, 2 } },
        { "another instance's that ended after this one started", { { "/m/o.docx" } }, { 2 }, { 1, 2 }, { 1 }, {},
            { { "/m/mine.docx" }, { "/m/o.docx" } }, { 1, 2 } },
        { "another instance's pane that this one has open too", { { "/m/mine.docx" } }, { 2 }, { 1, 2 }, { 1, 2 }, {}, mine, { 1 } },
        { "a running one's, an ended one's and an earlier version's together", { { "/m/d.docx" }, { "/m/o.docx" }, { "/m/d2.docx" } }, { 3, 2, 3 },
            { 1, 2 }, { 1, 2 }, { { "/m/d.docx" }, { "/m/d2.docx" } }, { { "/m/mine.docx" }, { "/m/o.docx" } }, { 1, 2 } },
    };
    // Turns the numbers of the table into the identities the file stores; a pane without an owner
    // stays without one.
    auto identities = [](Owners const& owners) {
        PaneOwners identities;
        for (auto const& pid : owners)
            identities.push_back(pid ? std::optional(quarvel::test::PlayedInstances::identity(*pid)) : std::nullopt);
        return identities;
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        quarvel::test::PlayedInstances played { c.running_at_start };
        SettingsFixture fixture(played.instance(1));
        Storage before;
        before.install_id = "0123456789abcdef";
        before.panels = c.file;
        // The reader gives one owner entry for each pane, so a file that names no owners is
        // written with as many empty entries as it has panes, not with an empty list.
        write_text(fixture.data_json(), StorageWriter::to_json(before, c.owners.empty() ? PaneOwners(c.file.size()) : identities(c.owners)));

        Storage storage = fixture.file.read();
        EXPECT_EQ(storage.panels, c.reopened);
        // Before this instance stores its panes, a write leaves the file's panes as they are.
        storage.dark_mode = true;
        // The record holds only the panes to reopen, perhaps none, yet this write must not take
        // that for panes the user closed. Otherwise changing a setting right after the start would
        // erase the others.
        fixture.file.write(storage);
        PaneOwners owners;
        auto on_disk = StorageReader::from_json(read_text(fixture.data_json()), owners);
        ASSERT_FALSE(on_disk.is_error());
        EXPECT_EQ(on_disk.value().panels, c.file);
        // The owners stay as well: reopening a pane does not yet put it under instance 1 in the
        // file.
        EXPECT_EQ(owners, c.owners.empty() ? PaneOwners(c.file.size()) : identities(c.owners));

        played.running = c.running_at_write;
        // `save_panels` takes tabs that may lack a path, so the plain strings are wrapped first.
        std::vector<std::vector<std::optional<std::string>>> panes;
        for (auto const& pane : mine)
            panes.emplace_back(pane.begin(), pane.end());
        fixture.file.save_panels(storage, panes);
        on_disk = StorageReader::from_json(read_text(fixture.data_json()), owners);
        ASSERT_FALSE(on_disk.is_error());
        EXPECT_EQ(on_disk.value().panels, c.stored);
        EXPECT_EQ(owners, identities(c.stored_owners));
        // The setting written before the panes were stored is still there, so saving panes does
        // not fall back to older settings.
        EXPECT_TRUE(on_disk.value().dark_mode);
    }
}

// Runs killed one after the other, each start reopening what the last one left (in another
// order), the user closing it all and opening it again: the file never holds more than the last
// run's panes.
TEST(SettingsFile, PanesOfRunsThatEndedNeverPileUp)
{
    using Panes = std::vector<std::vector<std::string>>;
    Panes const opened { { "/m/sow.docx", "/m/amendment.docx" } };
    // The other order matters: an equal pane would be stored once anyway, while a pane wrongly
    // kept from the last run differs from this one and shows up as a second pane.
    Panes const reopened { { "/m/amendment.docx", "/m/sow.docx" } };
    quarvel::test::PlayedInstances played;
    // Made outside the loop, so each run finds the file the one before it left.
    quarvel::test::TemporaryDirectory directory { "quarvel-settings" };
    for (int64_t run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        // Only the current run is alive, which makes the earlier ones look killed: their panes
        // were not closed, yet their process is gone.
        played.running = { run };
        quarvel::test::CountingCredentialStore credentials;
        SettingsFile file(directory.string(), credentials, [](std::string_view) { }, {}, played.instance(run));
        Storage storage = file.read();
        // The first run finds no file. Each later one gets `opened`, the last panes the run before
        // it stored.
        EXPECT_EQ(storage.panels, (run == 1 ? Panes {} : opened));
        // In turn: the reopened tabs in another order, one empty pane, and the documents opened
        // again. The file must match exactly after each save, so a pile-up shows at the first one
        // of the second run.
        for (auto const& panes : { reopened, Panes { {} }, opened }) {
            std::vector<std::vector<std::optional<std::string>>> open;
            for (auto const& pane : panes)
                open.emplace_back(pane.begin(), pane.end());
            file.save_panels(storage, open);
            auto on_disk = StorageReader::from_json(read_text(directory.path() / "data.json"));
            ASSERT_FALSE(on_disk.is_error());
            EXPECT_EQ(on_disk.value().panels, panes);
        }
    }
}
