#include "ProgramWindowFixture.h"

#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/PartReader.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "document/LoadDocx.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>

// A lawyer's day with an agreement of the corpus, through the real window and real X input:
// each step is what a user does, then what the document model (the focused document, written
// as it stands in memory) or the saved file must show.
class LawyersDayWindow : public quarvel::test::ProgramWindow { };

namespace {

using quarvel::document::OpenDocument;

constexpr char const* agreement_source = "docx/legal/common-paper-design-partner-agreement.docx";

OpenDocument read_package(std::filesystem::path const& path)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(path));
    auto loaded = quarvel::document::load_docx(path.string(), bytes);
    EXPECT_FALSE(loaded.is_error()) << path << ": " << (loaded.is_error() ? loaded.error().chain() : "");
    return loaded.is_error() ? OpenDocument::blank() : loaded.release_value();
}

size_t count_of(std::string_view text, std::string_view word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return text;
}

// The paragraph (a body paragraph or a table cell's) holding `words`.
std::string paragraph_with(OpenDocument const& document, std::string_view words)
{
    for (auto const& block : document.plain_text_blocks()) {
        if (block.text.find(words) != std::string::npos)
            return block.text;
    }
    return {};
}

bool is_bold(quarvel::docx::R const& run)
{
    if (!run.rpr())
        return false;
    for (auto const& property : run.rpr()->children) {
        if (property.kind() != quarvel::docx::Kind::B)
            continue;
        auto const written = quarvel::docx::write_element_to_string(property);
        return written.find("w:val=\"0\"") == std::string::npos && written.find("w:val=\"false\"") == std::string::npos;
    }
    return false;
}

// A block's text, and the text of its bold runs.
struct BlockTexts {
    std::string all;
    std::string bold;
};

void collect_texts(quarvel::docx::Element const& element, BlockTexts& texts)
{
    if (auto const* run = element.as<quarvel::docx::R>()) {
        bool const bold = is_bold(*run);
        for (auto const& child : run->children) {
            if (auto const* text = child.as<quarvel::docx::T>()) {
                texts.all += text->text;
                if (bold)
                    texts.bold += text->text;
            }
        }
        return;
    }
    if (auto children = element.children()) {
        for (auto const& child : *children)
            collect_texts(child, texts);
    }
}

// The bold text of the body block (a paragraph or a table) holding `words`, runs joined.
std::string bold_text_near(OpenDocument const& document, std::string_view words)
{
    for (auto const& element : document.docx.document.body.children) {
        BlockTexts texts;
        collect_texts(element, texts);
        if (texts.all.find(words) != std::string::npos)
            return texts.bold;
    }
    return {};
}

// The main document part of a package, as written.
[[maybe_unused]] std::string document_xml(std::filesystem::path const& path)
{
    auto bytes = quarvel::docx::Docx::open(quarvel::test::read_text(path));
    EXPECT_FALSE(bytes.is_error());
    return bytes.is_error() ? std::string() : bytes.value().read_archive_file("word/document.xml");
}

// What another program reads from the display's CLIPBOARD in the target.
std::string read_clipboard(std::string const& display, char const* target)
{
    std::string command = "DISPLAY=" + display + " timeout 10 xclip -o -selection clipboard -t " + target + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

}

