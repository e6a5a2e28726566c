#include "ProgramWindowFixture.h"

#include "document/Recovery.h"
#include "docx/parts/ArchiveWriter.h"
#include "docx/parts/Docx.h"
#include "platform/MemoryCredentialStore.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/storage/StorageReader.h"
#include "stdx/Hex.h"
#include "stdx/SipHash.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/stat.h>

// Unsaved work when the program is ended from outside: a signal, the X server gone, kill -9;
// the next start offers it back, and what a recovery copy holds never replaces a file unasked.
class RecoveryWindow : public quarvel::test::ProgramWindow {
protected:
    static constexpr char const* agreement = "docx/legal/common-paper-mutual-nda.docx";

    std::filesystem::path data_folder() const { return home.path() / "data" / "com.Quarvel-Zivoz.quarvel"; }
    std::filesystem::path recovery_folder() const { return data_folder() / "recovery"; }

    // The copies the runs' indexes list: what the next start offers.
    std::vector<std::filesystem::path> copies() const
    {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (auto const& run : std::filesystem::directory_iterator(recovery_folder(), error)) {
            if (!run.path().filename().string().starts_with("run-"))
                continue;
            auto index = quarvel::document::RecoveryIndex::parse(quarvel::test::read_text(run.path() / "index.json"));
            if (index.is_error())
                continue;
            for (auto const& entry : index->documents)
                found.push_back(run.path() / entry.copy);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Whether a copy's body holds the text, read with our reader.
    bool a_copy_holds(std::string_view text) const
    {
        for (auto const& copy : copies()) {
            auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(copy));
            auto read = quarvel::document::load_docx(copy.string(), bytes);
            if (!read.is_error() && read->plain_text().find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Waits until `done` holds, looking again whenever the recovery folder or a run's folder
    // changes (and every half second besides); false when the patience ran out.
    bool wait_for(std::function<bool()> const& done, std::chrono::seconds patience = std::chrono::seconds(60)) const
    {
        int fd = inotify_init1(IN_CLOEXEC);
        auto const deadline = std::chrono::steady_clock::now() + patience;
        bool held = false;
        while (!(held = done())) {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            uint32_t const events = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE;
            inotify_add_watch(fd, data_folder().c_str(), events);
            inotify_add_watch(fd, recovery_folder().c_str(), events);
            std::error_code error;
            for (auto const& run : std::filesystem::directory_iterator(recovery_folder(), error))
                inotify_add_watch(fd, run.path().c_str(), events);
            pollfd ready { fd, POLLIN, 0 };
            if (poll(&ready, 1, int(std::min<long long>(left, 500))) > 0) {
                char buffer[4096];
                (void)read(fd, buffer, sizeof buffer);
            }
        }
        close(fd);
        return held;
    }

    void signal_script() const { quarvel::test::write_text(home.path() / "go", "go"); }

    // Types one word, shows it, waits for the test's word, types a second and shows it.
    std::string two_words_script(std::string const& first, std::string const& second) const
    {
        return "wait laid-out\n"
               "text "
            + first + "\nwait laid-out\nscreenshot " + shot("first.png") + "\nwait file " + (home.path() / "go").string() + "\ntext " + second
            + "\nwait laid-out\nscreenshot " + shot("typed.png") + "\n";
    }

    // Runs the program on the user's file until both words are typed and the first is in a
    // recovery copy; the program is left running.
    std::optional<pid_t> type_two_words(std::filesystem::path const& file)
    {
        auto program = start({ file.string() }, two_words_script("Qfirst", "Qsecond"));
        if (!program)
            return std::nullopt;
        EXPECT_TRUE(quarvel::test::wait_for_file(home.path() / "first.png"));
        EXPECT_TRUE(wait_for([&] { return a_copy_holds("Qfirst"); })) << "no copy after the first edit";
        signal_script();
        EXPECT_TRUE(quarvel::test::wait_for_file(home.path() / "typed.png"));
        return program;
    }

    // A start without files: the copy is offered, "Recover" clicked; the model is written to
    // snapshot.docx, then the script goes on with `then`.
    int recover_then(std::string const& then)
    {
        std::filesystem::remove(home.path() / "go");
        return run(std::vector<std::string> {},
            "wait dialog Recover Unsaved Changes\n"
            "click-item Recover\n"
            "wait no-dialog\n"
            "wait laid-out\n"
            "snapshot "
                + shot("snapshot.docx") + "\n" + then);
    }

    std::string snapshot_text() const { return saved_text(home.path() / "snapshot.docx"); }

    void new_display()
    {
        auto xvfb = quarvel::test::find_in_path("Xvfb");
        ASSERT_TRUE(xvfb);
        std::string problem;
        auto started = quarvel::test::VirtualDisplay::start(*xvfb, problem);
        ASSERT_TRUE(started) << problem;
        display.emplace(std::move(*started));
    }
};

// SIGTERM (a logout, a shutdown) writes what was typed since the last copy; the next start
// offers it, and Recover brings it back as unsaved edits of the user's file, which stays as
// it was until the user saves.
TEST_F(RecoveryWindow, ASigtermKeepsTheTypedTextForTheNextStart)
{
    auto const file = own_copy(agreement);
    std::string const original = quarvel::test::read_text(file);
    auto program = type_two_words(file);
    ASSERT_TRUE(program);
    kill(*program, SIGTERM);
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(60)), 0);
    EXPECT_TRUE(a_copy_holds("QsecondQfirst") || a_copy_holds("QfirstQsecond")) << "the text typed after the last copy was lost";
    EXPECT_EQ(quarvel::test::read_text(file), original);

    auto second = start({}, "wait dialog Recover Unsaved Changes\n"
                            "click-item Recover\n"
                            "wait no-dialog\n"
                            "wait laid-out\n"
                            "snapshot "
            + shot("snapshot.docx") + "\nscreenshot " + shot("recovered.png") + "\nwait file " + (home.path() / "save").string()
            + "\nkey Ctrl+S\n"
              "wait laid-out\n"
              "close\n");
    ASSERT_TRUE(second);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "recovered.png"));
    EXPECT_EQ(quarvel::test::read_text(file), original) << "recovering wrote over the user's file";
    quarvel::test::write_text(home.path() / "save", "save");
    ASSERT_EQ(quarvel::test::wait_for_exit(*second, std::chrono::seconds(120)), 0);
    auto const recovered = snapshot_text();
    EXPECT_NE(recovered.find("Qfirst"), std::string::npos) << recovered;
    EXPECT_NE(recovered.find("Qsecond"), std::string::npos) << recovered;
    // Saved when the user asked, into the user's own file; the copy went with the save.
    EXPECT_NE(saved_text(file).find("Qsecond"), std::string::npos);
    EXPECT_TRUE(copies().empty());
}

