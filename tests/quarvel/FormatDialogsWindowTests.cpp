#include "ProgramWindowFixture.h"

#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <fstream>

// The formatting dialogs and the dark page through the real window: what the user picks is
// what the file says, and what the dialog shows is what the focused paragraph has.
class FormatDialogsWindow : public quarvel::test::ProgramWindow {
protected:
    // A package of the parts in the home folder, as `name`.
    std::filesystem::path package(std::string const& name, quarvel::rendering::test::PackageParts const& parts)
    {
        auto path = home.path() / name;
        std::ofstream(path, std::ios::binary) << quarvel::rendering::test::package_bytes(parts);
        return path;
    }

    void use_dark_mode()
    {
        auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        quarvel::app::Storage storage;
        storage.dark_mode = true;
        storage.install_id = "0123456789abcdef";
        settings.write(storage);
    }
};

namespace {

using quarvel::document::OpenDocument;

std::string const body_text_styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"BodyText\"><w:name w:val=\"Body Text\"/><w:basedOn w:val=\"Normal\"/></w:style>";

// The run properties of the first run of the body, as written.
std::string first_run_properties(OpenDocument const& document)
{
    for (auto const& block : document.docx.document.body.children) {
        auto const* paragraph = block.as<quarvel::docx::P>();
        if (!paragraph)
            continue;
        for (auto const& child : paragraph->children) {
            if (auto const* run = child.as<quarvel::docx::R>(); run && run->rpr())
                return quarvel::docx::write_element_to_string(quarvel::docx::Element::make<quarvel::docx::RPr>(quarvel::docx::RPr(*run->rpr())));
        }
    }
    return {};
}

bool is_lightened_text(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 180 && pixel[1] > 180 && pixel[2] > 180;
}

}

// Picking a family and Bold writes the family as its fonts spell it and bold as a property,
// never a face name such as "liberation serif bold".
TEST_F(FormatDialogsWindow, TheFontDialogWritesTheFamilyNameAndBoldAsAProperty)
{
    quarvel::rendering::test::PackageParts parts;
    parts.styles = body_text_styles;
    parts.body = "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Liberation Sans\" w:hAnsi=\"Liberation Sans\"/></w:rPr><w:t>The Supplier shall deliver the Goods.</w:t></w:r></w:p><w:sectPr/>";
    auto const document = package("fonts.docx", parts);
    auto const snapshot = home.path() / "picked.docx";
    // The list opens at the run's family, Liberation Serif right after it.
    std::string const script = "wait laid-out\nkey Shift+End\nclick-item Format\nclick-item Font\nwait dialog Font\n"
                               "click-item ##Font\nclick-item Liberation Serif\nclick-item ##font_style\nclick-item Bold\n"
                               "click-item OK\nwait no-dialog\nwait laid-out\nsnapshot "
        + snapshot.string() + "\nclose\nwait dialog Close Quarvel\nclick-item Don't Save\n";
    ASSERT_EQ(run(document.string(), script), 0);
    std::string const written = first_run_properties(saved_document(snapshot));
    EXPECT_NE(written.find("w:ascii=\"Liberation Serif\""), std::string::npos) << written;
    EXPECT_NE(written.find("w:hAnsi=\"Liberation Serif\""), std::string::npos) << written;
    EXPECT_NE(written.find("<w:b />"), std::string::npos) << written;
    std::string lower = written;
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    EXPECT_EQ(lower.find("serif bold"), std::string::npos) << written;
}

