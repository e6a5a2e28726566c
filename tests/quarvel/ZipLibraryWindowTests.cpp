// A .zip library opened from a folder that holds something of the archive's name: the
// assistant's folder tools read the archive's entries, Save As starts beside the archive, and
// nothing of that folder is read, offered or written.

#include "ProgramWindowFixture.h"

#include "docx/parts/ArchiveWriter.h"
#include "support/ChatStubs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quarvel::test::LoopbackHttpServer;

class ZipLibraryWindow : public quarvel::test::ProgramWindow {
protected:
    static std::string provider_at(std::string const& url) { return quarvel::test::custom_provider(url); }

    // What the tools answered, in the order of the calls, from the provider's last request.
    static std::vector<std::string> tool_answers(quarvel::test::StubRequest const& request)
    {
        std::vector<std::string> answers;
        auto const body = nlohmann::json::parse(request.body);
        for (auto const& message : body["messages"]) {
            if (message["role"] == "tool")
                answers.push_back(message["content"]);
        }
        return answers;
    }

    static std::string zip_of(std::vector<std::pair<std::string, std::string>> const& entries)
    {
        auto writer = quarvel::docx::ArchiveWriter::create();
        EXPECT_FALSE(writer.is_error());
        for (auto const& [name, bytes] : entries)
            EXPECT_FALSE(writer->add(name, bytes).is_error()) << name;
        auto bytes = writer->finish();
        EXPECT_FALSE(bytes.is_error());
        return bytes.is_error() ? std::string() : bytes.release_value();
    }

    void fresh_settings() const
    {
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings((home.path() / "data" / "com.Quarvel-Zivoz.quarvel").string(), credentials);
        quarvel::app::Storage storage;
        storage.dark_mode = false;
        storage.install_id = "0123456789abcdef";
        // A write keeps what another instance left in the file: this one starts it anew.
        if (auto file = settings.path())
            std::filesystem::remove(*file);
        settings.write(storage);
    }

    // Every file below a folder with its bytes, by path relative to it.
    static std::map<std::string, std::string> files_below(std::filesystem::path const& folder)
    {
        std::map<std::string, std::string> files;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), folder).string()] = quarvel::test::read_text(entry.path());
        }
        return files;
    }
};

namespace {

enum class SameName : uint8_t {
    Folder,
    File,
    FolderLink,
    Nothing,
};

}