// The X server killed under the program: the copies are written before Xlib ends the
// process, and a start on a new display recovers them.
TEST_F(RecoveryWindow, AnXServerKilledUnderTheProgramKeepsTheTypedText)
{
    auto const file = own_copy(agreement);
    std::string const original = quarvel::test::read_text(file);
    auto program = type_two_words(file);
    ASSERT_TRUE(program);
    display->kill_server();
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(60)), 1);
    EXPECT_TRUE(a_copy_holds("QsecondQfirst") || a_copy_holds("QfirstQsecond")) << "the text typed after the last copy was lost";

    new_display();
    ASSERT_EQ(recover_then("close\nwait dialog\nclick-item Don't Save\n"), 0);
    auto const recovered = snapshot_text();
    EXPECT_NE(recovered.find("Qsecond"), std::string::npos) << recovered;
    EXPECT_EQ(quarvel::test::read_text(file), original);
    // Don't Save gave the edits up: no copy is left to offer.
    EXPECT_TRUE(copies().empty());
}

// kill -9 gives the program no word: the copy written in the background, at most the
// interval behind, is what the next start recovers; that start also brings the library back,
// as after an orderly exit.
TEST_F(RecoveryWindow, AKill9LosesAtMostTheIntervalOfEditing)
{
    extra_environment = { { "QUARVEL_RECOVERY_INTERVAL", "1" } };
    auto const library = home.path() / "library";
    std::filesystem::create_directories(library);
    auto const file = library / "Contract.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file(agreement), file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), library / "Other.docx");
    auto program = start({ library.string(), file.string() }, two_words_script("Qfirst", "Qsecond"));
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "first.png"));
    signal_script();
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "typed.png"));
    EXPECT_TRUE(wait_for([&] { return a_copy_holds("Qsecond"); }, std::chrono::seconds(30))) << "the copy did not follow the edits";
    kill(*program, SIGKILL);
    (void)quarvel::test::wait_for_exit(*program);

    ASSERT_EQ(recover_then("wait library\nclose\nwait dialog\nclick-item Don't Save\n"), 0);
    auto const recovered = snapshot_text();
    EXPECT_NE(recovered.find("Qfirst"), std::string::npos) << recovered;
    EXPECT_NE(recovered.find("Qsecond"), std::string::npos) << recovered;
}

