/*
 * Checks Markdown at two levels. The parser tests turn source text into a document and compare its
 * printed form, or its blocks, with what is expected, and a table of links checks the web-link
 * rule. The view tests draw the text with ImGui in a toolkit without a window, where a cache
 * passed to each draw holds the parsed texts and the callback that opens links. Each drawn frame
 * closes with the cache's end_frame, which lets go of texts that frame did not show.
 */
#include "platform/HeadlessToolkit.h"
#include "quarvel/panels/Markdown.h"
#include "quarvel/panels/MarkdownView.h"

#include <gtest/gtest.h>

namespace quarvel::app {

namespace {

// The expected dump has a line per block: its kind and attributes, a colon, then the spans, each
// led by its style in brackets. An empty pair means plain text, so "*tenant* pays" reads
// "[em]tenant[] pays".
struct MarkdownCase {
    char const* name;
    std::string markdown;
    std::string dump;
};

}

// What each construct becomes; raw HTML and images stay text, nothing is fetched.
TEST(Markdown, ParsesIntoBlocksOfStyledSpans)
{
    // The code block's dump ends in two newlines, one from the code itself and one closing the
    // block. An unknown entity stays as typed, while the entity for character 0 turns into U+FFFD.
    MarkdownCase const cases[] = {
        { "heading and emphasis", "# Term\n\nThe *tenant* pays **rent** and `fees`.",
            "heading h1: []Term\n"
            "paragraph: []The [em]tenant[] pays [strong]rent[] and [code]fees[].\n" },
        { "nested lists", "- one\n- two\n  1. first\n  2. second\n\n3. three",
            "paragraph indent=1 marker=\xe2\x80\xa2: []one\n"
            "paragraph indent=1 marker=\xe2\x80\xa2: []two\n"
            "paragraph indent=2 marker=1.: []first\n"
            "paragraph indent=2 marker=2.: []second\n"
            "paragraph indent=1 marker=3.: []three\n" },
        { "code block", "```\nint x;\n  y();\n```",
            "code: []int x;\n  y();\n\n" },
        { "table", "| Party | Role |\n|---|---|\n| Acme | *Seller* |",
            "table: \n  head: | []Party | []Role\n  row: | []Acme | [em]Seller\n" },
        { "raw html is text", "<script>alert(1)</script>\n\nA <b>bold</b> <img src=x onerror=y>",
            "paragraph: []<script>alert(1)</script>\n"
            "paragraph: []A <b>bold</b> <img src=x onerror=y>\n" },
        { "image is its alt text", "See ![the plan](https://example.com/plan.png).",
            "paragraph: []See [image]the plan[].\n" },
        { "links keep their address", "[site](https://example.com/a?b=1&amp;c) and [local](file:///etc/passwd)",
            "paragraph: [link=https://example.com/a?b=1&c]site[] and [link=file:///etc/passwd]local\n" },
        { "quote, rule and break", "> quoted\n\n---\n\nline one  \nline two",
            "paragraph quoted: []quoted\n"
            "rule: \n"
            "paragraph: []line one\nline two\n" },
        { "entities", "&sect; 4 &amp; &#x41;&#66; &unknown; &#0;",
            "paragraph: []\xc2\xa7 4 & AB &unknown; \xef\xbf\xbd\n" },
        { "strike and tasks", "- [x] ~~old~~ new\n- [ ] open",
            "paragraph indent=1 marker=\xe2\x98\x92: [strike]old[] new\n"
            "paragraph indent=1 marker=\xe2\x98\x90: []open\n" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(MarkdownDocument::parse(entry.markdown).dump(), entry.dump) << entry.name;
}

TEST(Markdown, HostileInputParsesWithoutHarm)
{
    // 5000 quote marks ask for 5000 nested quotes. The test needs some block to come back and
    // leaves open how deep the nesting is kept.
    std::string deep(5000, '>');
    deep += " x";
    auto quoted = MarkdownDocument::parse(deep);
    EXPECT_FALSE(quoted.blocks.empty());
    std::string lists;
    // Each item is indented two spaces more than the last, so level 299 starts after 598 spaces.
    for (int level = 0; level < 300; ++level)
        lists += std::string(static_cast<size_t>(level) * 2, ' ') + "- item\n";
    EXPECT_FALSE(MarkdownDocument::parse(lists).blocks.empty());
    EXPECT_TRUE(MarkdownDocument::parse("").blocks.empty());
    // The length 3 is needed: built from the bare literal, the string would end at the NUL and
    // hold just "a".
    std::string nul("a\0b", 3);
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(MarkdownDocument::parse(nul).dump(), "paragraph: []a\xef\xbf\xbd" "b\n");
}

TEST(Markdown, OnlyWebLinksMayBeOpened)
{
    struct LinkCase {
        char const* link;
        bool web;
    };
    LinkCase const cases[] = {
        { "https://example.com/", true },
        { "HTTP://example.com/x", true },
        { "http://127.0.0.1:8080/", true },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "mailto:a@example.com", false },
        { "/relative/path", false },
        { "--help", false },
        { "https://example.com/a b", false },
        { "https://example.com/\n", false },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(is_web_link(entry.link), entry.web) << entry.link;
}

// A click on a link hands web addresses to the opener and nothing else.
TEST(MarkdownView, AClickOpensOnlyWebLinks)
{
    quarvel::test::HeadlessToolkit toolkit;
    MarkdownCache cache;
    std::vector<std::string> opened;
    cache.open_link = [&](std::string const& url) { opened.push_back(url); };
    // The window sits at the origin with a fixed size, so the point (14, 14) falls on the first
    // words of whichever text is drawn.
    auto clicks_on = [&](std::string const& text) {
        auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 300));
            ImGui::Begin("##markdown_test", nullptr, ImGuiWindowFlags_NoDecoration);
            markdown_view(cache, text, toolkit.fonts);
            ImGui::End();
            cache.end_frame();
        };
        toolkit.click(ImVec2(14, 14), draw);
    };
    clicks_on("[web](https://example.com/terms)");
    clicks_on("[file](file:///etc/passwd)");
    clicks_on("[script](javascript:alert(1))");
    clicks_on("plain text, no link");
    // Comparing the whole list also catches a web link opened twice by one click.
    EXPECT_EQ(opened, (std::vector<std::string> { "https://example.com/terms" }));
}