// With another document's caret at the same place, the dialog shows the focused paragraph's
// own spacing: After 12 points.
TEST_F(FormatDialogsWindow, TheParagraphDialogShowsTheFocusedParagraphsSpacing)
{
    if (!quarvel::test::find_in_path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup.sh installs it)";
    quarvel::rendering::test::PackageParts plain;
    plain.styles = body_text_styles;
    plain.body = "<w:p><w:r><w:t>Title of the agreement</w:t></w:r></w:p><w:sectPr/>";
    quarvel::rendering::test::PackageParts spaced = plain;
    spaced.body = "<w:p><w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:before=\"0\" w:after=\"240\"/></w:pPr><w:r><w:t>The first clause.</w:t></w:r></w:p><w:sectPr/>";
    auto const first = package("title.docx", plain);
    auto const second = package("clause.docx", spaced);
    auto const ready = home.path() / "copied";
    auto const done = home.path() / "read";
    std::string const script = "wait laid-out\nclick-item tab clause.docx\nwait focused clause.docx\nclick-item Format\nclick-item Paragraph\nwait dialog Paragraph\n"
                               "click-item ##spacing_after\nkey End\nkey Shift+Home\nkey Ctrl+C\nsnapshot "
        + ready.string() + "\nwait file " + done.string() + "\nkey Escape\nwait no-dialog\nclose\n";
    auto program = start({ first.string(), second.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(ready));
    std::string const after = clipboard("UTF8_STRING");
    quarvel::test::write_text(done, "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    EXPECT_EQ(after, "12") << "the After field shows another paragraph's spacing";
}

// A left indent set in the Paragraph dialog, undone and redone with the caret where it was:
// the dialog opened after each step shows the indent the paragraph has then.
TEST_F(FormatDialogsWindow, TheParagraphDialogFollowsUndoAndRedo)
{
    if (!quarvel::test::find_in_path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup.sh installs it)";
    quarvel::rendering::test::PackageParts parts;
    parts.styles = body_text_styles;
    parts.body = "<w:p><w:r><w:t>The Supplier shall deliver the Goods.</w:t></w:r></w:p><w:sectPr/>";
    auto const document = package("indent.docx", parts);
    struct Step {
        char const* name;
        std::string keys;
        char const* shown;
    };
    std::vector<Step> const steps = {
        { "set", "", "144" },
        { "undone", "key Ctrl+Z\nwait laid-out\n", "0" },
        { "redone", "key Ctrl+Y\nwait laid-out\n", "144" },
    };
    // Clicks right of and below the only paragraph put the caret at its end; two places apart,
    // so that no two clicks make a double click.
    char const* const at_the_end[] = { "1100 300", "1100 400" };
    std::string script = std::string("wait laid-out\nclick ") + at_the_end[1]
        + "\nclick-item Format\nclick-item Paragraph\nwait dialog Paragraph\nclick-item ##indent_left\nkey Ctrl+A\ntext 144\nkey Enter\nwait no-dialog\nwait laid-out\n";
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string const n = std::to_string(i);
        script += steps[i].keys + "click " + at_the_end[i % 2] + "\nclick-item Format\nclick-item Paragraph\nwait dialog Paragraph\n"
            + "click-item ##indent_left\nkey End\nkey Shift+Home\nkey Ctrl+C\nsnapshot " + (home.path() / ("copied" + n)).string() + "\nwait file "
            + (home.path() / ("read" + n)).string() + "\nkey Escape\nwait no-dialog\n";
    }
    script += "close\nwait dialog Close Quarvel\nclick-item Don't Save\n";
    auto program = start({ document.string() }, script);
    ASSERT_TRUE(program);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        std::string const n = std::to_string(i);
        ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / ("copied" + n)));
        EXPECT_EQ(clipboard("UTF8_STRING"), steps[i].shown) << "the Left field";
        quarvel::test::write_text(home.path() / ("read" + n), "");
    }
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
}

// Dark text on the dark page shows light; the document keeps its colours.
TEST_F(FormatDialogsWindow, DarkTextIsLightenedOnTheDarkPageOnlyOnScreen)
{
    use_dark_mode();
    quarvel::rendering::test::PackageParts parts;
    parts.styles = body_text_styles;
    std::string body;
    for (char const* color : { "1D2021", "494A4B" }) {
        for (int i = 0; i < 4; ++i)
            body += std::string("<w:p><w:r><w:rPr><w:color w:val=\"") + color + "\"/><w:sz w:val=\"28\"/></w:rPr><w:t>The Supplier shall deliver the Goods to the Customer.</w:t></w:r></w:p>";
    }
    parts.body = body + "<w:sectPr/>";
    auto const document = package("dark.docx", parts);
    auto const snapshot = home.path() / "shown.docx";
    ASSERT_EQ(run(document.string(), "wait laid-out\nscreenshot " + shot("dark.png") + "\nsnapshot " + snapshot.string() + "\nclose\n"), 0);
    auto const picture = this->picture("dark.png");
    ASSERT_FALSE(picture.is_empty());
    // The text's lines on the page, where nothing else is light.
    quarvel::test::Box const text { picture.width / 2 - 200, 150, picture.width / 2 + 300, 400 };
    EXPECT_GT(quarvel::test::count_in(picture, text, is_lightened_text), 1500) << "the dark text is not lightened";
    std::string const written = first_run_properties(saved_document(snapshot));
    EXPECT_NE(written.find("w:val=\"1D2021\""), std::string::npos) << written;
    auto const model = saved_document(snapshot);
    std::string all;
    for (auto const& block : model.docx.document.body.children)
        all += quarvel::docx::write_element_to_string(block);
    EXPECT_NE(all.find("w:val=\"494A4B\""), std::string::npos);
}

