// The clause numbers of agreements against their own cross-references: a text such as
// "Section 2.1 (Restrictions on Customer)" names the clause whose heading begins with
// "Restrictions on Customer", and that clause's list label must read 2.1. The agreements of
// the legal set are checked, or the documents of QUARVEL_CORPUS when it is set.
#include "rendering/framing/FramingFixture.h"
#include "rendering/text/RunFormat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

struct Clause {
    // The label without its tab and closing dot ("2.1"); empty for a paragraph without one.
    std::string number;
    std::string text;
};

std::string lower_collapsed(std::string_view text)
{
    std::string out;
    for (char c : text) {
        bool const blank = c == ' ' || c == '\t' || c == '\n';
        if (blank) {
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
            continue;
        }
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string label_number(std::string label)
{
    while (!label.empty() && (label.back() == '\t' || label.back() == ' ' || label.back() == '.'))
        label.pop_back();
    return label;
}

std::vector<Clause> clauses_of(docx::Docx const& document)
{
    LayoutContext context = rendering::test::builtin_font_context();
    auto stages = rendering::test::frame_document(document, context);
    std::vector<Clause> clauses;
    for (auto const* paragraph : rendering::test::body_paragraphs(stages.framed)) {
        Clause clause;
        std::string label;
        for (auto const& segment : paragraph->segments) {
            for (auto const& section : segment.sections) {
                auto const text = std::string_view(segment.text).substr(section.byte_start, section.byte_end - section.byte_start);
                if (section.format->glyph_kind == static_cast<uint8_t>(GlyphKind::ListLabel))
                    label += text;
                else if (section.format->glyph_kind != static_cast<uint8_t>(GlyphKind::ParagraphMark))
                    clause.text += text;
            }
        }
        clause.number = label_number(label);
        clauses.push_back(std::move(clause));
    }
    return clauses;
}

// Whether a clause's text begins with a title, as a word or words of its own.
bool begins_with_title(std::string const& text, std::string const& title)
{
    if (!text.starts_with(title))
        return false;
    if (text.size() == title.size())
        return true;
    char const next = text[title.size()];
    return !(std::isalnum(static_cast<unsigned char>(next)));
}

struct ClauseTally {
    size_t matched { 0 };
    size_t equal { 0 };
};

// Checks every cross-reference of one document that names a clause by its number and title.
ClauseTally check_references(std::string const& name, docx::Docx const& document)
{
    static std::regex const reference(R"((?:Section|section)\s+(\d+(?:\.\d+)*)\s*\(([A-Z][^()]{1,80})\))");
    auto const clauses = clauses_of(document);
    ClauseTally tally;
    for (auto const& clause : clauses) {
        for (std::sregex_iterator it(clause.text.begin(), clause.text.end(), reference), end; it != end; ++it) {
            std::string const number = (*it)[1];
            std::string const title = lower_collapsed((*it)[2].str());
            std::vector<std::string> candidates;
            for (auto const& heading : clauses) {
                if (!heading.number.empty() && begins_with_title(lower_collapsed(heading.text), title))
                    candidates.push_back(heading.number);
            }
            if (candidates.empty())
                continue;
            ++tally.matched;
            if (std::find(candidates.begin(), candidates.end(), number) != candidates.end()) {
                ++tally.equal;
                continue;
            }
            ADD_FAILURE() << name << ": \"" << it->str() << "\" names the clause labelled " << candidates.front();
        }
    }
    // In a document of numbered clauses, a reference by number alone ("this Section 5") names a
    // clause of that label; one to another text ("Section 4.1 of the Standard Terms", "Minn.
    // Stat. Section 181.78") or to a part of a clause ("Section 141(k)") is left out. A document
    // without numbered clauses refers to another's ("the acceptance process in Section 1.4").
    static std::regex const bare(R"((\S*)\s+Section\s+(\d+(?:\.\d+)*)([^\s.,;:]?)\S*\s*(\S*))");
    std::vector<std::string> labels;
    for (auto const& clause : clauses) {
        if (!clause.number.empty() && std::isdigit(static_cast<unsigned char>(clause.number.front())))
            labels.push_back(clause.number);
    }
    if (labels.empty())
        return tally;
    for (auto const& clause : clauses) {
        for (std::sregex_iterator it(clause.text.begin(), clause.text.end(), bare), end; it != end; ++it) {
            std::string const before = (*it)[1];
            std::string const number = (*it)[2];
            std::string const attached = (*it)[3];
            std::string const next = (*it)[4];
            if (!attached.empty() || next.starts_with("(") || next == "of" || before == "Code" || before == "Stat.")
                continue;
            ++tally.matched;
            if (std::find(labels.begin(), labels.end(), number) != labels.end()) {
                ++tally.equal;
                continue;
            }
            ADD_FAILURE() << name << ": \"" << it->str() << "\" names no clause labelled " << number;
        }
    }
    return tally;
}

}

TEST(ClauseNumbers, CrossReferencesNameTheClausesTheyNumber)
{
    bool const own = std::getenv("QUARVEL_CORPUS") != nullptr;
    auto const folder = own ? quarvel::test::corpus_dir() : quarvel::test::shared_corpus_file("docx/legal");
    ClauseTally total;
    size_t documents = 0;
    for (auto const& path : quarvel::test::files_with_extension(folder, ".docx")) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        auto const tally = check_references(path.filename().string(), opened.value());
        documents += tally.matched > 0 ? 1 : 0;
        total.matched += tally.matched;
        total.equal += tally.equal;
    }
    std::printf("cross-references numbered as their clauses: %zu of %zu, in %zu documents\n", total.equal, total.matched, documents);
    EXPECT_EQ(total.equal, total.matched);
    if (!own) {
        EXPECT_GE(total.matched, 5u);
    }
}