TEST_F(ZipLibraryWindow, TheAssistantAndSaveAsKeepToTheArchiveWhateverTheWorkingFolderHolds)
{
    std::string const document = quarvel::test::read_text(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"));
    std::string const zip = zip_of({ { "brief.docx", document }, { "notes.txt", "zip notes" } });
    struct Case {
        char const* what;
        SameName same;
        // Opened by its absolute path rather than by its name in the working folder.
        bool absolute;
    };
    Case const cases[] = {
        { "a folder of the archive's name", SameName::Folder, false },
        { "a file of the archive's name", SameName::File, false },
        { "a link of the archive's name to a folder", SameName::FolderLink, false },
        { "nothing of the archive's name, the archive named by its whole path", SameName::Nothing, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const work = home.path() / ("work-" + std::to_string(&c - cases));
        auto const elsewhere = home.path() / ("elsewhere-" + std::to_string(&c - cases));
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(elsewhere);
        quarvel::test::write_text(work / "matter.zip", zip);
        // The same-named folder holds a document of the archive's document's name, which Save
        // As must not offer to replace, and notes the tools must not read.
        auto const same = work / "matter";
        switch (c.same) {
        case SameName::Folder:
            quarvel::test::write_text(same / "notes.txt", "the folder's own notes");
            quarvel::test::write_text(same / "brief.docx", "an unrelated file");
            break;
        case SameName::File:
            quarvel::test::write_text(same, "a file named matter");
            break;
        case SameName::FolderLink:
            quarvel::test::write_text(elsewhere / "notes.txt", "notes elsewhere");
            quarvel::test::write_text(elsewhere / "brief.docx", "an unrelated file");
            std::filesystem::create_directory_symlink(elsewhere, same);
            break;
        case SameName::Nothing:
            break;
        }
        auto const before_same = c.same == SameName::File ? std::map<std::string, std::string> {} : files_below(c.same == SameName::Nothing ? elsewhere : same);
        auto const before_elsewhere = files_below(elsewhere);

        LoopbackHttpServer server(LoopbackHttpServer::scripted({
            quarvel::test::chat_tool_call("l1", "list_open_folder_files", "{}"),
            quarvel::test::chat_tool_call("r1", "read_open_folder_file", R"({"path":"notes.txt"})"),
            quarvel::test::chat_tool_call("r2", "read_open_folder_file", R"({"path":"brief.docx"})"),
            quarvel::test::chat_answer("Read."),
        }));
        std::string const script = "wait library\n" + provider_at(server.origin() + "/v1/chat/completions")
            + "key Ctrl+Shift+K\n"
              "wait text-field\n"
              "text What is in the folder?\n"
              "key Enter\n"
              "wait assistant-answer\n"
              "key Ctrl+Shift+K\n"
              "key Ctrl+Shift+L\n"
              "click-item library brief.docx\n"
              "wait focused brief.docx\n"
              "wait laid-out\n"
              // Save As proposes the document's name beside the archive: Enter takes it.
              "key Ctrl+Shift+S\n"
              "wait dialog\n"
              "wait text-field\n"
              "key Enter\n"
              "wait no-dialog\n"
              "wait laid-out\n"
              "close\n";
        working_directory = work;
        std::string const opened = c.absolute ? (work / "matter.zip").string() : "matter.zip";
        ASSERT_EQ(run(opened, script), 0);

        auto const requests = server.requests();
        ASSERT_EQ(requests.size(), 4u);
        auto const answers = tool_answers(requests.back());
        ASSERT_EQ(answers.size(), 3u);
        std::string const library = (work / "matter.zip").string();
        EXPECT_EQ(answers[0], "Open folder: " + library + "\nTotal files: 2\n\n- brief.docx\n- notes.txt\n");
        EXPECT_EQ(answers[1], "File: notes.txt\nSize: 9 bytes\n\nzip notes");
        EXPECT_EQ(answers[2], "File: brief.docx\nSize: " + std::to_string(document.size()) + " bytes\n\nWalking on imported air\n");

        // Saved beside the archive, under the proposed name; nothing else written anywhere.
        EXPECT_EQ(saved_text(work / "brief.docx"), "Walking on imported air|");
        if (c.same == SameName::File)
            EXPECT_EQ(quarvel::test::read_text(same), "a file named matter");
        else
            EXPECT_EQ(files_below(c.same == SameName::Nothing ? elsewhere : same), before_same);
        EXPECT_EQ(files_below(elsewhere), before_elsewhere);
        EXPECT_EQ(quarvel::test::read_text(work / "matter.zip"), zip);

        // The recent files name the saved file by its whole path, and no entry of the archive.
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings((home.path() / "data" / "com.Quarvel-Zivoz.quarvel").string(), credentials);
        auto const stored = settings.read();
        EXPECT_EQ(stored.files, (std::vector<std::string> { (work / "brief.docx").string() }));
        for (auto const& pane : stored.panels) {
            for (auto const& path : pane)
                EXPECT_EQ(path, (work / "brief.docx").string());
        }
        // The next case starts with the settings of the first.
        fresh_settings();
    }
}

// A document saved out of a .zip library into another folder reopens at the next start in its
// tab, and the library folder that start opens lists only its own files: no row of the
// document's name comes into it.
TEST_F(ZipLibraryWindow, ADocumentOutsideTheLibraryFolderIsNotListedInIt)
{
    std::string const document = quarvel::test::read_text(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"));
    auto const zip = home.path() / "matter.zip";
    quarvel::test::write_text(zip, zip_of({ { "a.docx", document } }));
    auto const elsewhere = home.path() / "lib";
    auto const library = home.path() / "w";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(library);
    quarvel::test::write_text(library / "b.docx", document);

    // The library folder first, so that it is the one the settings name.
    ASSERT_EQ(run(library.string(), "wait library\nclose\n"), 0);
    auto const saved = elsewhere / "a.docx";
    ASSERT_EQ(run(zip.string(),
                  "wait library\n"
                  "click-item library a.docx\n"
                  "wait focused a.docx\n"
                  "key Ctrl+Shift+S\n"
                  "wait dialog Save As\n"
                  "click-item ##path\n"
                  "key Ctrl+A\n"
                  "text "
                      + saved.string()
                      + "\n"
                        "key Enter\n"
                        "wait no-dialog\n"
                        "wait laid-out\n"
                        "close\n"),
        0);
    ASSERT_TRUE(std::filesystem::exists(saved));

    // The next start opens the library folder and the saved document in its tab; the library
    // shows b.docx and no row of a.docx, and describes all it lists.
    ASSERT_EQ(run(std::vector<std::string> {},
                  "wait focused a.docx\n"
                  "pointer-item tab a.docx\n"
                  "pointer-item library b.docx\n"
                  "wait gone library a.docx\n"
                  "wait library\n"
                  "close\n"),
        0)
        << "the document outside the library folder was listed in it";
}
