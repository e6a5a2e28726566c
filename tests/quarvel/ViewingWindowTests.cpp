#include "ProgramWindowFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

using quarvel::test::Box;
using quarvel::test::count_in;
using quarvel::test::is_gold;

namespace {

enum class Edge : uint8_t {
    None,
    Column,
    Row,
};

// A document as the window first shows it, the library panel open, with points on its first
// page (window coordinates).
struct Viewed {
    char const* document;
    // Where the pointer rests between the actions, as a reader's does: on a table border
    // (`edge`) when the page has one.
    int rest_x;
    int rest_y;
    Edge edge;
    // A line of body text, selected by dragging from x to end_x.
    int text_x;
    int text_y;
    int text_end_x;
};

void PrintTo(Viewed const& viewed, std::ostream* out)
{
    *out << viewed.document;
}

std::string at(int x, int y)
{
    return std::to_string(x) + " " + std::to_string(y);
}

// What a user does to a document without editing it, in the order done: the lines of the
// input script, where "{rest}" stands for the resting point, "{text}" and "{text_end}" for
// the ends of the line of text and "{name}" for the document's file name. The selection comes
// while the page is where it first showed; the find bar, zooming and scrolling move it.
struct Action {
    char const* name;
    char const* script;
};

Action const actions[] = {
    { "a tool panel chosen while the pages are laid out", "pointer {rest}\nclick-item Search (Ctrl+Shift+F)\nwait laid-out\nclick-item Library (Ctrl+Shift+L)\n" },
    { "the tool panels switched", "pointer {rest}\nclick-item Redline (Ctrl+Shift+G)\nwait laid-out\npointer {rest}\nclick-item Settings (Ctrl+Shift+J)\nwait laid-out\n"
                                  "pointer {rest}\nclick-item Library (Ctrl+Shift+L)\n" },
    { "the tool panel hidden and shown again", "pointer {rest}\nclick-item Library (Ctrl+Shift+L)\nwait laid-out\nclick-item Library (Ctrl+Shift+L)\n" },
    { "the resting point clicked without moving", "pointer {rest}\npress {rest}\nrelease {rest}\n" },
    { "text clicked, double-clicked, triple-clicked and a line selected by dragging",
        "click {text}\nclick {text}\nclick {text}\npointer {rest}\nclick {text}\npress {text}\npointer {text_end}\nrelease {text_end}\n" },
    { "the assistant opened and closed", "pointer {rest}\nkey Ctrl+Shift+K\nwait text-field\nkey Ctrl+Shift+K\n" },
    { "a menu opened and closed", "pointer {rest}\nclick-item File\nkey Escape\n" },
    { "the find bar used and closed", "key Ctrl+F\nwait text-field\ntext the\nkey Enter\nkey Enter\nkey Escape\n" },
    { "zoomed in, out and back", "pointer {rest}\nkey Ctrl+Equals\nwait laid-out\nkey Ctrl+Minus\nkey Ctrl+Minus\nwait laid-out\nkey Ctrl+Num0\n" },
    { "scrolled and the caret moved", "key PageDown\nkey PageDown\nkey Ctrl+End\nwait laid-out\nkey Ctrl+Home\nkey ArrowDown\nkey Shift+ArrowRight\nkey Shift+ArrowDown\n" },
    { "another tab shown and this one again", "pointer {rest}\nclick-item tab single-paragraph.docx\nwait laid-out\nclick-item tab {name}\nwait laid-out\nkey Ctrl+Tab\nwait laid-out\nkey Ctrl+Tab\n" },
    { "left alone while the files are looked at", "expect-frames 1000 2.5\n" },
};

void replace_all(std::string& text, std::string const& what, std::string const& with)
{
    for (size_t found = text.find(what); found != std::string::npos; found = text.find(what, found + with.size()))
        text.replace(found, what.size(), with);
}

// The tab strip, wherever the tool panel leaves it.
constexpr Box tabs_beside_any_panel { 40, 44, 1280, 78 };

// Writes the closing of a script: the window is asked to close; a question it asks is shot as
// "asked.png" and answered Don't Save.
std::string closing(std::string const& asked)
{
    return "close\nwait dialog\nscreenshot " + asked + "\nclick-item Don't Save\n";
}

// Tables with drawn borders: a contract's cover table, a table of figures, and two agreements'
// tables of terms (the offer letter with PAGE and NUMPAGES fields in its footers, over six
// pages).
constexpr Viewed contract_with_tables { "docx/poi/bug65649.docx", 677, 240, Edge::Column, 420, 159, 650 };
constexpr Viewed table_of_figures { "docx/poi/bug59058.docx", 788, 400, Edge::Column, 600, 211, 1000 };
constexpr Viewed offer_letter { "docx/legal/openagreements-employment-offer-letter.docx", 600, 331, Edge::Row, 520, 275, 900 };
constexpr Viewed mutual_nda { "docx/legal/common-paper-mutual-nda.docx", 600, 306, Edge::Row, 530, 165, 900 };

std::string test_name(testing::TestParamInfo<Viewed> const& info)
{
    std::string name = std::filesystem::path(info.param.document).stem().string();
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

class ViewingWithoutEditing : public quarvel::test::ProgramWindow, public testing::WithParamInterface<Viewed> {
protected:
    // The actions, each followed by a screenshot "<index>.png", then the closing.
    std::string script(std::filesystem::path const& shown) const
    {
        Viewed const& viewed = GetParam();
        std::string text;
        for (size_t i = 0; i < std::size(actions); ++i) {
            text += actions[i].script;
            text += "wait laid-out\nscreenshot " + shot(std::to_string(i) + ".png") + "\n";
        }
        replace_all(text, "{rest}", at(viewed.rest_x, viewed.rest_y));
        replace_all(text, "{text_end}", at(viewed.text_end_x, viewed.text_y));
        replace_all(text, "{text}", at(viewed.text_x, viewed.text_y));
        replace_all(text, "{name}", shown.filename().string());
        return text + closing(shot("asked.png"));
    }
};

// Looking at a document, however it is done, leaves it as it was: no action marks it or the
// tab beside it unsaved, closing asks nothing, and both files keep every byte.
TEST_P(ViewingWithoutEditing, LeavesTheDocumentSavedAndItsFileUntouched)
{
    Viewed const& viewed = GetParam();
    auto shown = own_copy(viewed.document);
    auto beside = own_copy("docx/mammoth/single-paragraph.docx");
    ASSERT_EQ(run({ shown.string(), beside.string() }, script(shown)), 0);
    // The mark stays once made: the first action that made it is the one to name.
    for (size_t i = 0; i < std::size(actions); ++i) {
        auto after = picture(std::to_string(i) + ".png");
        ASSERT_FALSE(after.is_empty()) << "no picture after " << actions[i].name;
        if (count_in(after, tabs_beside_any_panel, is_gold) > 0) {
            ADD_FAILURE() << actions[i].name << " marked a document unsaved";
            break;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / "asked.png")) << "closing asked about unsaved changes";
    EXPECT_EQ(quarvel::test::read_text(shown), quarvel::test::read_text(quarvel::test::shared_corpus_file(viewed.document)));
    EXPECT_EQ(quarvel::test::read_text(beside), quarvel::test::read_text(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx")));
}

INSTANTIATE_TEST_SUITE_P(Corpus, ViewingWithoutEditing,
    testing::Values(contract_with_tables, table_of_figures, offer_letter, mutual_nda,
        // An agreement without tables, page fields in its footers.
        Viewed { "docx/legal/openagreements-board-consent-safe.docx", 800, 258, Edge::None, 520, 280, 1000 },
        // A title page laid out as a table without borders, PAGE fields in the headers.
        Viewed { "docx/pandoc/0_level_headers.docx", 700, 500, Edge::None, 610, 338, 700 },
        // NUMPAGES in a header over an all but empty page; a simple PAGE field.
        Viewed { "docx/poi/Bug60341.docx", 700, 300, Edge::None, 700, 300, 900 },
        Viewed { "docx/poi/PageSpecificHeadFoot.docx", 700, 300, Edge::None, 540, 237, 1000 }),
    test_name);

class RestingOnABorder : public quarvel::test::ProgramWindow, public testing::WithParamInterface<Viewed> { };

// The resting points above are on borders: dragged from there, the table changes (a column on
// the page too) and its tab turns gold, as typing does; one undo takes the drag back (no gold, the page as
// before), a redo brings it again, and closing asks (Don't Save leaves the file as it was).
TEST_P(RestingOnABorder, DraggingFromThereIsAnEdit)
{
    Viewed const& viewed = GetParam();
    auto shown = own_copy(viewed.document);
    std::string const rest = at(viewed.rest_x, viewed.rest_y);
    std::string const moved = viewed.edge == Edge::Column ? at(viewed.rest_x + 20, viewed.rest_y) : at(viewed.rest_x, viewed.rest_y + 20);
    std::string const script = "wait laid-out\npointer " + rest + "\nscreenshot " + shot("rested.png") + "\npress " + rest + "\npointer " + moved + "\nrelease " + moved
        + "\nwait laid-out\npointer " + rest + "\nscreenshot " + shot("dragged.png") + "\nkey Ctrl+Z\nwait laid-out\nscreenshot " + shot("undone.png")
        + "\nkey Ctrl+Y\nwait laid-out\nscreenshot " + shot("redone.png") + "\n" + closing(shot("asked.png"));
    ASSERT_EQ(run(shown.string(), script), 0);
    auto rested = picture("rested.png");
    auto dragged = picture("dragged.png");
    auto undone = picture("undone.png");
    auto redone = picture("redone.png");
    ASSERT_FALSE(rested.is_empty() || dragged.is_empty() || undone.is_empty() || redone.is_empty());
    constexpr Box pages { 360, 90, 1270, 690 };
    EXPECT_GT(count_in(dragged, tabs_beside_any_panel, is_gold), 40) << "the drag did not mark the document unsaved";
    // A row given a height its text already passes keeps its look; a column always moves.
    if (viewed.edge == Edge::Column) {
        EXPECT_GT(quarvel::test::difference(rested, dragged, pages).pixels, 100) << "the page does not show the resized table";
    }
    EXPECT_EQ(count_in(undone, tabs_beside_any_panel, is_gold), 0) << "one undo did not take the drag back";
    EXPECT_GT(count_in(redone, tabs_beside_any_panel, is_gold), 40) << "the redo did not bring the drag back";
    EXPECT_TRUE(std::filesystem::exists(home.path() / "asked.png")) << "closing did not ask about the resized table";
    EXPECT_EQ(quarvel::test::read_text(shown), quarvel::test::read_text(quarvel::test::shared_corpus_file(viewed.document)));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RestingOnABorder, testing::Values(contract_with_tables, table_of_figures, offer_letter, mutual_nda), test_name);

}

class TabSwitching : public quarvel::test::ProgramWindow { };

// Pages shown again after another tab was shown in between are the pages shown before, pixel
// for pixel, scrolled where they were, and they are the document's text, not empty sheets.
TEST_F(TabSwitching, ShowsThePagesAsTheyWereBefore)
{
    auto shown = own_copy(contract_with_tables.document);
    auto beside = own_copy("docx/mammoth/single-paragraph.docx");
    // The wheel's turns are taken a frame at a time: one switch there and back comes first.
    std::string const away_and_back = "click-item tab single-paragraph.docx\nwait focused single-paragraph.docx\nclick-item tab bug65649.docx\nwait focused bug65649.docx\npointer 200 400\n";
    std::string const script = "wait laid-out\npointer 650 400\nscroll 12\nwait laid-out\n" + away_and_back + "screenshot " + shot("before.png")
        + "\nclick-item tab single-paragraph.docx\nwait focused single-paragraph.docx\nscreenshot " + shot("between.png")
        + "\nclick-item tab bug65649.docx\nwait focused bug65649.docx\npointer 200 400\nscreenshot " + shot("after.png") + "\n" + closing(shot("asked.png"));
    ASSERT_EQ(run({ shown.string(), beside.string() }, script), 0);
    auto before = picture("before.png");
    auto between = picture("between.png");
    auto after = picture("after.png");
    ASSERT_FALSE(before.is_empty() || between.is_empty() || after.is_empty());
    constexpr Box pages { 360, 90, 1270, 690 };
    EXPECT_GT(count_in(before, pages, quarvel::test::is_ink), 2000) << "the pages show no text";
    EXPECT_GT(quarvel::test::difference(before, between, pages).pixels, 2000) << "the other tab's page was not shown";
    EXPECT_EQ(quarvel::test::difference(before, after, pages).pixels, 0);
}
