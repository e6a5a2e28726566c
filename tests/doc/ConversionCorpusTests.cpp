// Every corpus .doc that opens converts, saves, reopens and saves again identically, and every
// part the save writes keeps the schema's rules and passes xmllint.

#include "DocTestSupport.h"
#include "doc/DocToDocx.h"
#include "docx/parts/Archive.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

// Relationship parts are XML as well, though they end in .rels; pictures and other binary entries
// are passed over.
bool is_xml_entry(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

}

TEST(DocConversion, EveryCorpusDocumentConvertsSavesAndReopensUnchanged)
{
    auto const& checker = quarvel::test::SchemaChecker::shared();
    ASSERT_FALSE(checker.is_error()) << checker.error().chain();
    size_t converted = 0;
    // Gathers the parts of all documents, so that xmllint is called once after the loop and not
    // for each document.
    std::vector<std::pair<std::string, std::string>> all_parts;
    for (auto const& path : doc_files(shared_corpus() / "doc")) {
        std::string name = path.filename().string();
        auto start = std::chrono::steady_clock::now();
        auto package = open_doc(read_bytes(path));
        // A document that does not open is skipped without a failure here; the count after the
        // loop notices when more or fewer of them open.
        if (package.is_error())
            continue;
        ++converted;
        EXPECT_TRUE(package->is_read_only()) << name;
        // The converted package is read-only, so it is saved with SaveAs; the reopened one below
        // saves without that mode.
        auto first = package->save_to_bytes(docx::Docx::SaveMode::SaveAs);
        ASSERT_FALSE(first.is_error()) << name << ": " << first.error().chain();
        // QUARVEL_CORPUS_OUT names a folder to keep the saved documents in (for a look in other
        // word processors).
        if (char const* out = std::getenv("QUARVEL_CORPUS_OUT"); out && *out) {
            // The name gets an x at its end, so a.doc is kept as a.docx.
            std::filesystem::create_directories(out);
            std::ofstream(std::filesystem::path(out) / (name + "x"), std::ios::binary) << *first;
        }
        auto reopened = docx::Docx::open(*first);
        ASSERT_FALSE(reopened.is_error()) << name << ": " << reopened.error().chain();
        EXPECT_TRUE(reopened->diagnostics.empty()) << name;
        auto second = reopened->save_to_bytes();
        ASSERT_FALSE(second.is_error()) << name << ": " << second.error().chain();
        // Bytes are compared, not content, so the order of entries and attributes must stay the
        // same from one save to the next.
        EXPECT_TRUE(*first == *second) << name << ": the second save differs from the first";
        // The time covers reading, converting, both saves and the reopening, but not the schema
        // check that follows.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0) << name;

        for (auto const& entry : reopened->archive->entries()) {
            if (!is_xml_entry(entry.name))
                continue;
            auto bytes = reopened->archive->read(entry.name);
            ASSERT_FALSE(bytes.is_error()) << name << " " << entry.name;
            auto violations = checker->check(*bytes);
            // An error from the checker means that the part could not be parsed; broken schema
            // rules come as a list and are reported one by one, so a single run shows them all.
            ASSERT_FALSE(violations.is_error()) << name << " " << entry.name << " is not well-formed";
            for (auto const& violation : *violations)
                ADD_FAILURE() << name << " " << entry.name << ": " << violation.to_string();
            all_parts.emplace_back(name + "/" + std::string(entry.name), std::move(*bytes));
        }
    }
    // The exact number of corpus documents that open. It has to change with the corpus, and also
    // when the reader begins to accept or refuse a document.
    EXPECT_EQ(converted, 136u);
    // Without a result from xmllint_errors nothing is compared here; with one, its text must be
    // empty.
    if (auto errors = quarvel::test::xmllint_errors(all_parts)) {
        EXPECT_EQ(*errors, "") << "xmllint rejects written parts";
    }
}

