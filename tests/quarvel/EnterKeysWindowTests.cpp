#include "ProgramWindowFixture.h"

#include "CursorFixture.h"

#include <gtest/gtest.h>

#include <map>

// Enter with its modifiers, typed through the X server into a document, and what the saved
// document holds between the words typed after each.
class EnterKeysWindow : public quarvel::test::ProgramWindow { };

namespace {

// The body's flow as written: each text, "[line]" for a line break, "[page]" for a page
// break, "|" at each paragraph's end.
std::string body_flow(std::string const& xml)
{
    std::string flow;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        size_t const end = xml.find('>', at);
        if (end == std::string::npos)
            break;
        std::string_view const tag(xml.data() + at + 1, end - at - 1);
        auto const name = tag.substr(0, tag.find_first_of(" /"));
        if (name == "w:t" && !tag.ends_with("/")) {
            size_t const close = xml.find("</w:t>", end);
            flow += xml.substr(end + 1, close - end - 1);
            at = close;
            continue;
        }
        if (name == "w:br")
            flow += tag.find("w:type=\"page\"") != std::string_view::npos ? "[page]" : "[line]";
        else if (tag == "/w:p")
            flow += "|";
        at = end + 1;
    }
    return flow;
}

// What stands between two words of the flow; "missing" when either is not there.
std::string flow_between(std::string const& flow, std::string const& before, std::string const& after)
{
    size_t const first = flow.find(before);
    size_t const second = flow.find(after);
    if (first == std::string::npos || second == std::string::npos || second < first + before.size())
        return "missing";
    return flow.substr(first + before.size(), second - first - before.size());
}

}

// Alt is ignored for Enter, and Ctrl+Enter inserts a page break whether or not Shift is held:
// each chord does what the chord without the ignored keys does.
TEST_F(EnterKeysWindow, EachEnterChordDoesWhatItsPlainChordDoes)
{
    struct Case {
        char const* chord;
        // The chord whose effect it has.
        char const* as;
    };
    Case const cases[] = {
        { "Enter", "Enter" },
        { "Alt+Enter", "Enter" },
        { "Shift+Enter", "Shift+Enter" },
        { "Shift+Alt+Enter", "Shift+Enter" },
        { "Ctrl+Enter", "Ctrl+Enter" },
        { "Ctrl+Shift+Enter", "Ctrl+Enter" },
        { "Ctrl+Alt+Enter", "Ctrl+Enter" },
        { "Ctrl+Shift+Alt+Enter", "Ctrl+Enter" },
    };
    auto const word = [](size_t i) { return "clause" + std::string(1, char('a' + i)); };
    auto bytes = quarvel::cursor::test::make_document("<w:p><w:r><w:t>Recitals</w:t></w:r></w:p>").save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
    ASSERT_FALSE(bytes.is_error()) << bytes.error().chain();
    auto const path = home.path() / "Recitals.docx";
    quarvel::test::write_text(path, bytes.value());

    // The caret after the word, then each chord and a word of its own.
    std::string script = "wait laid-out\nclick 540 176\nkey End\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        script += std::string("key ") + cases[i].chord + "\nwait laid-out\ntext " + word(i) + "\nwait laid-out\n";
    script += "key Ctrl+S\nwait laid-out\nclose\n";
    ASSERT_EQ(run(path.string(), script), 0);

    std::string const xml = saved_part(path, "word/document.xml");
    ASSERT_FALSE(xml.empty());
    std::string const flow = body_flow(xml);
    std::map<std::string, std::string> effect;
    for (size_t i = 0; i < std::size(cases); ++i)
        effect[cases[i].chord] = flow_between(flow, i == 0 ? "Recitals" : word(i - 1), word(i));
    EXPECT_EQ(effect["Enter"], "|") << flow;
    EXPECT_EQ(effect["Shift+Enter"], "[line]") << flow;
    EXPECT_NE(effect["Ctrl+Enter"].find("[page]"), std::string::npos) << flow;
    for (auto const& c : cases)
        EXPECT_EQ(effect[c.chord], effect[c.as]) << c.chord << " is not " << c.as << " in " << flow;
}
