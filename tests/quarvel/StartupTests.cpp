/*
 * Creates applications against a settings directory on disk and checks what start-up reads from
 * data.json, writes back to it and queues for opening. The fixture runs Application::create with
 * service doubles and collects its printed lines. Tests seed the file with store(), start, then
 * compare the in-memory storage with what stored() reads back. Starting itself changes the file,
 * since it clears clean_exit, so a test that starts more than once stores its settings again
 * first. The interface locale is shared by the process, while the display modes belong to each
 * application. The closing tests check language matching and the locale variables without an
 * application.
 */
#include "ServiceDoubles.h"
#include "StorageTestSupport.h"

#include "comparison/Redliner.h"
#include "quarvel/Application.h"
#include "quarvel/InterfaceLanguage.h"
#include "quarvel/storage/StorageReader.h"
#include "quarvel/storage/StorageWriter.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace quarvel::app;
using quarvel::test::read_text;
using quarvel::test::SettingsFixture;
using quarvel::test::write_text;

class Startup : public testing::Test {
protected:
    // The current locale outlives the application that set it, so a test that ended in "de" or
    // "ja" would otherwise pass it on to the next one.
    ~Startup() override { quarvel::translations::set_current_locale("en"); }

    // The print callback captures this and appends to fixture.printed, so it must not be called
    // once the fixture is gone. The applications made here are locals or temporaries of a test
    // body and end before it.
    std::unique_ptr<Application> start(std::vector<std::string> preferred = {}, std::vector<std::string> paths = {})
    {
        return Application::create(
            StartupContext {
                .services = doubles.services(fixture.credentials),
                .settings_directory = fixture.directory.string(),
                .preferred_languages = std::move(preferred),
                .pointer = std::nullopt,
                .print = [this](std::string_view line) { fixture.printed.emplace_back(line); },
            },
            std::move(paths));
    }

    // Parses the file afresh at each call, so an expectation on the result proves what reached the
    // disk, not merely what the application holds in memory.
    Storage stored() { return StorageReader::from_json(read_text(fixture.data_json())).release_value(); }

    void store(Storage const& storage) { write_text(fixture.data_json(), StorageWriter::to_json(storage)); }

    SettingsFixture fixture;
    quarvel::test::ServiceDoubles doubles;
};

namespace {

// Keeps the queue order, which the reopening tests compare: the folder comes before the documents.
std::vector<std::string> queued_paths(Application const& application)
{
    std::vector<std::string> list;
    for (auto const& file : application.loader.files_to_open)
        list.push_back(file.path);
    return list;
}

}

// The services are the caller's: the clipboard, the dialogs and the credential store cannot be
// left out, and an empty function service stops start-up saying which, instead of a stand-in
// that would do nothing unseen.
TEST_F(Startup, AMissingServiceStopsStartUpSayingWhich)
{
    // Checked at compile time, so giving Services a default constructor breaks the build of this
    // test.
    static_assert(!std::is_default_constructible_v<Services>, "the reference services cannot be left out");
    struct Case {
        char const* service;
        // A plain function pointer is enough because the lambdas capture nothing; each one empties
        // a single service of an otherwise full set.
        void (*leave_out)(Services&);
    };
    Case const cases[] = {
        { "open_url", [](Services& services) { services.open_url = nullptr; } },
        { "start_worker", [](Services& services) { services.start_worker = nullptr; } },
    };
    // The threadsafe style runs the test binary anew for each death check instead of only forking,
    // which matters when other threads may be running.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (auto const& c : cases) {
        // The statement runs in a child process, so the services it empties never reach the
        // parent, and the last argument is matched against what the child wrote to stderr.
        EXPECT_DEATH(
            {
                auto services = doubles.services(fixture.credentials);
                c.leave_out(services);
                (void)Application::create(StartupContext { .services = services, .settings_directory = fixture.directory.string(), .print = [](std::string_view) {} }, {});
            },
            std::string("Start-up was given no ") + c.service + " service")
            << c.service;
    }
    // With every service it starts.
    EXPECT_TRUE(start());
}

