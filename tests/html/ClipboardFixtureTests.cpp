#include "ParagraphDump.h"

#include "html/HtmlReader.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace quarvel;

namespace {

std::filesystem::path data_dir()
{
    return std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests" / "html" / "data";
}

// The paste of a fixture, compared with data/<name>.txt (QUARVEL_UPDATE_GOLDEN=1 rewrites it).
void check_fixture(std::string const& name)
{
    auto html = quarvel::test::read_file(data_dir() / (name + ".html"));
    ASSERT_FALSE(html.empty()) << name;
    auto dump = quarvel::test::dump_paragraphs(html::html_to_paragraphs(html));
    auto golden = data_dir() / (name + ".txt");
    if (std::getenv("QUARVEL_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << dump;
        return;
    }
    EXPECT_EQ(dump, quarvel::test::read_file(golden)) << name;
}

}

// HTML as the programs put it on the clipboard, each with what a browser shows of it.
TEST(ClipboardFixtures, LibreOfficeWriter)
{
    // An HTML 4.0 document in upper case with a style sheet, b/i/u, font colour, strike, a
    // link, a list and a table.
    check_fixture("libreoffice");
}

TEST(ClipboardFixtures, MicrosoftWord)
{
    // The clipboard description, conditional comments, o:p, MsoNormal, &nbsp; and lines
    // wrapped with CRLF.
    check_fixture("word");
}

TEST(ClipboardFixtures, Chrome)
{
    // A meta charset, font-weight spans, a list and text after it.
    check_fixture("chrome");
}

TEST(ClipboardFixtures, GoogleDocs)
{
    // The b wrapper whose font-weight is normal, spans with white-space: pre-wrap.
    check_fixture("google-docs");
}