TEST(MarkdownView, ATextIsParsedOnceAndForgottenWhenNoLongerShown)
{
    quarvel::test::HeadlessToolkit toolkit;
    MarkdownCache cache;
    std::string text = "**Answer** with a table\n\n| a | b |\n|---|---|\n| 1 | 2 |";
    auto frame_showing = [&](std::vector<std::string> const& texts) {
        toolkit.frame(ImVec2(-1, -1), false, [&] {
            ImGui::Begin("##markdown_cache_test");
            for (auto const& shown : texts)
                markdown_view(cache, shown, toolkit.fonts, 1.0f, 200);
            ImGui::End();
            cache.end_frame();
        });
    };
    // Five frames of one text must cost a single parse; parses() is a running total, size() the
    // number of texts held now.
    for (int frame = 0; frame < 5; ++frame)
        frame_showing({ text });
    EXPECT_EQ(cache.parses(), 1u);
    EXPECT_EQ(cache.size(), 1u);
    // The longer text is new and adds one parse, while the first is still held and adds none,
    // giving 2.
    frame_showing({ text, text + " more" });
    EXPECT_EQ(cache.parses(), 2u);
    // The first text is missing from this frame, so end_frame drops it and one entry stays.
    frame_showing({ text + " more" });
    EXPECT_EQ(cache.size(), 1u);
    frame_showing({});
    EXPECT_EQ(cache.size(), 0u);
}

}
