// Redlines of real document pairs read back as a reviewer would: taking every change gives the
// modified document and refusing every change the original, paragraph by paragraph and
// character by character, in every compared story; deleted text keeps the original's run and
// paragraph properties and unchanged text the modified document's; the marks are those of
// Python's difflib; the saved redline is clean.
#include "CompactXml.h"
#include "PythonOracle.h"
#include "comparison/RedlineReading.h"
#include "comparison/Redliner.h"
#include "comparison/StoryText.h"
#include "cursor/Cursor.h"
#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "document/Redline.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Builders.h"
#include "docx/parts/Sections.h"
#include "support/CleanSave.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace quarvel;

// A file that does not open is recorded as a failure and replaced by an empty document. The
// expectation must be the kind that continues, because the stopping kind cannot be used in a
// function that returns a value.
docx::Docx open_corpus(std::string const& name)
{
    auto opened = docx::Docx::open(test::read_file(test::corpus_dir() / "docx" / name));
    EXPECT_FALSE(opened.is_error()) << name;
    return opened.is_error() ? docx::Docx() : opened.release_value();
}

// At most six problems are printed, which keeps a badly broken redline from flooding the log; the
// callers print the full count.
std::string first_problems(std::vector<std::string> const& problems)
{
    std::string out;
    for (size_t k = 0; k < problems.size() && k < 6; ++k)
        out += problems[k] + "\n";
    return out;
}

// The agreement templates of the corpus that come with a filled-in copy.
std::vector<std::pair<std::string, std::string>> filled_pairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto const& path : test::files_with_extension(test::corpus_dir() / "docx/legal", ".docx")) {
        std::string name = path.filename().string();
        if (!name.ends_with("-fill.docx"))
            continue;
        // Cuts the ten characters of the suffix: "nda-fill.docx" has 13, so "nda" remains and the
        // template is "nda.docx". A filled copy without such a template is left out.
        std::string blank = name.substr(0, name.size() - std::string_view("-fill.docx").size()) + ".docx";
        if (std::filesystem::exists(path.parent_path() / blank))
            pairs.emplace_back("legal/" + blank, "legal/" + name);
    }
    return pairs;
}

// Every w:t of a list, depth first.
void texts_of_list(docx::ElementList& list, std::vector<docx::T*>& texts)
{
    // Goes into the kinds that cursor::holds_content accepts and collects pointers into the list,
    // which become invalid once elements are added or removed around them.
    for (auto& element : list) {
        if (auto* text = element.as<docx::T>())
            texts.push_back(text);
        else if (auto* children = element.children_mut(); children && cursor::holds_content(element.kind()))
            texts_of_list(*children, texts);
    }
}

