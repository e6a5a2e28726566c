// One paragraph far longer than any page, generated as a hostile writer or a careless paste
// makes it: five million escaped ampersands in one text of a 37 KB package, 200,000 words, a
// pasted line of 5 MB and a pasted HTML run of 25 MB; and a million short paragraphs. The
// window answers a typed key while the paragraph opens or the paste comes in, the typed text
// lands in the document, and the program's memory stays small.
#include "ProgramWindowFixture.h"

#include "docx/parts/Archive.h"
#include "document/LoadDocx.h"
#include "platform/SelectionPeer.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// What a window may take to draw a typed key while it opens or takes in the paragraph: a guard
// against a hang, far past what it takes on a loaded machine.
constexpr char const* answer_guard_ms = "10000";

// The program's memory may not reach this (its VmHWM, in megabytes).
constexpr double peak_limit_megabytes = 600;
// Nor, with 20 MB of one letter typed into at both ends and saved, this: some 330 MB, the
// text held by the model, its framed copy, the shaped lines and their pages once each; 430
// when a page's lines were lent from a whole copy of the shaped paragraph and a key held the
// old and the new shaped paragraph together.
constexpr double letters_peak_limit_megabytes = 400;

// Z typed once the document is laid out, then `between` (keys and waits), Y typed, and a save.
std::string two_keys_then_save(std::string const& between)
{
    return std::string("wait laid-out\n")
        + "text Z\n"
          "expect-answers " + answer_guard_ms + "\n"
        + between
        + "text Y\n"
          "expect-answers " + answer_guard_ms + "\n"
        + "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n";
}

std::string repeated_text(std::string_view unit, size_t count)
{
    std::string text;
    text.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

}

class LongParagraphWindow : public quarvel::test::ProgramWindow {
protected:
    struct Outcome {
        int status { -1 };
        std::optional<double> peak;
    };

    // Runs the program on the document with the script, then shows the page and reads the
    // program's peak memory while it waits, and lets it close.
    Outcome run_measured(std::filesystem::path const& document, std::string const& script)
    {
        auto const shown = home.path() / "shown.png";
        auto const measured = home.path() / "measured";
        std::filesystem::remove(shown);
        std::filesystem::remove(measured);
        Outcome outcome;
        auto program = start({ document.string() }, script + "screenshot " + shown.string() + "\nwait file " + measured.string() + "\nclose\n");
        if (!program)
            return outcome;
        if (quarvel::test::wait_for_file(shown, std::chrono::seconds(180)))
            outcome.peak = quarvel::test::high_water_megabytes(*program);
        quarvel::test::write_text(measured, "");
        outcome.status = quarvel::test::wait_for_exit(*program, std::chrono::seconds(120));
        return outcome;
    }

    // The program ended well and its peak memory, recorded as `property`, stayed small. Call
    // through ASSERT_NO_FATAL_FAILURE.
    void expect_ended_small(Outcome const& outcome, std::string const& property, double limit = peak_limit_megabytes)
    {
        EXPECT_EQ(outcome.status, 0);
        ASSERT_TRUE(outcome.peak);
        RecordProperty(property, std::to_string(*outcome.peak));
        EXPECT_LT(*outcome.peak, limit);
    }

    // The page shows text.
    void expect_ink_on_the_page(std::string const& where)
    {
        auto shown = picture("shown.png");
        ASSERT_FALSE(shown.is_empty()) << where;
        EXPECT_GT(quarvel::test::count_in(shown, { 380, 80, shown.width, shown.height - 30 }, quarvel::test::is_ink), 200) << where << ": no text on the page";
    }
};

