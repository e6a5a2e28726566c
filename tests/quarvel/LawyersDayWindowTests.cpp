#include "ProgramWindowFixture.h"

#include "cursor/ModelValues.h"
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

// Whether some run of the body holds `words` with each of the run properties given (as
// written, "w:strike", "w:val=\"FF0000\"").
bool has_run(quarvel::docx::Element const& element, std::string_view words, std::initializer_list<std::string_view> properties)
{
    if (auto const* run = element.as<quarvel::docx::R>()) {
        std::string text;
        for (auto const& child : run->children) {
            if (auto const* t = child.as<quarvel::docx::T>())
                text += t->text;
        }
        if (text.find(words) == std::string::npos || !run->rpr())
            return false;
        std::string const written = quarvel::docx::write_element_to_string(quarvel::docx::Element::make<quarvel::docx::RPr>(quarvel::cursor::values::clone(*run->rpr())));
        for (auto property : properties) {
            if (written.find(property) == std::string::npos)
                return false;
        }
        return true;
    }
    if (auto children = element.children()) {
        for (auto const& child : *children) {
            if (has_run(child, words, properties))
                return true;
        }
    }
    return false;
}

bool has_run(OpenDocument const& document, std::string_view words, std::initializer_list<std::string_view> properties)
{
    for (auto const& element : document.docx.document.body.children) {
        if (has_run(element, words, properties))
            return true;
    }
    return false;
}


}

