#include "ProgramWindowFixture.h"

#include "document/Recovery.h"

#include <gtest/gtest.h>

#include <fstream>

// The status bar's messages as the window shows them: a path of any characters is named as a
// quoted string, and a message goes once what it said is no longer so.
class PathMessagesWindow : public quarvel::test::ProgramWindow {
protected:
    std::filesystem::path data_folder() const { return home.path() / "data" / "com.Quarvel-Zivoz.quarvel"; }

    static void write_file(std::filesystem::path const& path, std::string_view bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

namespace {

// A quote, a backslash, a line break and a letter outside ASCII, and the same as a quoted string.
constexpr std::string_view hostile_name = "Ver\"trag\\Mül\nler";
constexpr std::string_view quoted_hostile_name = "Ver\\\"trag\\\\Mül\\nler";

// The status bar's error text, #E81123, on its dark fill.
bool is_status_red(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 150 && pixel[1] < 70 && pixel[2] < 80;
}

int red_in_status_bar(quarvel::platform::RgbaImage const& image)
{
    int count = 0;
    for (int y = std::max(0, image.height - 30); y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            count += is_status_red(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

}

TEST_F(PathMessagesWindow, TheStatusBarNamesAPathOfAnyCharactersAsAQuotedString)
{
    std::string const home_path = home.path().string();
    auto const document = home.path() / (std::string(hostile_name) + ".docx");
    std::string const quoted_document = "\"" + home_path + "/" + std::string(quoted_hostile_name) + ".docx\"";
    auto const library = home.path() / "library" / std::string(hostile_name);
    std::string const quoted_library = "\"" + home_path + "/library/" + std::string(quoted_hostile_name) + "\"";
    auto const recovery_run = data_folder() / "recovery" / "run-00000000000000b1";

    struct Case {
        char const* name;
        std::function<void()> make;
        std::vector<std::string> arguments;
        char const* fault;
        // Steps before the status bar is read.
        std::string steps;
        // What the status bar then reads; empty where the steps read the message.
        std::string status;
    };
    Case const cases[] = {
        { "a document that runs out of memory as it opens",
            [&] { std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), document); },
            { document.string() }, "open=Mül", "",
            "ERROR: Couldn't parse document: " + quoted_document + " (Opening stopped: " + quoted_document + ": there is not enough memory for it)" },
        { "a document that runs out of memory as it is laid out",
            [&] { std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), document); },
            { document.string() }, "layout=Mül", "",
            "Laying out stopped: \"" + std::string(quoted_hostile_name) + ".docx\": there is not enough memory for it" },
        { "a library folder holding a name that is not UTF-8",
            [&] {
                write_file(library / "name\xff.docx", "x");
                std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), library / "a.docx");
            },
            { library.string() }, nullptr, "wait library\n",
            "A name that is not UTF-8 was skipped in: " + quoted_library },
        { "a recovery copy that is missing, reported at the start",
            [&] {
                quarvel::document::RecoveryIndex index;
                index.program = "0.2.42";
                quarvel::document::RecoveryEntry entry;
                entry.copy = "1.docx";
                entry.name = std::string(hostile_name) + ".docx";
                entry.size = 1;
                entry.hash = "0000000000000000";
                index.documents.push_back(entry);
                write_file(recovery_run / "index.json", index.to_json());
                std::filesystem::permissions(recovery_run, std::filesystem::perms::owner_all);
            },
            // The report is a dialog at the start, before any input: it names the copy and the
            // document.
            {}, nullptr,
            "wait message \"" + (recovery_run / "1.docx").string() + "\": The recovery copy of this document is missing: \"" + std::string(quoted_hostile_name)
                + ".docx\" (No such file or directory)\nkey Enter\nwait no-dialog\n",
            "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(document);
        std::filesystem::remove_all(home.path() / "library");
        std::filesystem::remove_all(data_folder() / "recovery");
        c.make();
        extra_environment.clear();
        if (c.fault)
            extra_environment.push_back({ "QUARVEL_INJECT_FAULT", c.fault });
        std::string const read = c.status.empty() ? std::string() : "wait status " + c.status + "\n";
        EXPECT_EQ(run(c.arguments, c.steps + read + "close\n"), 0) << "the message did not read: " << c.steps << c.status;
    }
}

// A rename refused for a name that is taken says so, naming it; the rename made next clears the
// message from the status bar.
TEST_F(PathMessagesWindow, ARenameMadeAfterARefusedOneClearsItsErrorFromTheStatusBar)
{
    auto const library = home.path() / "library";
    std::filesystem::create_directories(library);
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), library / "a.docx");
    write_file(library / "b\"c.docx", "taken");
    // The document is open: the library's menu of a document is that of an open one.
    std::string const script = "wait laid-out\n"
                               "wait library\n"
                               "right-click-item library a.docx\n"
                               "click-item Rename...\n"
                               "wait text-field\n"
                               "key Ctrl+A\n"
                               "text b\"c.docx\n"
                               "key Enter\n"
                               "wait status Error renaming file: A file of this name exists already: \"b\\\"c.docx\"\n"
                               "screenshot "
        + shot("refused.png") + "\n"
                                "wait text-field\n"
                                "key Ctrl+A\n"
                                "text d.docx\n"
                                "key Enter\n"
                                "pointer-item library d.docx\n"
                                "wait laid-out\n"
                                "screenshot "
        + shot("renamed.png") + "\n"
                                "close\n";
    ASSERT_EQ(run({ library.string(), (library / "a.docx").string() }, script), 0);
    EXPECT_TRUE(std::filesystem::exists(library / "d.docx"));
    EXPECT_FALSE(std::filesystem::exists(library / "a.docx"));
    EXPECT_EQ(quarvel::test::read_text(library / "b\"c.docx"), "taken");
    auto refused = picture("refused.png");
    auto renamed = picture("renamed.png");
    ASSERT_FALSE(refused.is_empty() || renamed.is_empty());
    EXPECT_GT(red_in_status_bar(refused), 30) << "no error in the status bar";
    EXPECT_LT(red_in_status_bar(renamed), 5) << "the refused rename's error stayed";
}