namespace {

// The panes of the settings file as it stands; none when it does not read.
std::vector<std::vector<std::string>> stored_panes(std::filesystem::path const& data_folder)
{
    auto stored = quarvel::app::StorageReader::from_json(quarvel::test::read_text(data_folder / "data.json"));
    return stored.is_error() ? std::vector<std::vector<std::string>> {} : stored.value().panels;
}

bool holds_path(std::vector<std::vector<std::string>> const& panes, std::string const& path)
{
    return std::any_of(panes.begin(), panes.end(), [&](auto const& pane) { return std::find(pane.begin(), pane.end(), path) != pane.end(); });
}

}

// Tabs reopened after a kill -9 are this start's own: once the user closed them and left by
// File > Exit, the next start reopens none of them, and the settings file never keeps the
// killed run's pane beside the reopened one, whatever the reopened pane holds: the documents in
// the order they were read (the larger one last), or without one whose file went meanwhile.
TEST_F(RecoveryWindow, TabsClosedAfterAKill9StayClosed)
{
    struct Case {
        char const* what;
        // Removed after the kill.
        bool one_gone;
    };
    Case const cases[] = {
        { "the documents reopened in another order", false },
        { "a document of the pane gone since", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(data_folder() / "data.json");
        {
            quarvel::platform::MemoryCredentialStore credentials;
            quarvel::app::SettingsFile settings(data_folder().string(), credentials);
            quarvel::app::Storage storage;
            storage.install_id = "0123456789abcdef";
            settings.write(storage);
        }
        std::filesystem::remove_all(recovery_folder());
        for (auto const* name : { "restored.png", "go" })
            std::filesystem::remove(home.path() / name);
        auto const sow = own_copy("docx/legal/common-paper-statement-of-work.docx", "sow.docx");
        auto const amendment = own_copy("docx/legal/common-paper-amendment.docx", "amendment.docx");
        auto const gone = own_copy("docx/mammoth/single-paragraph.docx", "gone.docx");
        std::vector<std::string> opened { sow.string(), amendment.string() };
        if (c.one_gone)
            opened.push_back(gone.string());
        auto program = start(opened, "wait laid-out\nwait file " + (home.path() / "never").string() + "\n");
        ASSERT_TRUE(program);
        // Stored, and past its start-up: the next start reopens what it had open.
        auto settled = [&] {
            std::error_code error;
            for (auto const& run : std::filesystem::directory_iterator(recovery_folder(), error)) {
                auto index = quarvel::document::RecoveryIndex::parse(quarvel::test::read_text(run.path() / "index.json"));
                if (!index.is_error() && index->settled)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(wait_for([&] { return stored_panes(data_folder()) == std::vector<std::vector<std::string>> { opened } && settled(); })) << "the panes were not stored";
        kill(*program, SIGKILL);
        (void)quarvel::test::wait_for_exit(*program);
        if (c.one_gone)
            std::filesystem::remove(gone);

        // The next start reopens them; the user closes both and leaves through the menu.
        auto const restored = home.path() / "restored.png";
        auto const go = home.path() / "go";
        auto second = start({}, "wait laid-out\nscreenshot " + restored.string() + "\nwait file " + go.string()
                + "\nclick-item tab sow.docx\nwait focused sow.docx\nkey Ctrl+F4\nwait gone tab sow.docx\n"
                  "wait focused amendment.docx\nkey Ctrl+F4\nwait gone tab amendment.docx\n"
                  "click-item File\nclick-item Exit\n");
        ASSERT_TRUE(second);
        ASSERT_TRUE(quarvel::test::wait_for_file(restored)) << "the documents were not reopened";
        auto const reopened = stored_panes(data_folder());
        EXPECT_EQ(reopened.size(), 1u) << "the killed run's pane was kept beside the reopened one";
        EXPECT_TRUE(holds_path(reopened, sow.string()) && holds_path(reopened, amendment.string()));
        // In the order they were stored, whichever loaded first.
        if (!reopened.empty()) {
            EXPECT_EQ(reopened.front(), (std::vector<std::string> { sow.string(), amendment.string() }));
        }
        quarvel::test::write_text(go, "");
        ASSERT_EQ(quarvel::test::wait_for_exit(*second, std::chrono::seconds(120)), 0);
        auto const at_exit = stored_panes(data_folder());
        EXPECT_FALSE(holds_path(at_exit, sow.string()) || holds_path(at_exit, amendment.string())) << "closed tabs stayed in the settings file";

        // A start after that orderly exit reopens neither: a new document is all there is.
        ASSERT_EQ(run(std::vector<std::string> {}, "key Ctrl+N\nwait laid-out\nclose\n"), 0);
        auto const third = stored_panes(data_folder());
        EXPECT_FALSE(holds_path(third, sow.string()) || holds_path(third, amendment.string())) << "closed tabs came back";
    }
}

// A recovered document that cannot be saved over its file, an entry of a .zip library or a
// file gone since, is saved where it came from: after a kill -9 and a start with another
// library, Ctrl+S opens Save As in the archive's folder (or the gone file's), proposing its
// name, and Enter writes it there, with no question about the library's file of that name.
TEST_F(RecoveryWindow, ARecoveredDocumentIsSavedWhereItCameFrom)
{
    extra_environment = { { "QUARVEL_RECOVERY_INTERVAL", "1" } };
    std::string const amendment = quarvel::test::read_text(quarvel::test::shared_corpus_file("docx/legal/common-paper-amendment.docx"));
    std::string archive;
    {
        auto writer = quarvel::docx::ArchiveWriter::create();
        ASSERT_FALSE(writer.is_error());
        ASSERT_FALSE(writer->add("common-paper-amendment.docx", amendment).is_error());
        auto bytes = writer->finish();
        ASSERT_FALSE(bytes.is_error());
        archive = bytes.release_value();
    }
    struct Case {
        char const* what;
        bool from_archive;
    };
    Case const cases[] = {
        { "an entry of a .zip library", true },
        { "a file gone since", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(recovery_folder());
        auto const case_folder = home.path() / (c.from_archive ? "zip-case" : "gone-case");
        auto const origin = case_folder / "lib";
        auto const other_library = case_folder / "w";
        std::filesystem::create_directories(origin);
        std::filesystem::create_directories(other_library);
        // The other library holds an unrelated file of the same name.
        auto const unrelated = other_library / "common-paper-amendment.docx";
        std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), unrelated);
        std::string const unrelated_bytes = quarvel::test::read_text(unrelated);
        auto const zip = origin / "matter.zip";
        auto const original = origin / "common-paper-amendment.docx";
        std::string first_script = "wait laid-out\ntext Qkept\nwait laid-out\nwait file " + (home.path() / "never").string() + "\n";
        std::optional<pid_t> program;
        if (c.from_archive) {
            quarvel::test::write_text(zip, archive);
            program = start({ zip.string() }, "wait library\nclick-item library common-paper-amendment.docx\nwait focused common-paper-amendment.docx\n" + first_script);
        } else {
            quarvel::test::write_text(original, amendment);
            program = start({ original.string() }, first_script);
        }
        ASSERT_TRUE(program);
        ASSERT_TRUE(wait_for([&] { return a_copy_holds("Qkept"); })) << "no copy after the edit";
        kill(*program, SIGKILL);
        (void)quarvel::test::wait_for_exit(*program);
        if (!c.from_archive)
            std::filesystem::remove(original);

        ASSERT_EQ(run(other_library.string(),
                      "wait dialog Recover Unsaved Changes\n"
                      "click-item Recover\n"
                      "wait no-dialog\n"
                      "wait focused common-paper-amendment.docx\n"
                      "key Ctrl+S\n"
                      "wait dialog Save As\n"
                      "wait text-field\n"
                      "key Enter\n"
                      "wait no-dialog\n"
                      "wait laid-out\n"
                      "close\n"),
            0)
            << "Save As did not start where the document came from";
        ASSERT_TRUE(std::filesystem::exists(original));
        EXPECT_NE(saved_text(original).find("Qkept"), std::string::npos);
        EXPECT_EQ(quarvel::test::read_text(unrelated), unrelated_bytes);
        if (c.from_archive) {
            EXPECT_EQ(quarvel::test::read_text(zip), archive) << "the archive was written";
        }
    }
}

// A long document's copy, its document part several megabytes written into the file piece by
// piece, is whole: after a kill -9 the next start brings back all of it with the typed word.
TEST_F(RecoveryWindow, ALongDocumentsCopyComesBackWhole)
{
    extra_environment = { { "QUARVEL_RECOVERY_INTERVAL", "1" } };
    auto const file = home.path() / "Long.docx";
    {
        auto source = quarvel::docx::Docx::open(quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/legal/common-paper-design-partner-agreement.docx")));
        ASSERT_FALSE(source.is_error()) << source.error().chain();
        auto& children = source->document.body.children;
        size_t const original = children.size();
        for (int copy = 1; copy < 20; ++copy) {
            for (size_t i = 0; i < original; ++i)
                children.push_back(children[i].clone());
        }
        ASSERT_FALSE(source->save(file).is_error());
    }
    std::string const before = saved_text(file);
    auto program = start({ file.string() }, "wait laid-out\ntext Qlong\nwait laid-out\nscreenshot " + shot("typed.png") + "\n");
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "typed.png"));
    ASSERT_TRUE(wait_for([&] { return a_copy_holds("Qlong"); })) << "no copy after the edit";
    auto const copy = copies();
    ASSERT_EQ(copy.size(), 1u);
    auto const package = quarvel::docx::Docx::open(quarvel::test::read_file(copy[0]));
    ASSERT_FALSE(package.is_error()) << package.error().chain();
    EXPECT_GT(package->archive->find("word/document.xml")->size, 2u << 20);
    kill(*program, SIGKILL);
    (void)quarvel::test::wait_for_exit(*program);

    ASSERT_EQ(recover_then("close\nwait dialog\nclick-item Don't Save\n"), 0);
    auto const recovered = snapshot_text();
    EXPECT_NE(recovered.find("Qlong"), std::string::npos);
    EXPECT_EQ(recovered.size(), before.size() + 5);
}

// Discard removes the copy; the user's file opens as it is on disk.
TEST_F(RecoveryWindow, DiscardRemovesTheCopy)
{
    auto const file = own_copy(agreement);
    std::string const original = quarvel::test::read_text(file);
    auto program = type_two_words(file);
    ASSERT_TRUE(program);
    kill(*program, SIGTERM);
    ASSERT_EQ(quarvel::test::wait_for_exit(*program), 0);
    ASSERT_FALSE(copies().empty());

    ASSERT_EQ(run(std::vector<std::string> {},
                  "wait dialog Recover Unsaved Changes\n"
                  "click-item Discard\n"
                  "wait no-dialog\n"
                  "wait laid-out\n"
                  "snapshot "
                      + shot("snapshot.docx") + "\nclose\n"),
        0);
    EXPECT_TRUE(copies().empty());
    EXPECT_EQ(snapshot_text().find("Qfirst"), std::string::npos) << "the file did not open as it is";
    EXPECT_EQ(quarvel::test::read_text(file), original);
}

// A document saved, or closed without saving, drops its copy at once: a kill -9 right after
// leaves nothing to offer.
TEST_F(RecoveryWindow, SavingOrClosingWithoutSavingDropsTheCopy)
{
    struct Case {
        char const* name;
        char const* steps;
    };
    Case const cases[] = {
        { "saved", "key Ctrl+S\nwait laid-out\n" },
        { "closed without saving", "key Ctrl+F4\nwait dialog\nclick-item Don't Save\nwait no-dialog\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const file = own_copy(agreement);
        std::filesystem::remove(home.path() / "go");
        std::filesystem::remove(home.path() / "typed.png");
        std::filesystem::remove(home.path() / "done.png");
        auto program = start({ file.string() },
            "wait laid-out\ntext Qtyped\nwait laid-out\nscreenshot " + shot("typed.png") + "\nwait file " + (home.path() / "go").string() + "\n" + c.steps
                + "screenshot " + shot("done.png") + "\n");
        ASSERT_TRUE(program);
        ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "typed.png"));
        ASSERT_TRUE(wait_for([&] { return a_copy_holds("Qtyped"); }));
        signal_script();
        ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "done.png"));
        EXPECT_TRUE(wait_for([&] { return copies().empty(); }, std::chrono::seconds(20))) << "the copy stayed";
        kill(*program, SIGKILL);
        (void)quarvel::test::wait_for_exit(*program);
        EXPECT_TRUE(copies().empty());
    }
}