TEST_F(LawyersDayWindow, ADayWithAnAgreement)
{
    if (!quarvel::test::find_in_path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup.sh installs it)";
    auto const agreement = own_copy(agreement_source);
    auto const signed_copy = home.path() / "signed.docx";
    std::filesystem::copy_file(agreement, signed_copy);
    OpenDocument const original = read_package(agreement);
    std::string const original_text = original.plain_text();
    ASSERT_NE(paragraph_with(original, "must notify the other party"), "");
    size_t const partners = count_of(lower(original_text), "partner");
    size_t const capital_partners = count_of(original_text, "Partner");
    ASSERT_GT(capital_partners, 20u);
    ASSERT_GT(partners, capital_partners) << "the agreement has a lowercase partner too";

    // What the other program does while the window waits, and what it read.
    std::string copied_text;
    std::string copied_html;
    std::optional<pid_t> clipboard_owner;
    std::string const pasted = "Signed in counterparts.";

    // What the other program does, while the window waits: before the user's keys (it copied
    // something) or after them (it reads what the user copied).
    enum class Outside : uint8_t {
        Before,
        After,
    };
    struct Step {
        char const* name;
        std::string script;
        std::function<void()> outside;
        std::function<void(OpenDocument const&)> check;
        Outside when { Outside::After };
    };
    // Window coordinates, with the assistant closed, after the scroll below: the second line of
    // clause 3.2 ends left of x 1150; clause 3.1 starts right of x 548 on its first line and its
    // second line ends left of x 1230.
    std::vector<Step> const steps = {
        { "open", "", {}, [&](OpenDocument const& shown) { EXPECT_EQ(shown.plain_text(), original_text); } },
        { "scroll to the Standard Terms and type at the end of a clause",
            "pointer 800 400\nscroll 28\nwait laid-out\nclick 1150 595\nkey End\ntext  Notice may be given by email.\n", {},
            [&](OpenDocument const& shown) {
                EXPECT_TRUE(paragraph_with(shown, "Either party may terminate").ends_with("advance notice. Notice may be given by email.")) << paragraph_with(shown, "Either party");
                EXPECT_EQ(count_of(shown.plain_text(), "Notice may be given"), 1u);
            } },
        // Typed at the end of the clause, the text took the paragraph mark's bold; the last
        // words selected with Shift and the arrows lose it with Ctrl+B.
        { "select with Shift and the arrows, then bold",
            "key Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Ctrl+B\n",
            {}, [&](OpenDocument const& shown) { EXPECT_EQ(bold_text_near(shown, "Either party may terminate"), " Notice may be given "); } },
        { "undo", "key Ctrl+Z\n", {},
            [&](OpenDocument const& shown) {
                EXPECT_EQ(bold_text_near(shown, "Either party may terminate"), " Notice may be given by email.");
                EXPECT_TRUE(paragraph_with(shown, "Either party may terminate").ends_with("by email."));
            } },
        { "redo", "key Ctrl+Y\n", {}, [&](OpenDocument const& shown) { EXPECT_EQ(bold_text_near(shown, "Either party may terminate"), " Notice may be given "); } },
        { "select a clause with the pointer and copy it into another program", "press 548 552\npointer 700 558\npointer 1230 565\nrelease 1230 565\nkey Ctrl+C\n",
            [&] {
                copied_text = read_clipboard(display->name(), "UTF8_STRING");
                copied_html = read_clipboard(display->name(), "text/html");
            },
            [&](OpenDocument const& shown) {
                std::string const clause = paragraph_with(shown, "This Agreement will start on the Effective Date");
                ASSERT_FALSE(clause.empty());
                EXPECT_EQ(copied_text, clause);
                EXPECT_NE(copied_html.find("will start on the"), std::string::npos) << copied_html;
                EXPECT_NE(copied_html.find("<p"), std::string::npos) << copied_html;
            } },
        { "paste what another program copied at the end", "key Ctrl+End\nkey Ctrl+V\n",
            [&] {
                auto file = home.path() / "pasted.txt";
                std::ofstream(file) << pasted;
                auto owner = quarvel::platform::Process::spawn("/usr/bin/xclip", { "-selection", "clipboard", "-t", "UTF8_STRING", "-quiet", "-i", file.string() }, { { "DISPLAY", display->name() } });
                ASSERT_FALSE(owner.is_error());
                clipboard_owner = owner.value();
                // The other program holds the clipboard once it answers for it.
                for (int i = 0; i < 500 && read_clipboard(display->name(), "UTF8_STRING") != pasted; ++i)
                    ;
            },
            [&](OpenDocument const& shown) { EXPECT_TRUE(shown.plain_text().ends_with(pasted + "|")) << shown.plain_text().substr(shown.plain_text().size() - 80); },
            Outside::Before },
    };

    // Each step ends with the focused document written as it stands; the window waits for the
    // other program where a step has its part.
    auto file = [&](char const* what, size_t i) { return home.path() / (what + std::to_string(i)); };
    std::string script = "wait laid-out\n";
    for (size_t i = 0; i < steps.size(); ++i) {
        bool const outside = bool(steps[i].outside);
        if (outside && steps[i].when == Outside::Before)
            script += "snapshot " + file("ready-", i).string() + "\nwait file " + file("done-", i).string() + "\n";
        script += steps[i].script + "wait laid-out\nsnapshot " + file("step-", i).string() + "\n";
        if (outside && steps[i].when == Outside::After)
            script += "snapshot " + file("ready-", i).string() + "\nwait file " + file("done-", i).string() + "\n";
    }
    script += "key Ctrl+S\nwait laid-out\nclose\n";
    auto program = start({ agreement.string(), signed_copy.string() }, script);
    ASSERT_TRUE(program);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].outside)
            continue;
        ASSERT_TRUE(quarvel::test::wait_for_file(file("ready-", i))) << steps[i].name;
        steps[i].outside();
        quarvel::test::write_text(file("done-", i), "");
    }
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    if (clipboard_owner) {
        kill(*clipboard_owner, SIGTERM);
        quarvel::test::wait_for_exit(*clipboard_owner);
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        auto const path = file("step-", i);
        ASSERT_TRUE(std::filesystem::exists(path));
        steps[i].check(read_package(path));
    }
}