// A filled-in copy of a template, as a lawyer makes one: placeholders filled, a table row
// deleted, a paragraph deleted and another written, a run made bold, a table taken out.
docx::Docx filled_in(docx::Docx const& template_document)
{
    // The edits are made on a clone, so the template can serve as the original. Their order
    // matters: texts are changed first, while the collected pointers are valid, and elements are
    // added and removed after that.
    docx::Docx filled = template_document.clone();
    auto& body = filled.document.body.children;
    std::vector<docx::T*> texts;
    texts_of_list(body, texts);
    size_t filled_count = 0;
    for (auto* text : texts) {
        std::string value = text->text.str();
        // Replaces bracketed placeholders, at most 40 in the whole document. The count decides the
        // value: even counts give the date and odd ones the company, so "[A] and [B]" in the first
        // text gets one of each. Neither value contains a bracket, so searching on from open + 1
        // finds the next placeholder and not the new text.
        for (size_t open = value.find('['); open != std::string::npos && filled_count < 40; open = value.find('[', open + 1)) {
            size_t close = value.find(']', open);
            // A placeholder whose closing bracket is in another text element is left as it is.
            if (close == std::string::npos)
                break;
            value.replace(open, close - open + 1, filled_count % 2 ? "Acme Holdings LLC" : "12 March 2025");
            ++filled_count;
        }
        // Four underscores are needed to count as a blank, but the whole row of them is replaced,
        // however long. One blank is filled per text element.
        if (auto blank = value.find("____"); blank != std::string::npos) {
            size_t end = value.find_first_not_of('_', blank);
            value.replace(blank, (end == std::string::npos ? value.size() : end) - blank, "Jane Q. Smith");
        }
        text->text = value;
    }
    for (auto& element : body) {
        auto* table = element.children_mut();
        if (!element.is(docx::Kind::Tbl) || !table)
            continue;
        // A table's children are not all rows, so the positions of the rows are gathered first.
        // With rows at 2, 3 and 4, the middle one, at 3, is removed.
        std::vector<size_t> rows;
        for (size_t k = 0; k < table->size(); ++k) {
            if ((*table)[k].is(docx::Kind::Tr))
                rows.push_back(k);
        }
        // At least three rows are required, so the table keeps a row on either side of the gap.
        // The loop stops after the first such table.
        if (rows.size() >= 3) {
            table->erase(table->begin() + static_cast<std::ptrdiff_t>(rows[rows.size() / 2]));
            break;
        }
    }
    std::vector<size_t> paragraphs;
    for (size_t k = 0; k < body.size(); ++k) {
        auto const* paragraph = body[k].as<docx::P>();
        // Paragraphs that end a section are left out, since deleting or copying one would change
        // the document's sections too. Empty ones are left out because editing them would change
        // no text.
        if (paragraph && !docx::ends_section(body[k]) && !cursor::elements_text(paragraph->children).empty())
            paragraphs.push_back(k);
    }
    // Six paragraphs keep the places for bold, insertion and deletion apart: with six they are
    // entries 3, 4 and 2 of the list, with nine 4, 6 and 3.
    if (paragraphs.size() >= 6) {
        auto* bold = body[paragraphs[paragraphs.size() / 2]].as<docx::P>();
        for (auto& child : bold->children) {
            if (auto* run = child.as<docx::R>()) {
                // Only the first run directly in the paragraph is made bold, a change of
                // formatting without a change of text.
                docx::set_bold(run->ensure_rpr());
                break;
            }
        }
        // The copy keeps the paragraph's properties, but needs a new id because its source may
        // stay in the document. It is made before the deletion below, which with six paragraphs
        // removes that very source.
        docx::P added = body[paragraphs[2]].as<docx::P>()->clone_with_new_id();
        added.children.clear();
        docx::R run;
        run.add_text("The Employee shall also keep the Employer's client lists confidential.");
        added.add_run(std::move(run));
        // The insertion comes first and lies further down than the deletion, so the position used
        // on the next line still points to the intended paragraph.
        body.insert(body.begin() + static_cast<std::ptrdiff_t>(paragraphs[paragraphs.size() * 2 / 3]), docx::Element::make<docx::P>(std::move(added)));
        body.erase(body.begin() + static_cast<std::ptrdiff_t>(paragraphs[paragraphs.size() / 3]));
    }
    // Searches from the end for a table that has something after it and removes it; a table that
    // is the last element stays. In a document with one table, this can be the table that lost a
    // row above.
    for (size_t k = body.size(); k-- > 0;) {
        if (body[k].is(docx::Kind::Tbl) && k + 1 < body.size()) {
            body.erase(body.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    return filled;
}

// The table rows below a list, nested tables' included.
size_t rows_in(std::span<docx::Element const> list)
{
    size_t rows = 0;
    for (auto const& element : list) {
        rows += element.is(docx::Kind::Tr) ? 1 : 0;
        // Tables, rows and cells are named here besides the content holders so that nested tables
        // are reached: three rows with a two-row table in one cell count as five.
        if (auto children = element.children(); children && (cursor::holds_content(element.kind()) || element.is(docx::Kind::Tbl) || element.is(docx::Kind::Tr) || element.is(docx::Kind::Tc)))
            rows += rows_in(*children);
    }
    return rows;
}

// The redline's body, with every row of the original in its table.
size_t redline_rows(docx::Docx const& original, docx::Docx const& modified)
{
    // The modified document is cloned because the caller goes on using it.
    auto redline = document::build_redline(document::OpenDocument::from_docx("/pairs/modified.docx", modified.clone()), original);
    return rows_in(redline.docx.document.body.children);
}

// The state versions of two agreements, in name order.
std::vector<std::string> agreement_versions()
{
    std::vector<std::string> versions;
    for (auto const& path : test::files_with_extension(test::corpus_dir() / "docx/legal", ".docx")) {
        std::string name = path.filename().string();
        if (name.starts_with("openagreements-restrictive-covenant-") || name.starts_with("openagreements-employment-offer-letter"))
            versions.push_back("legal/" + name);
    }
    // The callers pair neighbours in this list, so its order decides which versions are compared.
    std::sort(versions.begin(), versions.end());
    return versions;
}

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json_tokens(std::vector<std::string> const& tokens)
{
    std::string out = "[";
    for (size_t k = 0; k < tokens.size(); ++k)
        out += (k ? "," : "") + json_string(tokens[k]);
    return out + "]";
}

// Gives one letter and four positions per opcode, separated by semicolons, such as "E 0 3 0 3;I 3
// 3 3 5". The letter is picked by the tag's numeric value, so the order of the tags must match
// "IDRE". The result is compared with the oracle's line as text, so spacing counts too.
std::string describe_opcodes(std::vector<comparison::Opcode> const& opcodes)
{
    std::string out;
    for (auto const& opcode : opcodes) {
        out += out.empty() ? "" : ";";
        out += "IDRE"[static_cast<int>(opcode.tag)];
        out += " " + std::to_string(opcode.i1) + " " + std::to_string(opcode.i2) + " " + std::to_string(opcode.j1) + " " + std::to_string(opcode.j2);
    }
    return out;
}

}

TEST(RedlineRoundTrip, FilledAgreementsAgainstTheirTemplates)
{
    auto pairs = filled_pairs();
    // Guards against a corpus without pairs, for which the loop would check nothing.
    ASSERT_GE(pairs.size(), 8u);
    for (auto const& [blank, filled] : pairs) {
        auto original = open_corpus(blank);
        auto modified = open_corpus(filled);
        SCOPED_TRACE(blank);
        auto problems = test::redline_problems(original, modified);
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << first_problems(problems);
        // Swapping the two documents turns insertions into deletions, so the same pair also tests
        // the opposite marks.
        auto backwards = test::redline_problems(modified, original);
        EXPECT_TRUE(backwards.empty()) << "backwards, " << backwards.size() << " problems:\n" << first_problems(backwards);
    }
}

TEST(RedlineRoundTrip, AgreementsEditedAsFilledIn)
{
    size_t checked = 0;
    // Agreements whose copy lost rows.
    size_t rows_checked = 0;
    for (auto const& path : test::files_with_extension(test::corpus_dir() / "docx/legal", ".docx")) {
        std::string name = "legal/" + path.filename().string();
        SCOPED_TRACE(name);
        auto original = open_corpus(name);
        auto modified = filled_in(original);
        auto problems = test::redline_problems(original, modified);
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << first_problems(problems);
        auto backwards = test::redline_problems(modified, original);
        EXPECT_TRUE(backwards.empty()) << "backwards, " << backwards.size() << " problems:\n" << first_problems(backwards);
        // The copy only takes rows and tables away: deleted ones come back as rows, and the
        // redline has every row of the agreement either way round.
        size_t const rows = rows_in(original.document.body.children);
        // Rows missing from the copy must come back as deleted rows, and in the swapped redline
        // they are present as inserted ones. Both counts must therefore equal the agreement's.
        EXPECT_EQ(redline_rows(original, modified), rows);
        EXPECT_EQ(redline_rows(modified, original), rows);
        // Counts the agreements where the copy really has fewer rows; for the others the two
        // checks above say nothing about lost rows.
        rows_checked += rows > rows_in(modified.document.body.children) ? 1 : 0;
        ++checked;
    }
    // These minimums make sure that enough agreements were compared and that enough of them had
    // rows to lose.
    EXPECT_GE(checked, 50u);
    EXPECT_GE(rows_checked, 30u);
}

// The state versions of one agreement differ in whole clauses, tables and headers.
TEST(RedlineRoundTrip, AgreementVersionsAgainstEachOther)
{
    auto const versions = agreement_versions();
    ASSERT_GE(versions.size(), 20u);
    // Takes the versions two at a time, 0 with 1 and 2 with 3, so that each is used once; with an
    // odd number the last is left out.
    for (size_t k = 0; k + 1 < versions.size(); k += 2) {
        SCOPED_TRACE(versions[k] + " / " + versions[k + 1]);
        auto problems = test::redline_problems(open_corpus(versions[k]), open_corpus(versions[k + 1]));
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << first_problems(problems);
    }
}

// The marks equal those Python's difflib gives for the same tokens, slid as documented. Its
// answers are recorded in redline-oracle-answers.tsv: Python is asked only for stories whose
// tokens changed (QUARVEL_RECORD_ORACLE=1 writes the file anew).
TEST(RedlineRoundTrip, MarksAgreeWithPythonDifflib)
{
    // The three lists grow together: entry n holds the oracle's question, this code's answer and
    // the name to print if the answers differ.
    std::vector<std::string> input;
    std::vector<std::string> expected;
    std::vector<std::string> names;
    auto add = [&](std::string const& name, docx::Docx const& original, docx::Docx const& modified) {
        auto const counterparts = comparison::StoryCounterparts::of(original, modified);
        for (auto const& story : comparison::compared_stories(modified, counterparts)) {
            auto counterpart = comparison::original_story(story, counterparts);
            // A story without a counterpart in the original is asked about with no tokens on the
            // original's side, so the whole story counts as new.
            auto const* before_list = counterpart ? cursor::story_elements(cursor::Cursor::start_of(*counterpart), original) : nullptr;
            auto before = before_list ? comparison::StoryText::collect(*before_list) : comparison::StoryText {};
            auto after = comparison::StoryText::collect(*cursor::story_elements(cursor::Cursor::start_of(story), modified));
            // The line holds both token lists and whether each side has a final mark. Its hash is
            // also the key of the recorded answer, so any change to this format, even a space,
            // makes the recorded answers miss.
            input.push_back("[" + json_tokens(before.tokens) + "," + json_tokens(after.tokens) + "," + (before.has_final_mark() ? "true" : "false") + "," + (after.has_final_mark() ? "true" : "false") + "]");
            expected.push_back(describe_opcodes(comparison::redline_opcodes(before, after)));
            names.push_back(name);
        }
    };
    for (auto const& [blank, filled] : filled_pairs()) {
        auto original = open_corpus(blank);
        auto modified = open_corpus(filled);
        // Every pair is asked about both ways, and its template a third time against the edited
        // copy.
        add(blank, original, modified);
        add(blank + " backwards", modified, original);
        add(blank + " edited", original, filled_in(original));
    }
    auto const versions = agreement_versions();
    for (size_t k = 0; k + 1 < versions.size(); k += 2)
        add(versions[k] + " / " + versions[k + 1], open_corpus(versions[k]), open_corpus(versions[k + 1]));
    ASSERT_GE(input.size(), 100u);
    auto oracle = test::run_recorded_oracle("redline_oracle.py", input, "redline-oracle-answers.tsv");
    // Status -1 also stands for a wrong number of answers, so the test is skipped only when Python
    // is really missing. Otherwise the assertion below reports the failure.
    if (oracle.status == -1 && !test::have_python_difflib())
        GTEST_SKIP() << oracle.text;
    ASSERT_EQ(oracle.status, 0) << oracle.text;
    // The loop reads both lists by the same index, so their lengths must agree first.
    ASSERT_EQ(oracle.lines.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(expected[n], oracle.lines[n]) << names[n];
}