TEST_F(LawyersDayWindow, ADayWithAnAgreement)
{
    if (!quarvel::test::find_in_path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup.sh installs it)";
    auto const agreement = own_copy(agreement_source);
    auto const signed_copy = home.path() / "signed.docx";
    std::filesystem::copy_file(agreement, signed_copy);
    OpenDocument const original = saved_document(agreement);
    std::string const original_text = original.plain_text();
    ASSERT_NE(paragraph_with(original, "must notify the other party"), "");
    size_t const partners = count_of(lower(original_text), "partner");
    size_t const capital_partners = count_of(original_text, "Partner");
    ASSERT_GT(capital_partners, 20u);
    ASSERT_GT(partners, capital_partners) << "the agreement has a lowercase partner too";

    // What the other program read from the window, and what it copied for it.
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
        std::function<void(OpenDocument const&, std::filesystem::path const&)> check;
        Outside when { Outside::After };
    };
    // Window coordinates, with the assistant closed, after the scroll below: the second line of
    // clause 3.2 ends left of x 1150; clause 3.1 starts right of x 548 on its first line and its
    // second line ends left of x 1230.
    std::vector<Step> const steps = {
        { "open", "", {}, [&](OpenDocument const& shown, std::filesystem::path const&) { EXPECT_TRUE(shown.plain_text() == original_text) << "opening changed the text"; } },
        { "scroll to the Standard Terms and type at the end of a clause",
            "pointer 800 400\nscroll 28\nwait laid-out\nclick 1150 595\nkey End\ntext  Notice may be given by email.\n", {},
            [&](OpenDocument const& shown, std::filesystem::path const&) {
                EXPECT_TRUE(paragraph_with(shown, "Either party may terminate").ends_with("advance notice. Notice may be given by email.")) << paragraph_with(shown, "Either party");
                EXPECT_EQ(count_of(shown.plain_text(), "Notice may be given"), 1u);
            } },
        // Typed at the end of the clause, the text took the clause's own formatting (not the
        // paragraph mark's bold); the last words selected with Shift and the arrows take bold
        // with Ctrl+B.
        { "select with Shift and the arrows, then bold",
            "key Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Shift+ArrowLeft\nkey Ctrl+B\n",
            {}, [&](OpenDocument const& shown, std::filesystem::path const&) { EXPECT_EQ(bold_text_near(shown, "Either party may terminate"), "by email."); } },
        { "undo", "key Ctrl+Z\n", {},
            [&](OpenDocument const& shown, std::filesystem::path const&) {
                EXPECT_EQ(bold_text_near(shown, "Either party may terminate"), "");
                EXPECT_TRUE(paragraph_with(shown, "Either party may terminate").ends_with("by email."));
            } },
        { "redo", "key Ctrl+Y\n", {}, [&](OpenDocument const& shown, std::filesystem::path const&) { EXPECT_EQ(bold_text_near(shown, "Either party may terminate"), "by email."); } },
        { "select a clause with the pointer and copy it into another program", "press 548 552\npointer 700 558\npointer 1230 565\nrelease 1230 565\nkey Ctrl+C\n",
            [&] {
                copied_text = clipboard("UTF8_STRING");
                copied_html = clipboard("text/html");
            },
            [&](OpenDocument const& shown, std::filesystem::path const&) {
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
                for (int i = 0; i < 500 && clipboard("UTF8_STRING") != pasted; ++i)
                    ;
            },
            [&](OpenDocument const& shown, std::filesystem::path const&) { EXPECT_TRUE(shown.plain_text().ends_with(pasted + "|")) << shown.plain_text().substr(shown.plain_text().size() - 80); },
            Outside::Before },
        { "find", "key Ctrl+F\nwait text-field\ntext Partner\nwait find 1 of " + std::to_string(partners) + "\nkey Escape\n", {},
            [&](OpenDocument const& shown, std::filesystem::path const&) { EXPECT_EQ(count_of(lower(shown.plain_text()), "partner"), partners); } },
        // The bar opens again on its query; Replace replaces the match its counter shows.
        { "replace one",
            "key Ctrl+H\nwait text-field\nwait find 1 of " + std::to_string(partners) + "\nclick-item ##find_bar_replacement\ntext Client\nclick-item Replace\nwait find 1 of "
                + std::to_string(partners - 1) + "\n",
            {},
            [&](OpenDocument const& shown, std::filesystem::path const&) {
                std::string const text = shown.plain_text();
                EXPECT_EQ(count_of(lower(text), "partner"), partners - 1);
                EXPECT_EQ(count_of(text, "Client"), 1u);
                EXPECT_EQ(text.find("Client"), lower(original_text).find("partner"));
            } },
        { "replace all with Match Case",
            "click-item ##find_bar_replacement\nkey Ctrl+A\ntext Customer\nclick-item Match Case\nwait find 1 of " + std::to_string(capital_partners - 1)
                + "\nclick-item Replace All\nwait laid-out\nkey Escape\n",
            {},
            [&](OpenDocument const& shown, std::filesystem::path const&) {
                std::string const text = shown.plain_text();
                EXPECT_EQ(count_of(text, "Partner"), 0u);
                EXPECT_EQ(count_of(lower(text), "partner"), partners - capital_partners) << "a lowercase partner was replaced";
                EXPECT_EQ(count_of(text, "Customer"), capital_partners - 1);
                EXPECT_EQ(count_of(text, "Client"), 1u);
            } },
        // The signed version is the original, the edited one the modified side: the redline
        // marks what the day changed.
        { "compare two versions",
            "right-click-item tab signed.docx\nclick-item Set as Original\nright-click-item tab common-paper-design-partner-agreement.docx\nclick-item Redline as Modified\nwait focused redline.common-paper-design-partner-agreement.docx\n", {},
            // Deleted text struck through in red, inserted text double-underlined in blue.
            [&](OpenDocument const& redline, std::filesystem::path const&) {
                EXPECT_TRUE(has_run(redline, "Partner", { "w:strike", "\"FF0000\"" }));
                EXPECT_TRUE(has_run(redline, "Customer", { "w:val=\"double\"", "\"0000FF\"" }));
                EXPECT_TRUE(has_run(redline, "Notice may be given", { "w:val=\"double\"", "\"0000FF\"" }));
                EXPECT_TRUE(has_run(redline, pasted, { "w:val=\"double\"", "\"0000FF\"" }));
                EXPECT_FALSE(has_run(redline, "design partner", { "w:strike" })) << "unchanged text is marked";
            } },
        // The file as the save left it is kept aside while the window waits.
        { "save", "click-item tab common-paper-design-partner-agreement.docx\nwait focused common-paper-design-partner-agreement.docx\nkey Ctrl+S\nwait laid-out\n",
            [&] { std::filesystem::copy_file(agreement, home.path() / "saved.docx"); },
            [&](OpenDocument const& shown, std::filesystem::path const&) {
                OpenDocument const saved = saved_document(home.path() / "saved.docx");
                EXPECT_TRUE(saved.plain_text() == shown.plain_text()) << "the saved file differs from the document";
                EXPECT_EQ(bold_text_near(saved, "Either party may terminate"), "by email.");
                EXPECT_EQ(count_of(saved.plain_text(), "Customer"), capital_partners - 1);
            } },
        // Closing asks about the unsaved edit; Cancel keeps the window and the edit, unsaved.
        { "close with unsaved changes, Cancel", "key Ctrl+End\ntext  Executed.\nwait laid-out\nclose\nwait dialog Close Quarvel\nclick-item Cancel\nwait no-dialog\n",
            [&] { std::filesystem::copy_file(agreement, home.path() / "cancelled.docx"); },
            [&](OpenDocument const& shown, std::filesystem::path const&) {
                EXPECT_TRUE(shown.plain_text().ends_with(pasted + " Executed.|"));
                EXPECT_EQ(saved_document(home.path() / "cancelled.docx").plain_text().find("Executed."), std::string::npos) << "Cancel saved";
            } },
        // The redline, unedited, is made again from its two sides at any time: it closes unasked.
        { "close the redline",
            "click-item tab redline.common-paper-design-partner-agreement.docx\nwait focused redline.common-paper-design-partner-agreement.docx\nkey Ctrl+F4\nwait focused common-paper-design-partner-agreement.docx\n", {},
            [&](OpenDocument const& shown, std::filesystem::path const&) { EXPECT_TRUE(shown.plain_text().ends_with(" Executed.|")) << "the agreement is not the focused document"; } },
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
    // Closing again, Save: the edit is written and the window closes.
    script += "close\nwait dialog Close Quarvel\nclick-item Save\n";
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
        steps[i].check(saved_document(path), path);
    }
    std::string const closed_with_save = saved_document(agreement).plain_text();
    EXPECT_TRUE(closed_with_save.ends_with(pasted + " Executed.|")) << "Save on closing did not write the edit";

    // Reopened the next morning: the document as saved; an edit closed with Don't Save is not
    // written.
    auto const reopened = home.path() / "reopened.docx";
    ASSERT_EQ(run(agreement.string(), "wait laid-out\nsnapshot " + reopened.string() + "\ntext Draft \nwait laid-out\nclose\nwait dialog Close Quarvel\nclick-item Don't Save\n"), 0);
    EXPECT_TRUE(saved_document(reopened).plain_text() == closed_with_save) << "reopened, the document differs from the file saved";
    EXPECT_TRUE(saved_document(agreement).plain_text() == closed_with_save) << "Don't Save wrote the edit";
}