// A document of one paragraph of millions of characters opens while the window answers a
// typed key at once; the key typed once it is laid out goes into the paragraph and is saved
// with it, and the memory stays small.
TEST_F(LongParagraphWindow, ADocumentOfOneHugeParagraphAnswersAndStaysSmall)
{
    struct Case {
        char const* name;
        std::string xml_text;
        // The saved paragraph besides the typed key: what it holds of one character.
        char character;
        size_t count;
    };
    Case const cases[] = {
        { "5,000,000 escaped ampersands in one text", repeated_text("&amp;", 5'000'000), '&', 5'000'000 },
        { "200,000 words", repeated_text("term ", 200'000), 't', 200'000 },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        auto const document = home.path() / "long.docx";
        std::string const package = quarvel::test::small_package(test_case.xml_text);
        EXPECT_LT(package.size(), 64u << 10);
        quarvel::test::write_text(document, package);
        std::string const script = std::string("key Ctrl+Equals\nexpect-answers ") + answer_guard_ms + "\n"
            + "wait laid-out\n"
              "text Z\n"
              "expect-answers " + answer_guard_ms + "\n"
            + "wait laid-out\n"
              "key Ctrl+S\n"
              "wait laid-out\n";
        auto const outcome = run_measured(document, script);
        ASSERT_NO_FATAL_FAILURE(expect_ended_small(outcome, std::string("peak_megabytes ") + test_case.name));
        std::string const saved = saved_text(document);
        EXPECT_TRUE(saved.starts_with("Z")) << saved.substr(0, 40);
        EXPECT_EQ(size_t(std::count(saved.begin(), saved.end(), test_case.character)), test_case.count);
        expect_ink_on_the_page(test_case.name);
    }
}

// A document of a million short paragraphs (a 3 MB package) opens, takes a key, is zoomed
// and takes another, and is saved, in small memory: its body sleeps as it is shaped, a
// stretch at a time, and the pages in view wake as they are drawn.
TEST_F(LongParagraphWindow, ADocumentOfAMillionParagraphsOpensAndZoomsInSmallMemory)
{
    constexpr size_t paragraphs = 1'000'000;
    std::string body;
    body.reserve(paragraphs * 40);
    for (size_t i = 0; i < paragraphs; ++i)
        body += "<w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r></w:p>";
    auto const document = home.path() / "million.docx";
    quarvel::test::write_text(document, quarvel::test::body_package(body));
    auto const outcome = run_measured(document, two_keys_then_save("key Ctrl+Equals\nwait laid-out\n"));
    ASSERT_NO_FATAL_FAILURE(expect_ended_small(outcome, "peak_megabytes"));
    std::string const saved = saved_text(document);
    EXPECT_TRUE(saved.starts_with("ZY0|1|2|")) << saved.substr(0, 40);
    EXPECT_EQ(size_t(std::count(saved.begin(), saved.end(), '|')), paragraphs);
    expect_ink_on_the_page("a million paragraphs");
}

// A paste of one line of 5 MB (plain text) or of an HTML run of 25 MB of escaped ampersands
// (formatted text): the window answers a key typed while the paste comes in, the pasted text
// is the document's when saved, and the memory stays small.
TEST_F(LongParagraphWindow, PastingOneHugeLineAnswersAndStaysSmall)
{
    struct Case {
        char const* name;
        std::string content;
        char const* target;
        char const* chord;
        // What the pasted paragraph holds of one character.
        char character;
        size_t count;
    };
    Case const cases[] = {
        { "a 5 MB line as plain text", repeated_text("clause ", 5'000'000 / 7), "UTF8_STRING", "Ctrl+V", 'c', 5'000'000 / 7 },
        { "a 25 MB run of escaped ampersands as HTML", "<html><body><p>" + repeated_text("&amp;", 5'000'000) + "</p></body></html>", "text/html", "Ctrl+Alt+V", '&', 5'000'000 },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
        size_t const before = [&] {
            std::string const text = saved_text(copy);
            return size_t(std::count(text.begin(), text.end(), test_case.character));
        }();
        quarvel::test::SlowIncrOwner owner(display->name(), test_case.content, 1u << 20, std::chrono::milliseconds(0), test_case.target);
        ASSERT_TRUE(owner.owns_selection());
        std::string const script = std::string("wait laid-out\n")
            + "key " + test_case.chord + "\n"
            + "key Ctrl+Equals\n"
              "expect-answers " + answer_guard_ms + "\n"
            + "wait laid-out\n"
              "key Ctrl+S\n"
              "wait laid-out\n";
        auto const outcome = run_measured(copy, script);
        ASSERT_NO_FATAL_FAILURE(expect_ended_small(outcome, std::string("peak_megabytes ") + test_case.name));
        EXPECT_GE(owner.transfers(), 1);
        std::string const saved = saved_text(copy);
        EXPECT_EQ(size_t(std::count(saved.begin(), saved.end(), test_case.character)), before + test_case.count);
        expect_ink_on_the_page(test_case.name);
    }
}

// A document of one paragraph of 20 MB of one letter, no space in it (stored without
// compression, as no reader takes text that compresses a thousand times): a key typed at its
// start and one at its end are each drawn, both land in the paragraph, and the memory stays
// small. Every row after the first key moves by a character.
TEST_F(LongParagraphWindow, KeysAtBothEndsOfTwentyMegabytesOfOneLetterAreDrawn)
{
    constexpr size_t count = 20'000'000;
    auto const document = home.path() / "letters.docx";
    quarvel::test::write_text(document, quarvel::test::stored_package(std::string(count, 'a')));
    auto const outcome = run_measured(document, two_keys_then_save("key Ctrl+End\n"));
    ASSERT_NO_FATAL_FAILURE(expect_ended_small(outcome, "peak_megabytes", letters_peak_limit_megabytes));
    // The saved file reopens as the program opens a file, and reads with the reader's default
    // limits, however far its one letter deflates.
    auto const bytes = std::make_shared<std::string const>(quarvel::test::read_text(document));
    auto reopened = quarvel::document::load_docx(document.string(), bytes);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
    // The one paragraph, then the mark that ends it.
    std::string const text = reopened->plain_text();
    EXPECT_TRUE(text == "Z" + std::string(count, 'a') + "Y|") << text.size() << " bytes: " << text.substr(0, 20) << " ... " << text.substr(text.size() - std::min<size_t>(text.size(), 20));
    auto saved = quarvel::docx::Archive::open(bytes);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    auto xml = saved->read("word/document.xml");
    ASSERT_FALSE(xml.is_error()) << xml.error().chain();
    std::string const letters(16, 'a');
    size_t const first = xml->find(letters);
    size_t const last = xml->rfind(letters) + letters.size() - 1;
    ASSERT_NE(xml->find(letters), std::string::npos);
    ASSERT_GT(first, 0u);
    EXPECT_EQ(xml->substr(first - 1, 1), "Z") << xml->substr(first - std::min<size_t>(first, 40), 41);
    EXPECT_EQ(xml->substr(last + 1, 1), "Y") << xml->substr(last, 40);
    EXPECT_EQ(size_t(std::count(xml->begin() + std::ptrdiff_t(first), xml->begin() + std::ptrdiff_t(last) + 1, 'a')), count);
    expect_ink_on_the_page("twenty megabytes of one letter");
}
