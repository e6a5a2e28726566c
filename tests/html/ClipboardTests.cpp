#include "ParagraphDump.h"

#include "html/Clipboard.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

using namespace quarvel;
using platform::MemoryPasteboard;
using platform::PasteboardFlavour;

namespace {

std::string const before = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>";
std::string const after = "</body></html>";

// A clipboard that refuses every write, as one whose owner cannot be taken.
class RefusingPasteboard final : public platform::Pasteboard {
public:
    stdx::ErrorOr<void> write(std::string_view, std::optional<std::string_view>) override { return stdx::Report("another program keeps the clipboard"); }
    stdx::ErrorOr<std::string> read(PasteboardFlavour) override { return stdx::Report("empty"); }
    bool offers(PasteboardFlavour) const override { return false; }
};

}

TEST(Clipboard, WritesTheFragmentAsADocumentWithItsText)
{
    MemoryPasteboard pasteboard;
    ASSERT_FALSE(html::clipboard_write(pasteboard, "<p><b>x</b></p>", "x").is_error());
    EXPECT_EQ(html::clipboard_read_html(pasteboard).value(), before + "<p><b>x</b></p>" + after);
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Text).value(), "x");
    EXPECT_EQ(before.size(), 92u);

    // An empty fragment, and one that is a whole document, go in unchanged.
    ASSERT_FALSE(html::clipboard_write(pasteboard, "", "").is_error());
    EXPECT_EQ(html::clipboard_read_html(pasteboard).value(), before + after);
    std::string const whole = "<html><body><p>y</p></body></html>";
    EXPECT_EQ(html::clipboard_html_document(whole), before + whole + after);
}

TEST(Clipboard, AFailedWriteComesBackToTheCaller)
{
    RefusingPasteboard pasteboard;
    auto written = html::clipboard_write(pasteboard, "<p>x</p>", "x");
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().chain(), "the copy could not be put on the clipboard: another program keeps the clipboard");
}

TEST(Clipboard, ReadsTheTwoFlavoursApart)
{
    MemoryPasteboard pasteboard;
    auto nothing = html::clipboard_read_text(pasteboard);
    EXPECT_EQ(nothing.text, "");
    EXPECT_FALSE(nothing.html);
    EXPECT_TRUE(html::clipboard_read_html(pasteboard).is_error());
    EXPECT_FALSE(html::clipboard_offers_html(pasteboard));
    EXPECT_FALSE(html::clipboard_offers_text(pasteboard));

    pasteboard.hold(PasteboardFlavour::Text, "text only");
    auto text_only = html::clipboard_read_text(pasteboard);
    EXPECT_EQ(text_only.text, "text only");
    EXPECT_FALSE(text_only.html);
    EXPECT_TRUE(html::clipboard_read_html(pasteboard).is_error());
    EXPECT_FALSE(html::clipboard_offers_html(pasteboard));
    EXPECT_TRUE(html::clipboard_offers_text(pasteboard));

    // HTML alone still pastes.
    pasteboard.hold(PasteboardFlavour::Html, "<p>html only</p>");
    auto html_only = html::clipboard_read_text(pasteboard);
    EXPECT_EQ(html_only.text, "");
    EXPECT_EQ(html_only.html, "<p>html only</p>");
    EXPECT_TRUE(html::clipboard_offers_html(pasteboard));
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs(html_only)), "p \"html only\"\n");

    // An empty text beside HTML.
    ASSERT_FALSE(pasteboard.write("", "<p>x</p>").is_error());
    auto both = html::clipboard_read_text(pasteboard);
    EXPECT_EQ(both.text, "");
    EXPECT_EQ(both.html, "<p>x</p>");
}

TEST(Clipboard, PastesHtmlElseText)
{
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "plain\ttext\nline", std::nullopt })), "p \"plain\" <tab> \"text\"\np \"line\"\n");
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "plain", "<p><b>rich</b></p>" })), "p b:\"rich\"\n");
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "", std::nullopt })), "");
    // HTML that shows nothing pastes the text beside it.
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "alt", "<img src=\"x.png\">" })), "p \"alt\"\n");
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "", "<img src=\"x.png\">" })), "");

    // HTML too deep to parse pastes the clipboard's text, or its own text without one.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<div>";
    deep += "<b>deep</b>";
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "the text", deep })), "p \"the text\"\n");
    EXPECT_EQ(quarvel::test::dump_paragraphs(html::paste_paragraphs({ "", deep })), "p \"deep\"\n");
}
