#include "ParagraphDump.h"

#include "support/TestSupport.h"
#include "docx/parts/Docx.h"
#include "html/Clipboard.h"
#include "html/HtmlCopy.h"
#include "html/HtmlReader.h"
#include "html/ParagraphRecords.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

using namespace quarvel;

namespace {

// A paragraph's pieces as text: each character after the formats a paste keeps ("b", "i",
// "u" for either underline) in brackets when they change, tabs and breaks as "<tab>" and
// "<br>" (a break shows no format).
std::string flatten(std::vector<html::CopiedPiece> const& pieces)
{
    std::string out;
    std::string current;
    for (auto const& piece : pieces) {
        std::string flags;
        if (piece.format.bold)
            flags += 'b';
        if (piece.format.italic)
            flags += 'i';
        if (piece.format.underline || piece.format.double_underline)
            flags += 'u';
        if (piece.kind == html::PastedPiece::Kind::Text && piece.text.empty())
            continue;
        if (flags != current && piece.kind != html::PastedPiece::Kind::Break) {
            out += "[" + flags + "]";
            current = flags;
        }
        switch (piece.kind) {
        case html::PastedPiece::Kind::Text:
            out += piece.text;
            break;
        case html::PastedPiece::Kind::Tab:
            out += "<tab>";
            break;
        case html::PastedPiece::Kind::Break:
            out += "<br>";
            break;
        }
    }
    return out;
}

}

TEST(CopyPasteRoundTrip, GivenParagraphsPasteBackWithTheirTextAndFormats)
{
    auto pasted = html::html_to_paragraphs("<p>one <b>two</b>\t<i>three</i></p><p></p><table><tr><td><u>cell</u></td></tr></table>");
    auto copied = html::copy_paragraphs(pasted);
    EXPECT_EQ(copied.text, "one two three\n\ncell");
    EXPECT_EQ(copied.fragment, "<p>one <b>two</b> <i>three</i></p><p></p><p><u>cell</u></p>");
}

// What a paste gives, copied and pasted again, comes back the same.
TEST(CopyPasteRoundTrip, PastedContentCopiesAndPastesAgainUnchanged)
{
    std::string const cases[] = {
        "<p>  two  blanks, a\ttab</p><pre>  kept\n\tlines  </pre>",
        "<pre>form feed\f</pre><pre>&#13;return</pre>",
        "<p>a<br><br></p><p><br></p><br>",
        "<p><b>bold <i>both</i> </b><u> under</u></p>",
        "<p style=\"white-space:pre-wrap\"><b> </b> <i>\t</i></p>",
    };
    for (auto const& html : cases) {
        auto pasted = html::html_to_paragraphs(html);
        auto again = html::html_to_paragraphs(html::copy_paragraphs(pasted).fragment);
        EXPECT_EQ(quarvel::test::dump_paragraphs(again), quarvel::test::dump_paragraphs(pasted)) << html;
    }
}

// Every paragraph of the corpus's documents, copied through the clipboard as HTML and pasted
// back: the same paragraphs, texts, tabs, breaks, bold, italic and underline.
TEST(CopyPasteRoundTrip, CorpusDocumentsPasteBackAsTheyWereCopied)
{
    size_t documents = 0;
    size_t paragraphs = 0;
    for (auto const& path : quarvel::test::files_with_extension(quarvel::test::corpus_dir(), ".docx")) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        auto const& body = opened->document.body.children;
        auto copied = html::copy_paragraphs(body);
        platform::MemoryPasteboard pasteboard;
        ASSERT_FALSE(html::clipboard_write(pasteboard, copied.fragment, copied.text).is_error());
        auto pasted = html::paste_paragraphs(html::clipboard_read_text(pasteboard));

        auto before = html::read_copied_paragraphs(body);
        auto after = html::read_copied_paragraphs(pasted);
        if (before.empty())
            before.emplace_back();
        ASSERT_EQ(after.size(), before.size()) << path;
        for (size_t index = 0; index < before.size(); ++index) {
            ASSERT_EQ(flatten(after[index]), flatten(before[index])) << path << " paragraph " << index;
        }
        ++documents;
        paragraphs += before.size();
    }
    EXPECT_GT(documents, 200u);
    EXPECT_GT(paragraphs, 20000u);
}
