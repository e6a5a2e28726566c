/*
 * Builds redlines from whole corpus files and checks the resulting documents. One test pairs a
 * file with itself, where nothing may be marked, and with a blank document, where the text of its
 * body paragraphs must be marked as inserted. The other pairs five chosen files with altered
 * copies, saves the redlines and opens them again. In both, the document given first to
 * build_redline is the modified one and the second is the original. A redline's body ends with a
 * tagline paragraph, so the size checks add one element and the content checks stop before the
 * last.
 */
#include "CompactXml.h"
#include "comparison/Redliner.h"
#include "cursor/ElementText.h"
#include "docx/core/PartReader.h"
#include "docx/parts/NewDocument.h"
#include "document/Redline.h"
#include "support/CleanSave.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace quarvel;

// Each element of a list written out.
std::vector<std::string> written(std::span<docx::Element const> list)
{
    std::vector<std::string> out;
    for (auto const& element : list)
        out.push_back(quarvel::test::compact_xml_of(element));
    return out;
}

// Looks for three pieces in the run's written XML, and all must be present. The colour and
// underline pieces stop before the closing of the element, so further attributes after w:val do
// not prevent a match; bold must be the bare element.
bool is_inserted_run(std::string const& xml)
{
    return xml.find("w:color w:val=\"0000FF\"") != std::string::npos && xml.find("w:u w:val=\"double\"") != std::string::npos && xml.find("<w:b/>") != std::string::npos;
}

// The runs with text among a paragraph's own content (into hyperlinks, controls, revisions).
void text_runs(std::span<docx::Element const> list, std::vector<docx::Element const*>& runs)
{
    // The collected pointers refer to elements inside the list, so the list must stay unchanged
    // while they are used.
    for (auto const& element : list) {
        if (element.is(docx::Kind::R)) {
            std::string text = cursor::element_text(element);
            // Runs without text, or whose text is just "|", are passed over and need no mark.
            if (!text.empty() && text != "|")
                runs.push_back(&element);
        } else if (!element.is(docx::Kind::P) && !element.is(docx::Kind::Tbl)) {
            // Paragraphs and tables are not entered, so text nested in them is not counted as this
            // paragraph's own.
            if (auto children = element.children())
                text_runs(*children, runs);
        }
    }
}

struct CorpusDocument {
    std::string name;
    docx::Docx model;
};

// Every .docx of the corpus that opens; those that do not are counted.
std::vector<CorpusDocument> corpus_documents(size_t& refused)
{
    std::vector<CorpusDocument> documents;
    for (auto const& path : quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx")) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error()) {
            ++refused;
            continue;
        }
        // The name is the path below the corpus directory, which makes it usable in failure
        // traces.
        documents.push_back({ path.lexically_relative(quarvel::test::corpus_dir()).string(), opened.release_value() });
    }
    return documents;
}

}

