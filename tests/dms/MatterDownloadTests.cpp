#include "dms/MatterDownload.h"
#include "document/Backup.h"
#include "platform/MemoryCredentialStore.h"
#include "support/DmsStubService.h"
#include "support/TemporaryDirectory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace quarvel;
using namespace quarvel::dms;
namespace dms_stub = quarvel::test::dms_stub;
using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;
using quarvel::test::TemporaryDirectory;
namespace fs = std::filesystem;

namespace {


struct MatterFixture {
    dms_stub::MatterService service;
    platform::MemoryCredentialStore store;
    CredentialsLoader loader;
    TemporaryDirectory data { "quarvel-matter" };

    MatterFixture() { dms_stub::store_credentials(store); }

    MatterJob job(std::string client, std::string matter)
    {
        MatterJob job;
        auto folder = matter_folder(data.string(), client, matter);
        EXPECT_FALSE(folder.is_error());
        job.folder = *folder;
        auto made = make_matter_folder(job.folder);
        EXPECT_FALSE(made.is_error());
        if (!made.is_error())
            job.made_folders = made.release_value();
        job.client_id = std::move(client);
        job.matter_id = std::move(matter);
        job.account = service.account();
        job.store = &store;
        job.loader = &loader;
        stdx::AppDirectories directories;
        directories.data_dir = data.string();
        job.directories = directories;
        return job;
    }

    MatterReport run(MatterJob const& job)
    {
        MatterProgress progress;
        auto report = download_matter(job, progress);
        EXPECT_EQ(progress.phase.load(), MatterProgress::Phase::Finished);
        return report;
    }
};

std::map<std::string, std::string> files_in(fs::path const& folder)
{
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = quarvel::test::read_file(entry.path());
    }
    return files;
}

// No text the user or a log may see holds a secret or the token.
void expect_no_matter_secret(std::string const& text)
{
    for (char const* secret : { dms_stub::client_secret, dms_stub::password, dms_stub::access_token })
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
}

void expect_no_matter_secret(MatterReport const& report)
{
    for (auto const& error : report.errors)
        expect_no_matter_secret(error);
}

}

TEST(MatterDownload, FolderNamesAreOneComponentEachAndKeepLeadingZeros)
{
    struct Case {
        std::optional<std::string> data;
        char const* client;
        char const* matter;
        char const* expected;
    };
    Case const cases[] = {
        { "/data", "1001", "0042", "/data/vuzo/1001/0042" },
        { "/data", "", "", "/data/vuzo" },
        { "/data", "", "7", "/data/vuzo/7" },
        { std::nullopt, "1001", "0042", "vuzo/1001/0042" },
        { "/data", "a b", "...", "/data/vuzo/a b/..." },
        { "/data", "1001", "..", nullptr },
        { "/data", ".", "1", nullptr },
        { "/data", "a/b", "1", nullptr },
        { "/data", "1", "a\\b", nullptr },
        { "/data", "1", "tab\there", nullptr },
    };
    for (auto const& c : cases) {
        auto folder = matter_folder(c.data, c.client, c.matter);
        if (!c.expected) {
            EXPECT_TRUE(folder.is_error()) << c.client << " " << c.matter;
            continue;
        }
        ASSERT_FALSE(folder.is_error()) << c.client << " " << c.matter;
        EXPECT_EQ(folder->path, c.expected);
    }
    EXPECT_TRUE(matter_folder("/data", "1", std::string("a\0b", 3)).is_error());
}

