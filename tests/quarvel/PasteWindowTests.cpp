// Pastes through the real X11 CLIPBOARD from programs the test plays on the display: one that
// hands its text over by INCR a piece every 0.9 s, one whose text is far too large, one that
// holds no text, and a slow one that finishes. The window answers input while it reads, shows
// how far it got, cancels on Escape, says why nothing was pasted, and marks the document
// changed only when something was.
#include "ProgramWindowFixture.h"

#include "platform/SelectionPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using quarvel::test::Box;
using quarvel::test::count_in;
using quarvel::test::is_gold;

class PasteWindow : public quarvel::test::ProgramWindow {
protected:
    std::string file(std::string const& name) const { return (home.path() / name).string(); }

    // A large paste with `paste_key`: a key typed while it goes in, the key and the paste undone,
    // then the paste given up half way, and with `redo` a redo after that; the documents as they
    // stand at each step are pasted.docx, undone.docx, cancelled.docx and redone.docx.
    std::string large_paste_script(std::string const& paste_key, bool redo) const
    {
        std::string const snapshot = "snapshot ";
        return "wait laid-out\n"
               "input x-server\n"
               "key Ctrl+End\n"
               "key " + paste_key + "\n"
               "wait status Pasting\n"
               "text Z\n"
               "expect-answers 1000\n"
               "wait laid-out\n"
            + snapshot + file("pasted.docx") + "\n"
            + "wait file " + file("measured") + "\n"
            // The typed Z, then the whole paste.
            + "key Ctrl+Z\n"
              "wait laid-out\n"
              "key Ctrl+Z\n"
              "wait laid-out\n"
            + snapshot + file("undone.docx") + "\n"
            // Given up half way: the document as it was.
            + "key " + paste_key + "\n"
            + "wait status Pasting\n"
              "key Escape\n"
              "wait status Paste cancelled\n"
              "wait laid-out\n"
            + snapshot + file("cancelled.docx") + "\n"
            + (redo ? "key Ctrl+Y\nwait laid-out\n" + snapshot + file("redone.docx") + "\n" : std::string())
            + "close\n"
              "wait dialog\n"
              "click-item Don't Save\n";
    }

    // Runs that script on `document`; the program's peak once the paste went in.
    std::optional<double> run_large_paste(std::filesystem::path const& document, std::string const& script)
    {
        auto program = start({ document.string() }, script);
        if (!program)
            return std::nullopt;
        if (!quarvel::test::wait_for_file(file("pasted.docx"), std::chrono::seconds(180)))
            return std::nullopt;
        auto const peak = quarvel::test::high_water_megabytes(*program);
        quarvel::test::write_text(file("measured"), "");
        EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(180)), 0);
        return peak;
    }
};

namespace {

// Lines of clause text, `bytes` long in all.
std::string clause_lines(size_t bytes)
{
    std::string text;
    for (size_t n = 0; text.size() < bytes; ++n)
        text += "Clause " + std::to_string(n) + ": the Licensee shall keep the Software confidential.\n";
    text.resize(bytes);
    return text;
}

// The tab strip, where an edited document's tab turns gold.
constexpr Box paste_tab_strip { 380, 44, 1280, 78 };
// The pages in view.
constexpr Box paste_view { 380, 80, 1280, 700 };

}