TEST_F(Startup, FirstStartWritesDefaultsWithAnInstallId)
{
    auto application = start();
    EXPECT_EQ(*quarvel::translations::current_locale(), "en");
    auto file = stored();
    EXPECT_EQ(file.install_id.size(), 16u);
    // No character outside the set is found, so the id is made of lowercase hexadecimal digits
    // only.
    EXPECT_EQ(file.install_id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // English is in use here only as the fallback, and a fallback is not recorded as a choice.
    EXPECT_EQ(file.language, std::nullopt);
    EXPECT_TRUE(file.formatting_marks);
    // The flag stays false for as long as the run lasts; exit() sets it.
    EXPECT_FALSE(file.clean_exit);
    EXPECT_EQ(application->storage, file);
    EXPECT_TRUE(application->loader.files_to_open.empty());
    EXPECT_EQ(application->tools.active_tool, ToolPanel::Library);
    EXPECT_TRUE(application->tools.assistant_visible);
    EXPECT_TRUE(fixture.printed.empty());
}

TEST_F(Startup, TakesTheSystemLanguageWhenOneIsOffered)
{
    struct Case {
        std::vector<std::string> preferred;
        char const* locale;
        // Tells a match from the fallback where both end in "en": "EN-GB" stores "en", while "C"
        // stores nothing.
        std::optional<std::string> stored;
    };
    // Only the first preference counts: { "ja", "de" } falls back to "en" although "de" further
    // down would match. Case, region and encoding are ignored, so "pt_BR.UTF-8" gives "pt".
    std::vector<Case> const cases {
        { { "pt_BR.UTF-8" }, "pt", "pt" },
        { { "EN-GB" }, "en", "en" },
        { { "de_DE.UTF-8", "fr" }, "de", "de" },
        { { "zh_Hans" }, "en", std::nullopt },
        { { "C" }, "en", std::nullopt },
        { { "POSIX" }, "en", std::nullopt },
        { { "ja", "de" }, "en", std::nullopt },
        { {}, "en", std::nullopt },
    };
    for (auto const& c : cases) {
        // Makes each case a first start; a language stored by the case before would take
        // precedence over the preferred ones.
        std::filesystem::remove(fixture.data_json());
        start(c.preferred);
        EXPECT_EQ(*quarvel::translations::current_locale(), c.locale) << c.preferred.size();
        EXPECT_EQ(stored().language, c.stored) << c.locale;
    }
}

TEST_F(Startup, StoredLanguageAndInstallIdStayAsTheyAre)
{
    Storage storage;
    storage.install_id = "0000111122223333";
    // "ja" is not matched as a system language, yet once stored it is honoured, and it wins over
    // the preferred "de_DE".
    storage.language = "ja";
    store(storage);
    auto before = read_text(fixture.data_json());
    auto application = start({ "de_DE" });
    EXPECT_EQ(*quarvel::translations::current_locale(), "ja");
    EXPECT_EQ(application->storage.install_id, "0000111122223333");
    // Nothing changed, so nothing was written.
    EXPECT_EQ(read_text(fixture.data_json()), before);
}

TEST_F(Startup, ADamagedFileIsKeptAsideAndWhatReadsIsKept)
{
    // The object is complete and only the text after its closing brace is invalid, so its members
    // can still be read. The id "x" is unlike a generated one, which shows that any id that reads
    // is kept.
    std::string const damaged = R"({"install_id":"x","files":["/kept.docx"],"language":"de"} trailing)";
    write_text(fixture.data_json(), damaged);
    auto application = start();
    // An assertion rather than an expectation, because the next lines index both entries.
    ASSERT_EQ(fixture.printed.size(), 2u);
    EXPECT_TRUE(fixture.printed[0].starts_with("Error reading storage: "));
    EXPECT_TRUE(fixture.printed[0].ends_with(", refreshing."));
    EXPECT_TRUE(fixture.printed[1].starts_with("The damaged settings file is kept as " + fixture.data_json().string() + ".damaged-"));
    // No new install id, and the members that read survive the start-up's write.
    EXPECT_EQ(application->storage.install_id, "x");
    EXPECT_EQ(stored().install_id, "x");
    EXPECT_EQ(stored().files, std::vector<std::string> { "/kept.docx" });
    EXPECT_EQ(stored().language, "de");
    // Exactly one copy must exist, holding the damaged text byte for byte; the part of its name
    // after the prefix is left open.
    size_t kept = 0;
    for (auto const& entry : std::filesystem::directory_iterator(fixture.directory.path())) {
        if (entry.path().filename().string().starts_with("data.json.damaged-")) {
            ++kept;
            EXPECT_EQ(read_text(entry.path()), damaged);
        }
    }
    EXPECT_EQ(kept, 1u);
}

TEST_F(Startup, ReopensThePreviousRunOnlyAfterAnOrderlyExitAndWithoutPaths)
{
    Storage storage;
    storage.install_id = "id";
    storage.active_folder = "/work/matter";
    // Two panels, flattened in order behind the active folder: one folder, two documents and one
    // more make the four queued paths. The last lies outside the folder and is still reopened.
    storage.panels = { { "/work/matter/a.docx", "/work/matter/b.pdf" }, { "/elsewhere/c.doc" } };
    storage.clean_exit = true;

    store(storage);
    auto reopened = start();
    EXPECT_EQ(queued_paths(*reopened), (std::vector<std::string> { "/work/matter", "/work/matter/a.docx", "/work/matter/b.pdf", "/elsewhere/c.doc" }));
    EXPECT_EQ(reopened->loader.files_to_open[1], (QueuedFile { "a.docx", "/work/matter/a.docx" }));
    // The flag is cleared in the file before anything reopens: a crash while reopening does
    // not reopen the same again at the next start.
    EXPECT_FALSE(stored().clean_exit);
    EXPECT_FALSE(reopened->storage.clean_exit);

    // The start above cleared clean_exit in the file. Storing it as true again makes the given
    // path the only reason that nothing from the previous run is queued.
    store(storage);
    auto with_path = start({}, { "/given.docx" });
    EXPECT_EQ(queued_paths(*with_path), std::vector<std::string> { "/given.docx" });

    storage.clean_exit = false;
    store(storage);
    auto after_crash = start();
    EXPECT_TRUE(after_crash->loader.files_to_open.empty());
}

// A run that ended out of order (killed, crashed) after its start-up comes back as an orderly
// one does, without the documents whose unsaved edits are offered first; one that ended while
// it was still reopening is not reopened again.
TEST_F(Startup, ReopensARunThatEndedAfterItsStartUpAndOffersItsUnsavedWork)
{
    Storage storage;
    storage.install_id = "id";
    storage.active_folder = "/work/matter";
    storage.panels = { { "/work/matter/a.docx", "/work/matter/b.docx" } };
    // With the flag false in both cases, the settled mark of the recovery run alone decides
    // whether anything reopens.
    storage.clean_exit = false;
    auto const recovery = fixture.directory.path() / "recovery";
    struct Case {
        bool settled;
        std::vector<std::string> queued;
    };
    // When settled, b.docx is missing from the queue because the recovery folder holds an unsaved
    // version of it, and only the folder and a.docx come back.
    Case const cases[] = {
        { true, { "/work/matter", "/work/matter/a.docx" } },
        { false, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.settled ? "settled" : "ended while reopening");
        // Clears what the previous case left, so that each start finds just the one run made
        // below.
        std::filesystem::remove_all(recovery);
        {
            // The inner block destroys this run object before the application starts on the same
            // folder.
            auto ended = quarvel::document::RecoveryRun::create(recovery.string(), "0.2.42", 1).release_value();
            quarvel::document::RecoveryEntry entry;
            entry.name = "b.docx";
            entry.original = "/work/matter/b.docx";
            ASSERT_FALSE(ended->keep(1, entry, "kept").is_error());
            if (c.settled) {
                ASSERT_FALSE(ended->mark_settled().is_error());
            }
        }
        store(storage);
        // Built directly because start() has no parameter for the recovery folder.
        auto application = Application::create(
            StartupContext {
                .services = doubles.services(fixture.credentials),
                .settings_directory = fixture.directory.string(),
                .print = [](std::string_view) {},
                .recovery_folder = recovery.string(),
            },
            {});
        EXPECT_EQ(queued_paths(*application), c.queued);
        // The offer is asked either way.
        EXPECT_EQ(doubles.dialogs.shown_title(), "Recover Unsaved Changes");
        // The doubles serve both cases, so the dialog is answered before the next start shows its
        // own.
        doubles.dialogs.answer(std::nullopt);
    }
}

TEST_F(Startup, QueuedFilesNameTheirLastComponent)
{
    auto application = start({}, { "/a/b.docx", "/", "/a/folder/", "relative.pdf" });
    // A trailing slash does not count, so "/a/folder/" is named "folder"; the root has no
    // component and gets an empty name. The paths themselves stay as given.
    std::vector<QueuedFile> expected { { "b.docx", "/a/b.docx" }, { "", "/" }, { "folder", "/a/folder/" }, { "relative.pdf", "relative.pdf" } };
    EXPECT_EQ(application->loader.files_to_open, expected);
}

TEST_F(Startup, OrderlyExitRecordsTheCleanExit)
{
    auto application = start();
    EXPECT_FALSE(stored().clean_exit);
    application->exit();
    EXPECT_TRUE(stored().clean_exit);
}

TEST_F(Startup, DisplaySwitchesFollowTheSettings)
{
    Storage storage;
    storage.install_id = "id";
    storage.dark_mode = true;
    storage.blackline_mode = true;
    store(storage);
    auto dark = start();
    EXPECT_EQ(dark->display_mode(), quarvel::rendering::DarkMode::On);
    EXPECT_EQ(dark->blackline_mode(), quarvel::comparison::BlacklineMode::On);
    storage.dark_mode = false;
    storage.blackline_mode = false;
    store(storage);
    // The first application is still alive here, which lets the last check show that a second
    // start with other settings leaves its mode alone.
    auto light = start();
    EXPECT_EQ(light->display_mode(), quarvel::rendering::DarkMode::Off);
    EXPECT_EQ(light->blackline_mode(), quarvel::comparison::BlacklineMode::Off);
    // Each application keeps its own: the modes are no longer shared by the process.
    EXPECT_EQ(dark->display_mode(), quarvel::rendering::DarkMode::On);
}

TEST_F(Startup, ClosingTheFolderForgetsItsPanesButNotTheRecentLists)
{
    auto application = start();
    // Set in memory only; the expectations below read the file, so close_folder() has to write the
    // storage itself.
    application->storage.active_folder = "/work";
    application->storage.folders = { "/work" };
    application->storage.panels = { { "/work/a.docx" } };
    // A file still waiting to be opened must go as well, or it would turn up after its folder was
    // closed.
    application->loader.pending_files->files.push_back({ "/work/b.docx", std::nullopt, true });
    application->close_folder();
    auto file = stored();
    EXPECT_EQ(file.active_folder, std::nullopt);
    EXPECT_TRUE(file.panels.empty());
    EXPECT_EQ(file.folders, std::vector<std::string> { "/work" });
    EXPECT_TRUE(application->loader.pending_files->files.empty());
}

TEST(InterfaceLanguage, MatchesTheFirstPreferredLanguage)
{
    struct Case {
        std::vector<std::string> preferred;
        std::optional<std::string> code;
    };
    // The language part must equal an offered code, with no aliases: "no" matches and "nb_NO" does
    // not. Too short, empty or non-UTF-8 input yields no match instead of an error.
    std::vector<Case> const cases {
        { { "de_DE.UTF-8" }, "de" },
        { { "NL" }, "nl" },
        { { "uk_UA" }, "uk" },
        { { "no" }, "no" },
        { { "nb_NO" }, std::nullopt },
        { { "x" }, std::nullopt },
        { { "" }, std::nullopt },
        { { "\xff\xfe" }, std::nullopt },
        { { "ja_JP", "de" }, std::nullopt },
        { {}, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(InterfaceLanguage::match_offered(c.preferred), c.code) << (c.preferred.empty() ? "(none)" : c.preferred[0]);
}

TEST(InterfaceLanguage, ReadsTheLocaleVariablesInOrder)
{
    // The final 1 overwrites values from the environment the tests run in. LANGUAGE is split at
    // colons and its empty part dropped, the empty LC_ALL adds nothing, and LC_MESSAGES and LANG
    // follow, giving five entries.
    setenv("LANGUAGE", "fr_CA:fr::en", 1);
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_EQ(InterfaceLanguage::preferred_languages(), (std::vector<std::string> { "fr_CA", "fr", "en", "de_DE.UTF-8", "C.UTF-8" }));
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(InterfaceLanguage::preferred_languages(), std::vector<std::string> { "C.UTF-8" });
    // The environment belongs to the whole process, so the last variable is removed too.
    unsetenv("LANG");
}