TEST(MatterDownload, FileNamesStayInTheFolderAndWithinTheNameLimit)
{
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> type;
        std::string expected;
    };
    std::string const long_letters(300, 'x');
    // 2-byte letters: a cut at 250 bytes would fall inside one.
    std::string umlauts;
    for (int i = 0; i < 140; ++i)
        umlauts += "\xC3\xBC";
    Case const cases[] = {
        { "Letter", "ACROBAT", "Letter.pdf" },
        { "Letter", "acrobat", "Letter.docx" },
        { "Letter", std::nullopt, "Letter.docx" },
        { "Letter", "ACROBAT ", "Letter.docx" },
        { std::nullopt, "ACROBAT", "<unknown>.pdf" },
        { "", "WORDX", "<unknown>.docx" },
        { "", "ACROBAT", "<unknown>.pdf" },
        { "a/b", "WORDX", "a_b.docx" },
        { "..", "WORDX", "...docx" },
        { "..\\..\\x", "ACROBAT", ".._.._x.pdf" },
        { std::string("n\0l", 3), std::nullopt, "n_l.docx" },
        { long_letters, std::nullopt, std::string(250, 'x') + ".docx" },
        { umlauts, "ACROBAT", umlauts.substr(0, 250) + ".pdf" },
        { umlauts + "x", std::nullopt, umlauts.substr(0, 250) + ".docx" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(matter_file_name(c.name, c.type), c.expected) << c.name.value_or("(none)");
    EXPECT_EQ(matter_file_name(std::string(300, 'y'), "ACROBAT").size(), 255u);
    EXPECT_EQ(numbered_file_name("Letter.pdf", 2), "Letter (2).pdf");
    EXPECT_EQ(numbered_file_name("<unknown>.docx", 3), "<unknown> (3).docx");
    EXPECT_EQ(numbered_file_name(std::string(251, 'z') + ".pdf", 2), std::string(247, 'z') + " (2).pdf");
    // ".." + ".docx" stays one plain name; joined to the folder it names a file inside it.
    EXPECT_EQ(fs::path("/m/...docx").parent_path(), "/m");
}

TEST(MatterDownload, DocumentsLandInTheMatterFolderUnderTheirNames)
{
    MatterFixture fixture;
    fixture.service.documents = {
        { "1", "Letter", "ACROBAT", "%PDF letter" },
        { "2", "Letter", "acrobat", "lower-case type" },
        { "3", "Memo", std::nullopt, "no type" },
        { "4", std::nullopt, "WORDX", "first nameless" },
        { "5", std::nullopt, "WORDX", "second nameless" },
        { "6", "a/b", "WORDX", "slash" },
        { "a/../7", "Odd id", "WORDX", "odd id" },
        { "8", "Gone", "WORDX", "", 500 },
        { "9", "Memo", "WORDX", "same name" },
    };
    fixture.service.documents[6].status = 404;
    auto job = fixture.job("1001", "0042");
    EXPECT_EQ(job.folder.path, (fs::path(fixture.data.string()) / "vuzo/1001/0042").string());
    auto report = fixture.run(job);
    EXPECT_EQ(report.written, 7u);
    EXPECT_EQ(report.skipped, 2u);
    EXPECT_EQ(report.errors, (std::vector<std::string> { "2 documents skipped" }));
    auto files = files_in(job.folder.path);
    std::map<std::string, std::string> const expected {
        { "Letter.pdf", "%PDF letter" },
        { "Letter.docx", "lower-case type" },
        { "Memo.docx", "no type" },
        { "<unknown>.docx", "first nameless" },
        { "<unknown> (2).docx", "second nameless" },
        { "a_b.docx", "slash" },
        { "Memo (2).docx", "same name" },
    };
    EXPECT_EQ(files, expected);
    // Nothing beside the matter folder, and the folders and files are private.
    EXPECT_EQ(std::distance(fs::directory_iterator(fixture.data.path() / "vuzo"), fs::directory_iterator()), 1);
    struct stat status {};
    ASSERT_EQ(::stat(job.folder.path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((fs::path(job.folder.path) / "Letter.pdf").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The search asked for this matter only, with the token; the odd id stayed one segment.
    auto requests = fixture.service.server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/auth/oauth2/token");
    EXPECT_NE(requests[1].target.find("custom1=1001&custom2=0042"), std::string::npos) << requests[1].target;
    ASSERT_NE(requests[1].header("x-auth-token"), nullptr);
    EXPECT_EQ(*requests[1].header("x-auth-token"), dms_stub::access_token);
    bool odd_id_encoded = std::any_of(requests.begin(), requests.end(), [](auto const& r) { return r.target.ends_with("/documents/a%2F..%2F7/download"); });
    EXPECT_TRUE(odd_id_encoded);
    expect_no_matter_secret(report);
}

// A document named as a temporary file would be, and one without a name: every document
// written stays, each under a visible name.
TEST(MatterDownload, EveryDocumentWrittenStays)
{
    MatterFixture fixture;
    fixture.service.documents = {
        { "1", "tmp-0123456789abcdef", "WORDX", "named like a temporary file" },
        { "2", "", "WORDX", "empty name" },
        { "3", "Brief", "WORDX", "brief" },
    };
    auto job = fixture.job("1001", "0042");
    auto report = fixture.run(job);
    EXPECT_EQ(report.written, 3u);
    EXPECT_TRUE(report.errors.empty());
    std::map<std::string, std::string> const expected {
        { "tmp-0123456789abcdef.docx", "named like a temporary file" },
        { "<unknown>.docx", "empty name" },
        { "Brief.docx", "brief" },
    };
    EXPECT_EQ(files_in(job.folder.path), expected);
    // A second run finds them all and writes nothing.
    auto again = fixture.run(job);
    EXPECT_EQ(again.unchanged, 3u);
    EXPECT_EQ(files_in(job.folder.path), expected);
}

TEST(MatterDownload, ARunAgainBacksUpAnEditedFileAndKeepsUnlistedOnes)
{
    MatterFixture fixture;
    fixture.service.documents = { { "1", "Brief", "WORDX", "version one" }, { "2", "Same", "WORDX", "unchanged" } };
    auto job = fixture.job("1001", "0042");
    ASSERT_EQ(fixture.run(job).written, 2u);
    fs::path const brief = fs::path(job.folder.path) / "Brief.docx";
    // The user edits the file, and keeps a note of their own in the folder.
    { std::ofstream(brief, std::ios::binary | std::ios::trunc) << "user's edits"; }
    { std::ofstream(fs::path(job.folder.path) / "note.txt") << "mine"; }
    fixture.service.documents[0].content = "version two";
    auto again = fixture.run(job);
    EXPECT_EQ(again.written, 1u);
    EXPECT_EQ(again.unchanged, 1u);
    EXPECT_TRUE(again.errors.empty());
    EXPECT_EQ(quarvel::test::read_file(brief), "version two");
    EXPECT_EQ(quarvel::test::read_file(fs::path(job.folder.path) / "note.txt"), "mine");
    auto const backup = fs::path(fixture.data.string()) / "backups" / document::backup_name("user's edits", "docx");
    EXPECT_EQ(quarvel::test::read_file(backup), "user's edits");
    // No temporary file is left behind.
    EXPECT_EQ(files_in(job.folder.path).size(), 3u);
}

TEST(MatterDownload, ALinkInTheFolderIsNeverWrittenThrough)
{
    MatterFixture fixture;
    TemporaryDirectory outside("quarvel-matter-outside");
    fixture.service.documents = { { "1", "Brief", "WORDX", "downloaded" } };
    auto job = fixture.job("1", "2");
    fs::create_symlink(outside.path() / "target.docx", fs::path(job.folder.path) / "Brief.docx");
    auto report = fixture.run(job);
    EXPECT_EQ(report.written, 0u);
    EXPECT_EQ(report.skipped, 1u);
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_EQ(report.errors.back(), "1 document skipped");
    EXPECT_FALSE(fs::exists(outside.path() / "target.docx"));
}

TEST(MatterDownload, FailuresEndTheRunWithOneEntryEach)
{
    {
        MatterFixture fixture;
        fixture.service.token_status = 400;
        fixture.service.documents = { { "1", "Brief", "WORDX", "x" } };
        auto job = fixture.job("1", "2");
        auto report = fixture.run(job);
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_TRUE(report.errors[0].starts_with("Sign-in failed")) << report.errors[0];
        // The folders the run made are gone again; the data folder it found stays.
        EXPECT_FALSE(fs::exists(job.folder.path));
        EXPECT_FALSE(fs::exists(fixture.data.path() / "vuzo"));
        EXPECT_TRUE(fs::exists(fixture.data.path()));
        EXPECT_EQ(fixture.service.server.requests().size(), 1u);
        expect_no_matter_secret(report);
    }
    {
        MatterFixture fixture;
        fixture.service.search_status = 500;
        auto report = fixture.run(fixture.job("1", "2"));
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0], "The search of the matter failed: unhandled status: 500 Internal Server Error");
    }
    {
        MatterFixture fixture;
        (void)fixture.store.remove("imanage_username");
        auto report = fixture.run(fixture.job("1", "2"));
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0], "Sign-in failed: the credential store has no entry imanage_username");
        EXPECT_TRUE(fixture.service.server.requests().empty());
        // Stored later, the next run loads them: a failed load was not kept.
        (void)fixture.store.store("imanage_username", dms_stub::user_name);
        EXPECT_TRUE(fixture.run(fixture.job("1", "2")).errors.empty());
    }
    {
        MatterFixture fixture;
        auto job = fixture.job("1", "2");
        job.account.service.base_url = "";
        EXPECT_EQ(fixture.run(job).errors, (std::vector<std::string> { "Sign-in failed: no document-management service is configured" }));
    }
}

TEST(MatterDownload, AStallingServiceEndsTheRunWithinTheLimit)
{
    MatterFixture fixture;
    LoopbackHttpServer stalling([](StubRequest const&) {
        StubResponse response;
        response.never_answer = true;
        return response;
    });
    auto job = fixture.job("1", "2");
    job.account.service.base_url = stalling.origin();
    job.limits.low_speed_time = std::chrono::seconds(1);
    job.limits.total_timeout = std::chrono::seconds(1);
    auto const started = std::chrono::steady_clock::now();
    auto report = fixture.run(job);
    // Within the limits of a second, not the default's 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_TRUE(report.errors[0].starts_with("Sign-in failed")) << report.errors[0];
}

TEST(MatterDownload, ACancelEndsTheRunAtTheNextTransfer)
{
    MatterFixture fixture;
    fixture.service.documents = { { "1", "A", "WORDX", "a" }, { "2", "B", "WORDX", "b" } };
    auto job = fixture.job("1", "2");
    job.cancel->store(true);
    auto report = fixture.run(job);
    EXPECT_EQ(report.written, 0u);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_TRUE(report.errors[0].starts_with("Sign-in failed")) << report.errors[0];
}