// A file changed on disk since the copy's document read it is not written over by Save
// after Recover: Save asks first, and Cancel leaves the other program's file as it is.
TEST_F(RecoveryWindow, ARecoveredCopyNeverReplacesAChangedFileUnasked)
{
    auto const file = own_copy(agreement);
    auto program = type_two_words(file);
    ASSERT_TRUE(program);
    kill(*program, SIGTERM);
    ASSERT_EQ(quarvel::test::wait_for_exit(*program), 0);
    // Another program writes the file meanwhile.
    auto const fresh = home.path() / "fresh.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx"), fresh);
    std::filesystem::permissions(fresh, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::rename(fresh, file);
    std::string const theirs = quarvel::test::read_text(file);

    // The file changed since the copy's document read it: the user is asked which to keep,
    // and Save asks again before it writes over the other program's file.
    ASSERT_EQ(recover_then("wait dialog File changed\n"
                           "click-item Keep Mine\n"
                           "wait no-dialog\n"
                           "key Ctrl+S\n"
                           "wait dialog Save\n"
                           "click-item Cancel\n"
                           "wait no-dialog\n"
                           "close\n"
                           "wait dialog\n"
                           "click-item Don't Save\n"),
        0);
    EXPECT_NE(snapshot_text().find("Qsecond"), std::string::npos);
    EXPECT_EQ(quarvel::test::read_text(file), theirs);
}

