// List labels of converted documents from the layout's numbering pass, against antiword's (and
// LibreOffice's, taken once, for a file antiword refuses).

#include "DocTestSupport.h"
#include "support/TestSupport.h"
#include "doc/DocToDocx.h"
#include "doc/ModelDump.h"
#include "docx/elements/paragraph/P.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/StylePass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

struct Labelled {
    std::string label;
    std::string text;
};

// The text with blanks collapsed and trimmed; antiword's table bars go too.
std::string trimmed(std::string_view text)
{
    std::string out;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '|';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The numbered body paragraphs of a converted .doc with their labels.
std::vector<Labelled> labelled_paragraphs(char const* name)
{
    auto package = open_doc(read_bytes(shared_corpus() / "doc/poi" / name));
    EXPECT_FALSE(package.is_error()) << name;
    if (package.is_error())
        return {};
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::Styled styled = rendering::StylePass::apply(*package);
    auto labels = rendering::NumberingPass::labels(styled, context);
    std::vector<Labelled> out;
    for (auto const& element : styled.document.document.body.children) {
        auto const* paragraph = element.as<docx::P>();
        auto found = paragraph ? labels.find(paragraph->block_id) : std::nullopt;
        if (!found)
            continue;
        DocStory one;
        one.push_back(docx::Element::make<docx::P>(paragraph->clone_with_new_id()));
        out.push_back(Labelled { trimmed(std::string(found->text)), trimmed(story_text(one)) });
    }
    return out;
}

// What a label counts: its last number or letter group ("2.2.1." counts 1, as antiword prints
// only a level's own number), or "bullet" for a label without letters and digits (symbol
// fonts print their bullets differently).
std::string counted(std::string_view label)
{
    auto alnum = [](unsigned char c) { return std::isalnum(c) != 0; };
    size_t end = label.size();
    while (end > 0 && !alnum(static_cast<unsigned char>(label[end - 1])))
        --end;
    if (end == 0)
        return "bullet";
    size_t start = end;
    while (start > 0 && alnum(static_cast<unsigned char>(label[start - 1])))
        --start;
    return std::string(label.substr(start, end - start));
}

// Each paragraph's label compared with the one the oracle prints before the same text, the
// oracle's lines searched in order.
void compare(char const* name, std::vector<Labelled> const& ours, std::string const& oracle, size_t at_least)
{
    std::vector<std::string> lines;
    // antiword prints no labels in table cells (lines between bars).
    std::vector<bool> in_table;
    std::istringstream in(oracle);
    for (std::string line; std::getline(in, line);) {
        if (trimmed(line).empty())
            continue;
        lines.push_back(trimmed(line));
        in_table.push_back(line.starts_with('|'));
    }
    size_t at = 0;
    size_t compared = 0;
    for (auto const& paragraph : ours) {
        if (paragraph.text.empty())
            continue;
        size_t found = at;
        while (found < lines.size() && !lines[found].ends_with(paragraph.text))
            ++found;
        if (found == lines.size()) {
            ADD_FAILURE() << name << ": the oracle has no line \"" << paragraph.text << "\"";
            continue;
        }
        std::string theirs = trimmed(lines[found].substr(0, lines[found].size() - paragraph.text.size()));
        at = found + 1;
        if (theirs.empty() && in_table[found])
            continue;
        EXPECT_EQ(counted(paragraph.label), counted(theirs)) << name << ": \"" << paragraph.label << "\" against \"" << theirs << "\" before " << paragraph.text;
        ++compared;
    }
    EXPECT_GE(compared, at_least) << name;
}

std::string antiword(char const* name)
{
    std::string command = "antiword -w 0 '" + (shared_corpus() / "doc/poi" / name).string() + "'";
    return quarvel::test::run_command(command).output;
}

}

// Bug50936_2.doc holds lists that look alike and restart at 1: each keeps its own count.
TEST(DocListLabels, CountAsAntiwordDoes)
{
    if (std::system("command -v antiword >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "antiword is not installed (scripts/setup.sh installs it)";
    struct Case {
        char const* name;
        size_t at_least;
    };
    for (auto [name, at_least] : { Case { "Lists.doc", 28 }, Case { "simple-list.doc", 3 }, Case { "Bug50936_2.doc", 40 } })
        compare(name, labelled_paragraphs(name), antiword(name), at_least);
}

// antiword refuses lists-margins.doc ("the text stream of this file is too small"): its labels
// are LibreOffice's text export of the .doc, taken once (scripts/doc-oracles.py).
TEST(DocListLabels, ListsMarginsCountAsLibreOfficeDoes)
{
    std::ifstream in(data_dir() / "lists-margins.labels.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream oracle;
    oracle << in.rdbuf();
    compare("lists-margins.doc", labelled_paragraphs("lists-margins.doc"), oracle.str(), 4);
}