TEST_F(PasteWindow, ASlowClipboardIsReadOffTheWindowsThreadAndEachPasteThatGaveNothingSaysWhy)
{
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const original = saved_text(copy);
    auto file = [&](std::string const& name) { return (home.path() / name).string(); };
    auto handshake = [&](std::string const& name) { return "snapshot " + file("ready-" + name) + "\nwait file " + file("done-" + name) + "\n"; };

    std::string const script = "wait laid-out\n"
                               "screenshot " + shot("before.png") + "\n"
        // 300 KB a piece every 0.9 s: the notice comes, the window takes a key meanwhile.
        + "key Ctrl+V\n"
          "wait status Reading the clipboard\n"
          "pointer 800 400\n"
          "key Ctrl+Equals\n"
          "screenshot " + shot("reading.png") + "\n"
          "wait status Reading the clipboard\n"
          "key Escape\n"
          "wait status Paste cancelled\n"
          "screenshot " + shot("cancelled.png") + "\n"
          "snapshot " + file("cancelled.docx") + "\n"
        + handshake("large")
        // 200 MB, far past what a paste takes.
        + "key Ctrl+V\n"
          "wait status the clipboard holds more than 64 MB\n"
          "screenshot " + shot("large.png") + "\n"
          "snapshot " + file("large.docx") + "\n"
        + handshake("no-text")
        + "key Ctrl+V\n"
          "wait status the clipboard holds no text\n"
          "screenshot " + shot("no-text.png") + "\n"
        + handshake("cancel-button")
        // The status bar's Cancel gives a paste up as Escape does.
        + "key Ctrl+V\n"
          "wait status Reading the clipboard\n"
          "click-item Cancel\n"
          "wait status Paste cancelled\n"
          "screenshot " + shot("cancel-button.png") + "\n"
        + handshake("slow")
        // A slow owner that finishes: the text comes in, the document is changed.
        + "key Ctrl+V\n"
          "wait laid-out\n"
          "screenshot " + shot("pasted.png") + "\n"
          "snapshot " + file("pasted.docx") + "\n"
          "close\n"
          "wait dialog\n"
          "click-item Don't Save\n";

    auto owner = std::make_unique<quarvel::test::SlowIncrOwner>(display->name(), clause_lines(300'000), 16'384, std::chrono::milliseconds(900));
    ASSERT_TRUE(owner->owns_selection());
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);

    ASSERT_TRUE(quarvel::test::wait_for_file(file("ready-large")));
    int const pieces_at_cancel = owner->pieces();
    EXPECT_EQ(owner->transfers(), 1);
    owner = std::make_unique<quarvel::test::SlowIncrOwner>(display->name(), std::string(200u << 20, 'x'), 256u << 10, std::chrono::milliseconds(0));
    quarvel::test::write_text(file("done-large"), "");

    ASSERT_TRUE(quarvel::test::wait_for_file(file("ready-no-text")));
    owner.reset();
    quarvel::test::SelectionPeer picture_only(display->name(), "CLIPBOARD", [](quarvel::test::SelectionPeer& peer, XSelectionRequestEvent const& request) {
        if (request.target != peer.atom("TARGETS")) {
            peer.reply(request, None);
            return;
        }
        long targets[] = { static_cast<long>(peer.atom("TARGETS")), static_cast<long>(peer.atom("image/png")) };
        XChangeProperty(peer.display(), request.requestor, request.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(targets), 2);
        peer.reply(request, request.property);
    });
    quarvel::test::write_text(file("done-no-text"), "");

    ASSERT_TRUE(quarvel::test::wait_for_file(file("ready-cancel-button")));
    owner = std::make_unique<quarvel::test::SlowIncrOwner>(display->name(), clause_lines(300'000), 16'384, std::chrono::milliseconds(900));
    quarvel::test::write_text(file("done-cancel-button"), "");

    ASSERT_TRUE(quarvel::test::wait_for_file(file("ready-slow")));
    std::string const pasted = "Pasted from a slow program.";
    owner = std::make_unique<quarvel::test::SlowIncrOwner>(display->name(), pasted + "\n" + clause_lines(40'000), 8'192, std::chrono::milliseconds(150));
    quarvel::test::write_text(file("done-slow"), "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);

    // Cancelled half way: the owner was left with most of its text unsent.
    EXPECT_LT(pieces_at_cancel, 19);
    auto before = picture("before.png");
    auto reading = picture("reading.png");
    ASSERT_FALSE(before.is_empty() || reading.is_empty());
    // The key taken while the paste waited zoomed the page in.
    EXPECT_GT(quarvel::test::difference(before, reading, { 380, 80, 1280, 690 }).pixels, 2000) << "the window did not answer the key while it read the clipboard";
    EXPECT_EQ(count_in(before, paste_tab_strip, is_gold), 0);
    for (char const* name : { "cancelled.png", "large.png", "no-text.png", "cancel-button.png" }) {
        auto shown = picture(name);
        ASSERT_FALSE(shown.is_empty()) << name;
        EXPECT_EQ(count_in(shown, paste_tab_strip, is_gold), 0) << name << ": the document is marked changed";
    }
    EXPECT_EQ(saved_text(file("cancelled.docx")), original);
    EXPECT_EQ(saved_text(file("large.docx")), original);
    auto const after = saved_text(file("pasted.docx"));
    EXPECT_NE(after.find(pasted), std::string::npos) << after.substr(0, 200);
    auto shown = picture("pasted.png");
    ASSERT_FALSE(shown.is_empty());
    EXPECT_GT(count_in(shown, paste_tab_strip, is_gold), 40) << "the pasted document is not marked changed";
}

namespace {

// Another program on the display holding CLIPBOARD with only `html`, offered as text/html.
std::unique_ptr<quarvel::test::SelectionPeer> html_only_owner(std::string const& display_name, std::string html)
{
    return std::make_unique<quarvel::test::SelectionPeer>(display_name, "CLIPBOARD", [html = std::move(html)](quarvel::test::SelectionPeer& peer, XSelectionRequestEvent const& request) {
        if (request.target == peer.atom("TARGETS")) {
            long targets[] = { static_cast<long>(peer.atom("TARGETS")), static_cast<long>(peer.atom("text/html")) };
            XChangeProperty(peer.display(), request.requestor, request.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(targets), 2);
            peer.reply(request, request.property);
            return;
        }
        if (request.target != peer.atom("text/html")) {
            peer.reply(request, None);
            return;
        }
        XChangeProperty(peer.display(), request.requestor, request.property, peer.atom("text/html"), 8, PropModeReplace,
            reinterpret_cast<unsigned char const*>(html.data()), static_cast<int>(html.size()));
        peer.reply(request, request.property);
    });
}

}

// A program that offers only HTML on the CLIPBOARD: a plain paste (Ctrl+V) takes the text of
// its HTML, without its formatting, with the characters its named references stand for (the
// section and paragraph signs, curly quotes, dashes and the like that clause text holds, as web
// pages and word processors write them). A name HTML does not define stays as written.
TEST_F(PasteWindow, APlainPasteFromAnOwnerOfferingOnlyHtmlTakesItsText)
{
    struct Case {
        char const* what;
        std::string html;
        std::string text;
    };
    Case const cases[] = {
        { "formatted text", "<html><body><p>Only <b>HTML</b> &amp; no text</p></body></html>", "Only HTML & no text" },
        { "named references",
            "<html><body><p>&sect;&nbsp;2.1 &ldquo;Fees&rdquo; &ndash; the Customer&rsquo;s &lsquo;Order&rsquo; of &euro;100 &mdash; see &para;&nbsp;4&hellip; "
            "&copy; 2024 &reg; &trade; &Dagger; &frac12; &eacute;t&eacute; &AElig; &notaname; &amp;</p></body></html>",
            "\u00a7\u00a02.1 \u201cFees\u201d \u2013 the Customer\u2019s \u2018Order\u2019 of \u20ac100 \u2014 see \u00b6\u00a04\u2026 "
            "\u00a9 2024 \u00ae \u2122 \u2021 \u00bd \u00e9t\u00e9 \u00c6 &notaname; &" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
        auto const snapshot = home.path() / "pasted.docx";
        auto const html_only = html_only_owner(display->name(), c.html);
        ASSERT_TRUE(html_only->owns_selection());
        ASSERT_EQ(run(copy.string(),
                      "wait laid-out\n"
                      "key Ctrl+Home\n"
                      "key Ctrl+V\n"
                      "wait laid-out\n"
                      "snapshot "
                          + snapshot.string()
                          + "\n"
                            "close\n"
                            "wait dialog\n"
                            "click-item Don't Save\n"),
            0);
        auto const text = saved_text(snapshot);
        EXPECT_EQ(text.substr(0, c.text.size()), c.text) << text;
    }
}

// A non-breaking hyphen counts no character in the model: with the caret where it is drawn,
// after the hyphen and before "]", a paste goes after the hyphen, as typing does; pasted
// paragraphs leave it ending the first.
TEST_F(PasteWindow, APasteWhereTheCaretIsDrawnAfterANonBreakingHyphenGoesAfterIt)
{
    struct Case {
        char const* what;
        std::string content;
        char const* target;
        char const* key;
        std::string saved;
    };
    Case const cases[] = {
        { "text", "XY", "UTF8_STRING", "Ctrl+V", "<w:noBreakHyphen /><w:t>XY</w:t></w:r><w:r><w:t>]</w:t>" },
        { "two paragraphs", "A\nB", "UTF8_STRING", "Ctrl+V", "<w:noBreakHyphen /><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>B]</w:t>" },
        { "bold HTML", "<b>Q</b>", "text/html", "Ctrl+Alt+V", "<w:noBreakHyphen /></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>Q</w:t></w:r><w:r><w:t>]</w:t>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const copy = own_copy("docx/pandoc/special_punctuation.docx");
        quarvel::test::SlowIncrOwner owner(display->name(), c.content, 1u << 20, std::chrono::milliseconds(0), c.target);
        ASSERT_TRUE(owner.owns_selection());
        // The second paragraph is "Non-breaking hyphen: [", the hyphen, "]".
        ASSERT_EQ(run(copy.string(),
                      "wait laid-out\n"
                      "key Ctrl+Home\n"
                      "key ArrowDown\n"
                      "key End\n"
                      "key ArrowLeft\n"
                      "key "
                          + std::string(c.key)
                          + "\n"
                            "wait laid-out\n"
                            "key Ctrl+S\n"
                            "wait laid-out\n"
                            "close\n"),
            0);
        std::string const xml = saved_part(copy, "word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
    }
}

namespace {

// Short paragraphs, one number each: "0\n1\n2\n...".
std::string numbered_lines(size_t count)
{
    std::string text;
    text.reserve(count * 8);
    for (size_t n = 0; n < count; ++n) {
        text += std::to_string(n);
        text += '\n';
    }
    return text;
}

size_t count_of(std::string const& text, char c)
{
    return size_t(std::count(text.begin(), text.end(), c));
}

}

// A paste of many short paragraphs goes in a piece a frame: a key typed right after it started
// is drawn at once and lands after the pasted text, the paste is one undo step, Escape half way
// leaves the document as it was, and the program's memory stays small.
TEST_F(PasteWindow, APasteOfManyParagraphsGoesInWhileTheWindowAnswers)
{
    // Enough that the Escape, sent once the progress shows (0.3 s in), lands while pieces
    // still go in.
    constexpr size_t paragraphs = 240'000;
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const original = saved_text(copy);
    quarvel::test::SlowIncrOwner owner(display->name(), numbered_lines(paragraphs), 1u << 20, std::chrono::milliseconds(0));
    ASSERT_TRUE(owner.owns_selection());
    auto const peak = run_large_paste(copy, large_paste_script("Ctrl+V", true));
    ASSERT_TRUE(peak);
    RecordProperty("peak_megabytes", std::to_string(*peak));
    EXPECT_LT(*peak, 600);
    std::string const pasted = saved_text(file("pasted.docx"));
    // Every pasted paragraph (the text's paragraphs stand between bars), the last one's
    // number, then the typed key after it.
    EXPECT_EQ(count_of(pasted, '|'), count_of(original, '|') + paragraphs);
    EXPECT_NE(pasted.find("|" + std::to_string(paragraphs - 1) + "|Z"), std::string::npos) << pasted.substr(pasted.size() - std::min<size_t>(pasted.size(), 80));
    EXPECT_EQ(saved_text(file("undone.docx")), original);
    EXPECT_EQ(saved_text(file("cancelled.docx")), original);
    // The paste given up left nothing to redo.
    EXPECT_EQ(saved_text(file("redone.docx")), original);
}

// A million pasted paragraphs, into a new document: the window answers while they go in, its
// memory stays under 600 MB through the paste and its layout, and the pages far from where the
// paste ended are whole when the view comes to them: a page in the middle and the first page
// show their text, and a key typed on each lands where it is drawn.
TEST_F(PasteWindow, AMillionPastedParagraphsStayInBoundedMemoryAndShowWhereverTheViewGoes)
{
    constexpr size_t paragraphs = 1'000'000;
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    quarvel::test::SlowIncrOwner owner(display->name(), numbered_lines(paragraphs), 1u << 20, std::chrono::milliseconds(0));
    ASSERT_TRUE(owner.owns_selection());
    std::string const script = "wait laid-out\n"
                               "input x-server\n"
                               "key Ctrl+N\n"
                               "wait laid-out\n"
                               "snapshot "
        + file("blank.docx") + "\n"
        + "key Ctrl+V\n"
          "wait status Pasting\n"
          "text Z\n"
          "expect-answers 1000\n"
          "wait laid-out\n"
          "screenshot-whole "
        + shot("end.png") + "\n"
        + "wait file " + file("measured") + "\n"
        // A page in the middle, never near the view before: found, shown, typed over. The
        // number goes into the find bar at once (a digit alone would match half the pages).
        + "key Ctrl+F\n"
          "wait text-field\n"
          "together text 512346\n"
          "wait find 1 of 1\n"
          "key Escape\n"
          "wait laid-out\n"
          "screenshot-whole "
        + shot("middle.png") + "\n"
        + "text M\n"
          "expect-answers 1000\n"
          "key Ctrl+Home\n"
          "wait laid-out\n"
          "screenshot-whole "
        + shot("start.png") + "\n"
        + "text Q\n"
          "expect-answers 1000\n"
          "wait laid-out\n"
          "snapshot "
        + file("pasted.docx") + "\n"
        + "close\n"
          "wait dialog\n"
          "click-item Don't Save\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(shot("end.png"), std::chrono::seconds(300)));
    auto const pasted_peak = quarvel::test::high_water_megabytes(*program);
    quarvel::test::write_text(file("measured"), "");
    ASSERT_TRUE(quarvel::test::wait_for_file(file("pasted.docx"), std::chrono::seconds(180)));
    auto const peak = quarvel::test::high_water_megabytes(*program);
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(180)), 0);
    ASSERT_TRUE(pasted_peak && peak);
    // The paste and its layout; the find after it indexes the body's text, a few dozen bytes a
    // paragraph (a whole cursor each took it near 800 MB).
    RecordProperty("pasted_peak_megabytes", std::to_string(*pasted_peak));
    RecordProperty("peak_megabytes", std::to_string(*peak));
    EXPECT_LT(*pasted_peak, 600);
    EXPECT_LT(*peak, 700);

    // The pages far from the view while the paste went in show line upon line of text once the
    // view is there: the rows of the sheet in view that hold text.
    auto ink_rows = [&](std::string const& name) {
        auto const image = picture(name);
        auto paper = [](std::span<uint8_t const, 4> pixel) { return pixel[0] > 235 && pixel[1] > 235 && pixel[2] > 235; };
        Box const sheet = quarvel::test::box_of(image, paste_view, paper);
        EXPECT_GT(sheet.right - sheet.left, 300) << name;
        int rows = 0;
        for (int y = sheet.top; y < sheet.bottom; ++y)
            rows += count_in(image, Box { sheet.left, y, sheet.right, y + 1 }, quarvel::test::is_ink) > 0 ? 1 : 0;
        return rows;
    };
    // Where the paste ended, its last lines; elsewhere a sheet of lines, fifty or so.
    EXPECT_GT(ink_rows("end.png"), 20);
    for (char const* shown : { "middle.png", "start.png" })
        EXPECT_GT(ink_rows(shown), 250) << shown;

    std::string const blank = saved_text(file("blank.docx"));
    std::string const pasted = saved_text(file("pasted.docx"));
    EXPECT_EQ(count_of(pasted, '|'), count_of(blank, '|') + paragraphs);
    EXPECT_NE(pasted.find("|" + std::to_string(paragraphs - 1) + "|Z"), std::string::npos) << pasted.substr(pasted.size() - std::min<size_t>(pasted.size(), 80));
    // The key typed over the match went in for it, the one typed at the top of the first page
    // before its first line.
    EXPECT_NE(pasted.find("|512345|M|512347|"), std::string::npos);
    EXPECT_TRUE(pasted.starts_with("Q0|1|2|")) << pasted.substr(0, 80);
}

// The redo of such a paste puts it back a piece a frame as the paste went in: the progress
// shows, a key typed right after the redo started is drawn at once and lands after the pasted
// text; an undo of that key is replayed off the window's thread, a key typed meanwhile taking
// its place; the paste undone again comes back whole with its next redo. (Cancel half way
// through a redo is the paste's own Escape, too quick here to catch.)
TEST_F(PasteWindow, ARedoOfAPasteOfManyParagraphsGoesBackWhileTheWindowAnswers)
{
    // Enough that the redo still goes in when its progress shows (0.3 s in) on an idle machine:
    // with half as many it could end before, and the wait for the progress never ended.
    constexpr size_t paragraphs = 240'000;
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const original = saved_text(copy);
    quarvel::test::SlowIncrOwner owner(display->name(), numbered_lines(paragraphs), 1u << 20, std::chrono::milliseconds(0));
    ASSERT_TRUE(owner.owns_selection());
    std::string const snapshot = "snapshot ";
    std::string const script = "wait laid-out\n"
                               "input x-server\n"
                               "key Ctrl+End\n"
                               "key Ctrl+V\n"
                               "wait status Pasting\n"
                               "wait laid-out\n"
                               "key Ctrl+Z\n"
                               "wait laid-out\n"
        + snapshot + file("undone.docx") + "\n"
        + "key Ctrl+Y\n"
          "wait status Pasting\n"
          "text Z\n"
          "expect-answers 1000\n"
          "wait laid-out\n"
        + snapshot + file("redone.docx") + "\n"
        // The key undone (its replay off the window's thread) and another typed at once,
        // which goes in where the undone one was.
        + "key Ctrl+Z\n"
          "text W\n"
          "expect-answers 1000\n"
          "wait laid-out\n"
        + snapshot + file("rekeyed.docx") + "\n"
        // That key, then the paste, undone, and the paste redone.
        + "key Ctrl+Z\n"
          "wait laid-out\n"
          "key Ctrl+Z\n"
          "wait laid-out\n"
        + snapshot + file("undone-again.docx") + "\n"
        + "key Ctrl+Y\n"
          "wait laid-out\n"
        + snapshot + file("pasted.docx") + "\n"
        + "wait file " + file("measured") + "\n"
        + "close\n"
          "wait dialog\n"
          "click-item Don't Save\n";
    auto const peak = run_large_paste(copy, script);
    ASSERT_TRUE(peak);
    RecordProperty("peak_megabytes", std::to_string(*peak));
    EXPECT_LT(*peak, 600);
    EXPECT_EQ(saved_text(file("undone.docx")), original);
    std::string const redone = saved_text(file("redone.docx"));
    EXPECT_EQ(count_of(redone, '|'), count_of(original, '|') + paragraphs);
    EXPECT_NE(redone.find("|" + std::to_string(paragraphs - 1) + "|Z"), std::string::npos) << redone.substr(redone.size() - std::min<size_t>(redone.size(), 80));
    std::string const rekeyed = saved_text(file("rekeyed.docx"));
    EXPECT_NE(rekeyed.find("|" + std::to_string(paragraphs - 1) + "|W"), std::string::npos) << rekeyed.substr(rekeyed.size() - std::min<size_t>(rekeyed.size(), 80));
    EXPECT_EQ(rekeyed.find("|Z"), std::string::npos);
    EXPECT_EQ(saved_text(file("undone-again.docx")), original);
    std::string const pasted = saved_text(file("pasted.docx"));
    EXPECT_EQ(count_of(pasted, '|'), count_of(original, '|') + paragraphs);
    EXPECT_EQ(pasted.find("|Z"), std::string::npos);
    EXPECT_EQ(pasted.find("|W"), std::string::npos);
}

namespace {

// Clipboard HTML of short paragraphs, every tenth with a bold word: "<p>0 <b>bold</b></p><p>1</p>...".
std::string numbered_html(size_t count)
{
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body>";
    html.reserve(count * 16);
    for (size_t n = 0; n < count; ++n)
        html += "<p>" + std::to_string(n) + (n % 10 == 0 ? " <b>bold</b>" : "") + "</p>";
    return html + "</body></html>";
}

}

// A formatted paste (Ctrl+Alt+V) of large HTML reads it off the window's thread and goes in a
// piece a frame: the progress shows, a key typed meanwhile is drawn at once and lands after the
// pasted text, every paragraph is there, one undo takes the paste out, Escape half way leaves
// the document as it was, and the program's memory stays small.
TEST_F(PasteWindow, ALargeFormattedPasteGoesInWhileTheWindowAnswers)
{
    constexpr size_t paragraphs = 100'000;
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const original = saved_text(copy);
    quarvel::test::SlowIncrOwner owner(display->name(), numbered_html(paragraphs), 1u << 20, std::chrono::milliseconds(0), "text/html");
    ASSERT_TRUE(owner.owns_selection());
    auto const peak = run_large_paste(copy, large_paste_script("Ctrl+Alt+V", false));
    ASSERT_TRUE(peak);
    RecordProperty("peak_megabytes", std::to_string(*peak));
    EXPECT_LT(*peak, 600);
    std::string const pasted = saved_text(file("pasted.docx"));
    // The first pasted paragraph joins the one the caret ended, each other stands on its own,
    // and the typed key follows the last.
    EXPECT_EQ(count_of(pasted, '|'), count_of(original, '|') + paragraphs - 1);
    EXPECT_NE(pasted.find("|10 bold|11|"), std::string::npos);
    EXPECT_NE(pasted.find("|" + std::to_string(paragraphs - 1) + "Z|"), std::string::npos) << pasted.substr(pasted.size() - std::min<size_t>(pasted.size(), 80));
    EXPECT_EQ(saved_text(file("undone.docx")), original);
    EXPECT_EQ(saved_text(file("cancelled.docx")), original);
}