// Every corpus document against itself: a copy without marks and with one tagline; against a
// blank document: the body's text all inserted. Broken ones are refused when opened, or
// redlined like any other.
TEST(RedlineCorpus, AgainstItselfAndAgainstABlankDocument)
{
    size_t refused = 0;
    auto documents = corpus_documents(refused);
    // Without a minimum, a missing or mostly unreadable corpus would leave the loop with little to
    // check and the test would still pass.
    ASSERT_GT(documents.size(), 200u);
    auto blank = docx::new_blank_package();
    for (auto& [name, model] : documents) {
        SCOPED_TRACE(name);
        auto modified = document::OpenDocument::from_docx("/corpus/" + name, std::move(model));
        auto itself = document::build_redline(modified, modified.docx);
        auto const& before = modified.docx.document.body.children;
        auto const& after = itself.docx.document.body.children;
        // This has to be an assertion that stops the test: the next line takes the first
        // before.size() elements of the redline, which must exist.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(written(std::span<docx::Element const>(after).first(before.size())), written(before));
        EXPECT_EQ(written(itself.docx.footnotes.children), written(modified.docx.footnotes.children));
        for (auto const& [id, part] : modified.docx.document.relationships.parts)
            EXPECT_EQ(quarvel::test::compact_xml_of(*itself.docx.header_footer(id)), part ? quarvel::test::compact_xml_of(*part) : std::string()) << id;
        auto const& relationships = itself.docx.document.relationships.relationships;
        // The tagline's link adds one relationship with this target, and a second one would mean
        // that it was added twice.
        EXPECT_EQ(std::count_if(relationships.begin(), relationships.end(), [](auto const& r) { return r.target == comparison::tagline_address(); }), 1);

        auto against_blank = document::build_redline(modified, blank);
        auto const& marked = against_blank.docx.document.body.children;
        // The last element is the tagline and is left out. Writing the bound as k + 1 < size
        // avoids the wrap-around that size() - 1 would give for an empty body.
        for (size_t k = 0; k + 1 < marked.size(); ++k) {
            auto const* paragraph = marked[k].as<docx::P>();
            if (!paragraph)
                continue;
            std::vector<docx::Element const*> runs;
            text_runs(paragraph->children, runs);
            for (auto const* run : runs) {
                std::string xml = quarvel::test::compact_xml_of(*run);
                EXPECT_TRUE(is_inserted_run(xml)) << "paragraph " << k << ": " << xml;
            }
        }
        // The blank document must not leave a paragraph of its own behind: a body of 12 elements
        // gives 13 with the tagline.
        EXPECT_EQ(against_blank.docx.document.body.children.size(), before.size() + 1);
    }
}

// Redlines of corpus documents against a shortened copy of themselves, saved: clean to the
// schema checks and xmllint, and reopened with their text and marks.
TEST(RedlineCorpus, SavedRedlinesAreClean)
{
    for (char const* name : { "mammoth/footnotes.docx", "mammoth/tables.docx", "python-docx/features_steps_test_files_sct-first-page-hdrftr.docx", "poi/ThreeColHeadFoot.docx", "poi/form_footnotes.docx" }) {
        SCOPED_TRACE(name);
        auto bytes = quarvel::test::read_file(quarvel::test::corpus_dir() / "docx" / name);
        // A missing file fails the test but lets the other names run.
        if (bytes.empty()) {
            ADD_FAILURE() << "missing from the corpus";
            continue;
        }
        auto opened = docx::Docx::open(bytes);
        ASSERT_FALSE(opened.is_error()) << opened.error().chain();
        auto modified = document::OpenDocument::from_docx(name, opened.release_value());
        // The original lacks the body's first paragraph and has an extra one at the end.
        docx::Docx original = modified.docx.clone();
        auto& body = original.document.body.children;
        if (!body.empty())
            body.erase(body.begin());
        // The paragraph is taken from a package made just for its text and gets a new id before it
        // joins the original. Being in the original alone, it has to show up in the redline as
        // deleted text.
        docx::add_paragraph(original, docx::new_redline_package("An extra closing paragraph.").document.body.children.front().as<docx::P>()->clone_with_new_id());
        auto redline = document::build_redline(modified, original);
        // The modified document saved without a redline goes to check_clean_save along with the
        // redline.
        auto unedited = modified.docx.save_to_bytes();
        ASSERT_FALSE(unedited.is_error());
        auto report = quarvel::test::check_clean_save(redline.docx, unedited.value());
        EXPECT_TRUE(report.clean()) << report.to_string();
        // The check's own saved bytes are opened, so the text below has been through a save and a
        // load.
        auto reopened = docx::Docx::open(report.bytes);
        ASSERT_FALSE(reopened.is_error());
        std::string text;
        for (auto const& element : reopened.value().document.body.children)
            text += cursor::element_text(element) + "|";
        EXPECT_NE(text.find("An extra closing paragraph"), std::string::npos) << text;
        // Since "|" follows every element, this ending shows that the tagline is the last element
        // and stands alone in it: elements A and B before it give "A|B|" and then the tagline.
        EXPECT_TRUE(text.ends_with("|powered with Quarvel |")) << text;
    }
}