namespace {

// Gives a word in place of an error, "no archive" or "missing", so a search for XML in the result
// fails as a normal expectation.
std::string part_of(docx::Docx const& package, std::string const& name)
{
    auto bytes = package.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    auto archive = docx::Archive::open(std::make_shared<std::string const>(bytes.is_error() ? std::string() : *bytes));
    if (archive.is_error())
        return "no archive";
    auto part = archive->read(name);
    return part.is_error() ? "missing" : *part;
}

}

// A converted .doc is never written over: it saves only as a new .docx, and the .doc keeps
// its bytes.
TEST(DocConversion, ConvertedDocumentsSaveOnlyAsANewDocx)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("doc-save-as-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto doc = folder / "footnote.doc";
    std::filesystem::copy_file(shared_corpus() / "doc/poi/footnote.doc", doc);
    auto before = read_bytes(doc);
    auto package = open_doc(read_bytes(doc));
    ASSERT_FALSE(package.is_error());
    ASSERT_TRUE(package->is_read_only());
    EXPECT_EQ(package->read_only_reasons.front().message(), converted_from_doc);
    // Save is refused even though the target is the very path the .doc was read from; the same
    // call with SaveAs and a new name then succeeds.
    auto refused = package->save(doc, docx::Docx::SaveMode::Save);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), "the document opened read-only and can only be saved under a new name");
    auto saved = package->save(folder / "footnote.docx", docx::Docx::SaveMode::SaveAs);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    // Compared after both attempts, so neither the refused save nor the successful one may touch
    // the .doc.
    EXPECT_EQ(read_bytes(doc), before);
    auto reopened = docx::Docx::open(quarvel::test::read_file(folder / "footnote.docx"));
    ASSERT_FALSE(reopened.is_error());
    // The read-only state belongs to the conversion and is not carried into the written .docx.
    EXPECT_FALSE(reopened->is_read_only());
    std::filesystem::remove_all(folder);
}

// footnote.doc and endingnote.doc keep their notes, the separators and the relationships.
TEST(DocConversion, NotesOfTheCorpus)
{
    struct Case {
        char const* file;
        char const* part;
        char const* reference;
        char const* note;
    };
    for (auto const& c : { Case { "footnote.doc", "word/footnotes.xml", "<w:footnoteReference w:id=\"1\" />", "TestFootnote" }, Case { "endingnote.doc", "word/endnotes.xml", "<w:endnoteReference w:id=\"1\" />", "Ending note text" } }) {
        auto package = open_doc(read_bytes(shared_corpus() / "doc/poi" / c.file));
        ASSERT_FALSE(package.is_error()) << c.file;
        std::string notes = part_of(*package, c.part);
        // The element name follows from the part's name: "word/footnotes.xml" holds "foot" and
        // gives footnote, the other part gives endnote.
        std::string kind = std::string(c.part).find("foot") != std::string::npos ? "footnote" : "endnote";
        // The two separators take the ids -1 and 0, so the document's own notes begin at 1, the id
        // that the reference in the body names.
        EXPECT_NE(notes.find("<w:" + kind + " w:type=\"separator\" w:id=\"-1\">"), std::string::npos) << c.file;
        EXPECT_NE(notes.find("<w:" + kind + " w:type=\"continuationSeparator\" w:id=\"0\">"), std::string::npos) << c.file;
        EXPECT_NE(notes.find("<w:" + kind + " w:id=\"1\">"), std::string::npos) << c.file;
        EXPECT_NE(notes.find(c.note), std::string::npos) << c.file;
        EXPECT_NE(notes.find("<w:" + kind + "Ref />"), std::string::npos) << c.file;
        EXPECT_NE(part_of(*package, "word/document.xml").find(c.reference), std::string::npos) << c.file;
        // Drops the five characters of "word/", as the targets are relative to that folder:
        // "word/footnotes.xml" is named "footnotes.xml". The content types below use the full name
        // with a leading slash.
        std::string target = std::string(c.part).substr(5);
        EXPECT_NE(part_of(*package, "word/_rels/document.xml.rels").find("Target=\"" + target + "\""), std::string::npos) << c.file;
        EXPECT_NE(part_of(*package, "[Content_Types].xml").find("PartName=\"/" + std::string(c.part) + "\""), std::string::npos) << c.file;
    }
}
