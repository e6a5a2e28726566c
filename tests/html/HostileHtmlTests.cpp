#include "ParagraphDump.h"

#include "docx/core/Kind.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "html/HtmlReader.h"
#include "html/HtmlScan.h"

#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

using namespace quarvel;

namespace {

std::string repeated(std::string_view piece, size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The processor time of the calling thread, which other programs on a busy machine do not
// stretch.
std::chrono::nanoseconds thread_time()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Pastes, without hanging, and gives the dump (`BM_PasteHostileHtml` times these inputs).
std::string paste_in_time(std::string const& html, char const* name)
{
    auto started = thread_time();
    auto paragraphs = html::html_to_paragraphs(html);
    auto took = thread_time() - started;
    EXPECT_LT(took, std::chrono::seconds(20)) << name << " took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    return quarvel::test::dump_paragraphs(paragraphs);
}

}

// Many attributes on one element: the parser checks each against those before it.
TEST(HostileHtml, ManyAttributesOnOneElementPasteInTime)
{
    std::string attributes;
    for (int i = 0; i < 50000; ++i)
        attributes += " data-a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    // The style after them all counts, and a second style does not.
    std::string const cell = "<td" + attributes + " style=\"font-weight:bold\" style=\"font-style:italic\">cell</td>";
    std::string const table = "<table><tr>" + cell + "<td>plain</td></tr></table>";
    EXPECT_EQ(paste_in_time(table, "50,000 attributes on a cell"), "p b:\"cell\"\np \"plain\"\n");

    // On an end tag, and on body tags whose attributes the parser gathers on one element.
    EXPECT_EQ(paste_in_time("<table><tr><td>x</td" + attributes + "></tr></table>", "50,000 attributes on an end tag"), "p \"x\"\n");
    std::string bodies;
    for (int i = 0; i < 20000; ++i)
        bodies += "<body b" + std::to_string(i) + "=1 c" + std::to_string(i) + "=2>";
    EXPECT_EQ(paste_in_time("<table><tr><td>" + bodies + "y</td></tr></table>", "20,000 body tags"), "p \"y\"\n");
}

TEST(HostileHtml, ThinningKeepsEveryTextAndTheAttributesRead)
{
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += " a" + std::to_string(i);
    std::string_view const kept[] = { "style", "type" };
    struct Case {
        char const* name;
        std::string html;
        std::optional<std::string> thinned;
    };
    std::vector<Case> const cases {
        { "few attributes stay", "<td a b c style=x>t</td>", std::nullopt },
        { "many: the first style and type stay, as written", "<TD" + many + " STYLE='a>b' type=\"t\" style=second" + many + ">t</td>", "<TD STYLE='a>b' type=\"t\" >t</td>" },
        { "empty element", "<br" + many + " style=s/>", "<br style=s/ >" },
        { "self-closing", "<br" + many + " style=s />", "<br style=s />" },
        { "end tag", "<p>t</p" + many + ">", "<p>t</p >" },
        { "body and html always", "<html lang=en><body bgcolor=red style=s>t", "<html ><body style=s >t" },
        { "raw text, comments and CDATA keep their bytes", "<textarea><td" + many + "></textarea><!--<td" + many + "--><svg><![CDATA[<td" + many + ">]]></svg>", std::nullopt },
        { "script passed over", "<script>x=\"<td" + many + ">\"</script><td" + many + ">", "<script>x=\"<td" + many + ">\"</script><td >" },
        { "plaintext ends it", "<plaintext><td" + many + ">", std::nullopt },
        { "a tag cut off at the end", "<p>x</p><td" + many, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(html::thin_attributes(c.html, 32, kept), c.thinned) << c.name;
}

TEST(HostileHtml, DeepNestingPastesItsPlainText)
{
    std::string divs = repeated("<div>", 100000) + "deep text" + repeated("</div>", 100000);
    EXPECT_FALSE(html::read_html_paragraphs(divs));
    EXPECT_EQ(paste_in_time(divs, "100k nested div"), "p \"deep text\"\n");

    std::string bold = repeated("<b>", 100000) + "bold text";
    EXPECT_FALSE(html::read_html_paragraphs(bold));
    EXPECT_EQ(paste_in_time(bold, "100k nested b"), "p \"bold text\"\n");

    // Nesting just within the limit is parsed.
    std::string within = repeated("<span>", 256) + "x";
    ASSERT_TRUE(html::read_html_paragraphs(within));
    EXPECT_EQ(paste_in_time(within, "256 nested span"), "p \"x\"\n");
}

TEST(HostileHtml, MoreThanEightMebibytesPastesItsPlainText)
{
    std::string html = "<p><b>big</b> ";
    html += std::string(html::html_size_limit + 1 - html.size() - 4, 'a');
    html += "</p>";
    ASSERT_EQ(html.size(), html::html_size_limit + 1);
    EXPECT_FALSE(html::read_html_paragraphs(html));
    auto dump = paste_in_time(html, "8 MiB + 1");
    EXPECT_TRUE(dump.starts_with("p \"big aaaa")) << dump.substr(0, 40);

    // Exactly at the limit it is parsed.
    html.erase(html.size() - 5, 1);
    EXPECT_TRUE(html::read_html_paragraphs(html));
}

TEST(HostileHtml, ControlBytesAndBrokenEncodings)
{
    std::string nuls = "<p>" + repeated(std::string_view("a\0", 2), 100000) + "</p>";
    auto dump = paste_in_time(nuls, "NULs");
    EXPECT_EQ(dump, "p \"" + std::string(100000, 'a') + "\"\n");

    std::mt19937 random(25);
    std::string noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    paste_in_time(noise, "random bytes");

    std::string bad = "<p>" + repeated("\xff\xc3(\xed\xa0\x80", 50000) + "</p>";
    dump = paste_in_time(bad, "bad UTF-8");
    EXPECT_EQ(dump.find('\xff'), std::string::npos);
}

TEST(HostileHtml, ScriptAndStyleContentIsNeverText)
{
    std::string html = "<script>" + repeated("<div>if (a < b) { document.write('<p>x</p>') }", 20000) + "</script><style>"
        + repeated("p { color: red } <div>", 20000) + "</style><p>shown</p>";
    EXPECT_EQ(paste_in_time(html, "script and style"), "p \"shown\"\n");
}

TEST(HostileHtml, NothingIsFetched)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    std::string html = "<html><head><link rel=stylesheet href=\"" + url + "/a.css\"><style>@import url(" + url + "/b.css);</style>"
        + "<script src=\"" + url + "/c.js\"></script></head><body background=\"" + url + "/d.png\">"
        + "<p style=\"background:url(" + url + "/e.png)\">x<img src=\"" + url + "/f.png\" srcset=\"" + url + "/g.png 2x\"></p>"
        + "<iframe src=\"" + url + "/h.html\"></iframe><object data=\"" + url + "/i.swf\"></object><video src=\"" + url + "/j.mp4\"></video>"
        + "<a href=\"javascript:fetch('" + url + "/k')\">script link</a> <a href=\"data:text/html,x\">data</a> "
        + "<a href=\"file:///etc/passwd\">file</a> <a href=\"vbscript:x\">vb</a></body></html>";
    auto paragraphs = html::html_to_paragraphs(html);
    EXPECT_EQ(quarvel::test::dump_paragraphs(paragraphs), "p \"x\"\np \"script link data file vb\"\n");
    // Links paste as text: runs only, no hyperlink.
    for (auto const& paragraph : paragraphs) {
        for (auto const& child : paragraph.as<docx::P>()->children)
            EXPECT_TRUE(child.is(docx::Kind::R));
    }

    pollfd entry { listener, POLLIN, 0 };
    EXPECT_EQ(poll(&entry, 1, 200), 0) << "something connected to the listener";
    close(listener);
}