namespace {

bool is_white_page(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 245 && pixel[1] > 245 && pixel[2] > 245;
}

}

// Dark mode switched on in Settings darkens the page at once and is kept for the next start.
TEST_F(FormatDialogsWindow, DarkModeTickedInSettingsDarkensThePage)
{
    quarvel::rendering::test::PackageParts parts;
    parts.styles = body_text_styles;
    parts.body = "<w:p><w:r><w:t>The Supplier shall deliver the Goods to the Customer.</w:t></w:r></w:p><w:sectPr/>";
    auto const document = package("switch.docx", parts);
    std::string const settings_tab = "pointer 21 676\nclick 21 676\n";
    ASSERT_EQ(run(document.string(), "wait laid-out\n" + settings_tab + "screenshot " + shot("light.png") + "\nclick-item ##dark_mode\nwait laid-out\nscreenshot " + shot("dark.png") + "\nclose\n"), 0);
    auto const light = picture("light.png");
    auto const dark = picture("dark.png");
    ASSERT_FALSE(light.is_empty() || dark.is_empty());
    // A stretch of the page right of the panel, above and below the line of text.
    quarvel::test::Box const page { light.width / 2 + 60, 300, light.width / 2 + 300, 420 };
    int const area = (page.right - page.left) * (page.bottom - page.top);
    EXPECT_GT(quarvel::test::count_in(light, page, is_white_page), area / 2) << "the page is not white before";
    EXPECT_LT(quarvel::test::count_in(dark, page, is_white_page), area / 50) << "the page is not dark after the click";
    quarvel::platform::MemoryCredentialStore credentials;
    quarvel::app::SettingsFile settings((home.path() / "data" / "com.Quarvel-Zivoz.quarvel").string(), credentials);
    EXPECT_TRUE(settings.read().dark_mode) << "the choice is not kept";
}

// Dark mode switched on and off again in Settings with a document open: each time the
// document's dark-coloured words are laid out again in the mode just chosen, light on the
// dark page and dark on the white one.
TEST_F(FormatDialogsWindow, DarkModeSwitchedBothWaysRecoloursTheOpenDocument)
{
    quarvel::rendering::test::PackageParts parts;
    parts.styles = body_text_styles;
    std::string body;
    for (int i = 0; i < 8; ++i)
        body += "<w:p><w:r><w:rPr><w:color w:val=\"1D2021\"/><w:sz w:val=\"28\"/></w:rPr><w:t>The Supplier shall deliver the Goods to the Customer.</w:t></w:r></w:p>";
    parts.body = body + "<w:sectPr/>";
    auto const document = package("both-ways.docx", parts);
    ASSERT_EQ(run(document.string(), "wait laid-out\nclick-item Settings (Ctrl+Shift+J)\nwait laid-out\nscreenshot " + shot("before.png")
                                         + "\nclick-item ##dark_mode\nwait laid-out\nscreenshot " + shot("on.png")
                                         + "\nclick-item ##dark_mode\nwait laid-out\nscreenshot " + shot("off.png") + "\nclose\n"),
        0);
    auto const before = picture("before.png");
    auto const on = picture("on.png");
    auto const off = picture("off.png");
    ASSERT_FALSE(before.is_empty() || on.is_empty() || off.is_empty());
    // The lines of text on the page, right of the settings panel.
    quarvel::test::Box const text { before.width / 2, 150, before.width / 2 + 300, 400 };
    int const ink_before = quarvel::test::count_in(before, text, quarvel::test::is_ink);
    ASSERT_GT(ink_before, 1500) << "the words are not dark on the white page to begin with";
    EXPECT_GT(quarvel::test::count_in(on, text, is_lightened_text), ink_before / 2) << "switched on, the words stay dark on the dark page";
    EXPECT_GT(quarvel::test::count_in(off, text, quarvel::test::is_ink), ink_before / 2) << "switched off, the words stay light on the white page";
    // The page itself follows too: white again at the end.
    EXPECT_GT(quarvel::test::count_in(off, text, is_white_page), (text.right - text.left) * (text.bottom - text.top) / 2);
}