namespace {

// Every file below a folder with its bytes and mode, to tell that nothing was touched.
std::map<std::string, std::pair<std::string, unsigned>> recovery_folder_contents(std::filesystem::path const& root)
{
    std::map<std::string, std::pair<std::string, unsigned>> found;
    struct stat info {};
    if (::lstat(root.c_str(), &info) != 0)
        return found;
    // The folder itself is made private; what is in it stays as it is.
    if (!S_ISDIR(info.st_mode))
        found[root.string()] = { quarvel::test::read_text(root), info.st_mode & 07777 };
    std::error_code error;
    if (!S_ISDIR(info.st_mode))
        return found;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, error)) {
        if (::lstat(entry.path().c_str(), &info) == 0)
            found[entry.path().string()] = { S_ISREG(info.st_mode) ? quarvel::test::read_text(entry.path()) : std::string(), info.st_mode & 07777 };
    }
    return found;
}

}

// A recovery folder that is damaged, unreadable, full or from another version is reported
// and left as it is; the start goes on, and the document opens.
TEST_F(RecoveryWindow, ABadRecoveryFolderIsReportedAndLeftAlone)
{
    auto const copy_bytes = quarvel::test::read_text(quarvel::test::shared_corpus_file(agreement));
    auto index_for = [&](std::string_view copy, int64_t version) {
        quarvel::document::RecoveryIndex index;
        index.program = "0.2.42";
        quarvel::document::RecoveryEntry entry;
        entry.copy = copy;
        entry.name = "nda.docx";
        entry.original = (home.path() / "gone.docx").string();
        entry.size = copy_bytes.size();
        entry.hash = quarvel::stdx::hex_u64(quarvel::stdx::siphash13_length_prefixed(copy_bytes));
        index.documents.push_back(entry);
        auto text = index.to_json();
        if (version != index.version) {
            auto at = text.find("\"version\":1");
            text.replace(at, 11, "\"version\":" + std::to_string(version));
        }
        return text;
    };
    struct Case {
        char const* name;
        std::function<void(std::filesystem::path const& recovery)> make;
        char const* status;
        char const* typed { nullptr };
        char const* fault { nullptr };
    };
    Case const cases[] = {
        { "a garbage index",
            [&](auto const& recovery) {
                quarvel::test::write_text(recovery / "run-00000000000000c1" / "index.json", "{\"format\":\"quarvel-recov\x01\xff");
                quarvel::test::write_text(recovery / "run-00000000000000c1" / "1.docx", copy_bytes);
            },
            "is damaged" },
        { "a truncated copy",
            [&](auto const& recovery) {
                quarvel::test::write_text(recovery / "run-00000000000000c2" / "index.json", index_for("1.docx", 1));
                quarvel::test::write_text(recovery / "run-00000000000000c2" / "1.docx", copy_bytes.substr(0, copy_bytes.size() / 2));
            },
            "is damaged" },
        { "an unreadable run folder",
            [&](auto const& recovery) {
                quarvel::test::write_text(recovery / "run-00000000000000c3" / "index.json", index_for("1.docx", 1));
                quarvel::test::write_text(recovery / "run-00000000000000c3" / "1.docx", copy_bytes);
                // Even where permissions do not bind (CI runs as root), a folder whose mode
                // shuts its owner out is not read.
                std::filesystem::permissions(recovery / "run-00000000000000c3", std::filesystem::perms::none);
            },
            "its mode shuts its owner out" },
        { "a run of another version",
            [&](auto const& recovery) {
                quarvel::test::write_text(recovery / "run-00000000000000c4" / "index.json", index_for("1.docx", 2));
                quarvel::test::write_text(recovery / "run-00000000000000c4" / "1.docx", copy_bytes);
            },
            "another version of Quarvel" },
        { "a file where the folder should be",
            [&](auto const& recovery) {
                std::filesystem::remove_all(recovery);
                quarvel::test::write_text(recovery, "not a folder");
            },
            "Not a folder: \"" },
        { "a copy that cannot be written", [](auto const&) {}, "Unsaved changes cannot be kept for recovery", "Qtyped", "recovery=nda" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(recovery_folder());
        std::filesystem::create_directories(recovery_folder());
        c.make(recovery_folder());
        auto const before = recovery_folder_contents(recovery_folder());
        extra_environment.clear();
        if (c.fault)
            extra_environment.push_back({ "QUARVEL_INJECT_FAULT", c.fault });
        auto const file = own_copy(agreement, "nda.docx");
        std::string script;
        if (c.typed)
            script = std::string("wait laid-out\ntext ") + c.typed + "\nwait laid-out\nwait status " + c.status + "\n";
        else
            script = std::string("wait message ") + c.status + "\nkey Enter\nwait no-dialog\nwait laid-out\n";
        // Typed text is given up, so that no question waits at the close.
        if (c.typed)
            script += "close\nwait dialog\nclick-item Don't Save\n";
        else
            script += "close\n";
        EXPECT_EQ(run(file.string(), script), 0);
        if (!c.fault) {
            EXPECT_EQ(recovery_folder_contents(recovery_folder()), before) << "the recovery folder was not left as it was";
        }
        std::error_code error;
        std::filesystem::permissions(recovery_folder() / "run-00000000000000c3", std::filesystem::perms::owner_all, error);
    }
}

// An 800 MB recovery copy (sparse) whose bytes are not what its index kept: it is measured in
// pieces off the window's thread and refused without being held in memory: the window stays
// small and says the copy is damaged.
TEST_F(RecoveryWindow, AHugeDamagedCopyIsMeasuredInPiecesAndNeverHeldWhole)
{
    auto const copy_bytes = quarvel::test::read_text(quarvel::test::shared_corpus_file(agreement));
    quarvel::document::RecoveryIndex index;
    index.program = "0.2.42";
    quarvel::document::RecoveryEntry entry;
    entry.copy = "1.docx";
    entry.name = "nda.docx";
    entry.original = (home.path() / "gone.docx").string();
    entry.size = 800'000'000;
    entry.hash = quarvel::stdx::hex_u64(quarvel::stdx::siphash13_length_prefixed(copy_bytes));
    index.documents.push_back(entry);
    auto const run_folder = recovery_folder() / "run-00000000000000d1";
    std::filesystem::create_directories(run_folder);
    quarvel::test::write_text(run_folder / "index.json", index.to_json());
    quarvel::test::write_text(run_folder / "1.docx", copy_bytes);
    std::filesystem::resize_file(run_folder / "1.docx", 800'000'000);

    auto const answered = home.path() / "answered.png";
    auto const measured = home.path() / "measured";
    auto program = start({},
        "wait dialog Recover Unsaved Changes\n"
        "click-item Recover\n"
        "wait no-dialog\n"
        "wait status is damaged\n"
        "screenshot "
            + answered.string() + "\nwait file " + measured.string() + "\nclose\n");
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(answered, std::chrono::seconds(120)));
    auto const peak = quarvel::test::high_water_megabytes(*program);
    quarvel::test::write_text(measured, "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    ASSERT_TRUE(peak);
    EXPECT_LT(*peak, 600.0) << "the copy was held in memory";
    // The copy stays for the user to look at; nothing else was made of it.
    EXPECT_EQ(std::filesystem::file_size(run_folder / "1.docx"), 800'000'000u);
}

// Without a running credential store, the Settings panel says where the secrets are kept:
// under the assistant's token and in the document-management sign-in, before and after Save.
TEST_F(RecoveryWindow, WithoutACredentialStoreTheSettingsSayTheSecretsLastUntilQuarvelCloses)
{
    ASSERT_EQ(run(std::vector<std::string> {},
                  "click-item Settings\n"
                  "click-item ##provider\n"
                  "click-item Claude\n"
                  "pointer-item ##token_kept_in_memory\n"
                  "pointer-item ##dms_kept_in_memory\n"
                  "click-item ##dms_client_secret\n"
                  "text secret\n"
                  "click-item ##dms_user_name\n"
                  "text lawyer\n"
                  "click-item ##dms_password\n"
                  "text hunter2\n"
                  "click-item Save Sign-In\n"
                  "pointer-item Kept until Quarvel closes: no credential store is running.\n"
                  "close\n"),
        0);
}
