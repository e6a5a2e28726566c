/*
 * Tests opening, reading and saving whole Word packages, mostly on small archives built in memory
 * and in some cases on corpus files. A typical test takes the minimal entries, changes or adds
 * parts, opens the result, checks the document in memory, then saves and looks at the bytes of
 * single entries. That shows both what was understood and what is written back. Later tests cover
 * path lookup inside the archive, letter numbering, and the memory that opening a large document
 * takes. Code that edits the minimal entries relies on their order: index 1 is the package
 * relationships and index 2 the main document.
 */
#include "PackageFixture.h"

#include "docx/core/PartReader.h"
#include "docx/parts/Docx.h"
#include "docx/parts/LetterNumber.h"
#include "docx/parts/Sections.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/resource.h>

using namespace quarvel;
using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

Docx open_ok(std::string const& bytes)
{
    auto docx = Docx::open(bytes);
    // An EXPECT, because gtest's ASSERT macros return without a value and so can't be used in a
    // function that returns a Docx. The error chain is built only if the check fails.
    EXPECT_FALSE(docx.is_error()) << docx.error().chain();
    return docx.release_value();
}

}

TEST(Docx, RefusesWhatIsNoPackage)
{
    struct Case {
        std::string bytes;
        char const* message;
    };
    // The cases fail at successive stages. "PK\x03" is one byte short of the magic; the OLE header
    // is recognised and gets a message of its own; "PK\x03\x04garbage" passes the magic check and
    // fails when the archive is opened. The explicit lengths keep the zero bytes in the string.
    Case const cases[] = {
        { "", "not a Word document: doesn't start with ZIP magic bytes" },
        { "PK\x03", "not a Word document: doesn't start with ZIP magic bytes" },
        { "%PDF-1.7", "not a Word document: doesn't start with ZIP magic bytes" },
        { std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0'), "the document is encrypted or password-protected (it is an OLE compound file, not a Word 2007+ package)" },
        { "PK\x03\x04garbage", "failed to open zip archive" },
    };
    for (auto const& c : cases) {
        auto docx = Docx::open(c.bytes);
        ASSERT_TRUE(docx.is_error());
        EXPECT_EQ(docx.error().message(), c.message);
    }
}

TEST(Docx, EncryptedCorpusPackagesAreReportedAsEncrypted)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::shared_corpus_file("docx/poi"), ".docx");
    size_t seen = 0;
    for (auto const& path : files) {
        // An rfind from position 0 can match only at the start, so this keeps the files whose name
        // begins with the prefix.
        if (path.filename().string().rfind("bug53475-password-is-", 0) != 0)
            continue;
        ++seen;
        auto docx = Docx::open(quarvel::test::read_file(path));
        ASSERT_TRUE(docx.is_error());
        EXPECT_NE(docx.error().message().find("encrypted"), std::string::npos);
    }
    // Without this the test would pass when the corpus is absent or its files are renamed, as the
    // loop would check nothing.
    EXPECT_GE(seen, 1u);
}

TEST(Docx, MissingMainDocumentIsAnErrorAndMissingOptionalPartsAreNot)
{
    auto entries = minimal_entries();
    // The main document is the last of the minimal entries, so this removes it and leaves the
    // content types and relationships in place.
    entries.pop_back();
    auto docx = Docx::open(make_package(entries));
    ASSERT_TRUE(docx.is_error());
    EXPECT_EQ(docx.error().message(), "the package has no main document part (word/document.xml)");

    auto opened = open_ok(make_package(minimal_entries()));
    EXPECT_TRUE(opened.errors.empty());
    EXPECT_TRUE(opened.diagnostics.empty());
    EXPECT_FALSE(opened.has_part(PartKind::Styles));
    EXPECT_EQ(opened.document.body.children.size(), 1u);
}

TEST(Docx, MainDocumentIsFoundThroughThePackageRelationships)
{
    // The target starts with a slash and so counts from the package root; the part's path is
    // expected without that slash. Both the relationship and the entry's name change, which leaves
    // nothing at the customary word/document.xml.
    auto entries = minimal_entries();
    entries[1].second = std::string(declaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"/word/main.xml\"/>"
          "</Relationships>";
    entries[2].first = "word/main.xml";
    auto docx = open_ok(make_package(entries));
    EXPECT_EQ(docx.part_path(PartKind::Document), "word/main.xml");
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error());
    EXPECT_NE(entry_bytes(*saved, "word/main.xml").find("<w:body>"), std::string::npos);
    // The helper returns the text "<missing>" for an entry that isn't there. The save must keep to
    // the path the package uses and not add a second main document.
    EXPECT_EQ(entry_bytes(*saved, "word/document.xml"), "<missing>");
}

TEST(Docx, HeadersAreReadWhereTheirTargetsResolve)
{
    std::string header = std::string(declaration) + "<w:hdr " + w_namespace + "><w:p/></w:hdr>";
    auto entries = minimal_entries();
    // Three kinds of target: "header1.xml" is relative to word/, "/word/footer1.xml" counts from
    // the root, and "../../outside.xml" reaches the root with its first step and leaves the
    // package with its second.
    entries.push_back({ "word/_rels/document.xml.rels",
        relationships_xml(relationship("rId7", "header", "header1.xml") + relationship("rId8", "footer", "/word/footer1.xml")
            + relationship("rId9", "header", "../../outside.xml")) });
    entries.push_back({ "word/header1.xml", header });
    entries.push_back({ "word/_rels/header1.xml.rels", relationships_xml(relationship("rId1", "image", "media/a.png")) });
    entries.push_back({ "word/footer1.xml", std::string(declaration) + "<w:ftr " + w_namespace + "><w:p/></w:ftr>" });
    auto docx = open_ok(make_package(entries));
    ASSERT_TRUE(docx.header_footer("rId7"));
    EXPECT_TRUE(docx.header_footer("rId7")->is(Kind::Hdr));
    // A header has relationships of its own, read from the .rels entry beside it; its rId1 is
    // separate from the ids of the document.
    EXPECT_EQ(docx.header_footer("rId7")->as<Hdr>()->relationships.relationships.size(), 1u);
    ASSERT_TRUE(docx.header_footer("rId8"));
    EXPECT_TRUE(docx.header_footer("rId8")->is(Kind::Ftr));
    // A target that climbs out of the package is never read.
    EXPECT_FALSE(docx.header_footer("rId9"));
    // The bad target is recorded as an error while the package still opens and the other header
    // and footer stay usable.
    ASSERT_EQ(docx.errors.size(), 1u);
    EXPECT_EQ(docx.errors[0].message(), "header or footer target leaves the package: ../../outside.xml");

    // header1.xml and footer1.xml take number 1, so 2 is the next free one for either kind.
    EXPECT_EQ(docx.next_header_number(), 2u);
    EXPECT_EQ(docx.next_footer_number(), 2u);
    EXPECT_EQ(docx.new_header_footer_path(Kind::Hdr), "word/header2.xml");

    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    // The part is written from the tree, which spells the empty paragraph out as a start and an
    // end tag, while the declaration is the one that was read.
    EXPECT_EQ(entry_bytes(*saved, "word/header1.xml"), header.substr(0, std::string(declaration).size()) + "<w:hdr " + w_namespace + "><w:p></w:p></w:hdr>");
    EXPECT_NE(entry_bytes(*saved, "word/_rels/header1.xml.rels").find("media/a.png"), std::string::npos);
}

// Targets are read as their text: a header's entry is found with the references expanded, and
// a save without edits writes every target as the package had it.
TEST(Docx, RelationshipTargetsAreTextAndSavedAsRead)
{
    // The second address mixes the ways to write a reference. Expansion happens once: "&amp;amp;"
    // becomes the text "&amp;" and goes no further, while "&#x26;" and "&#38;" each become "&". On
    // saving, the original spelling has to return, so the numeric references must not turn into
    // "&amp;".
    std::vector<std::string> const addresses = { "https://a.test/?b=1&amp;c=2", "https://a.test/?q=&amp;amp;&#x26;&#38;&lt;&gt;&quot;&apos;",
        "https://a.test/a b/%20/x>y", "https://\xC3\xA9t\xC3\xA9.test/\xE6\x9D\xB1" };
    std::vector<std::string> const texts = { "https://a.test/?b=1&c=2", "https://a.test/?q=&amp;&&<>\"'", "https://a.test/a b/%20/x>y",
        "https://\xC3\xA9t\xC3\xA9.test/\xE6\x9D\xB1" };
    std::string listed = relationship("rId1", "header", "h&amp;f.xml");
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string link = relationship(("rIdL" + std::to_string(i)).c_str(), "hyperlink", addresses[i]);
        // The helper's element ends in "/>", so two characters from the end is the place for
        // another attribute.
        listed += link.insert(link.size() - 2, " TargetMode=\"External\"");
    }
    auto entries = minimal_entries();
    entries.push_back({ "word/_rels/document.xml.rels", relationships_xml(listed) });
    // The entry's name holds a plain "&", because escaping belongs to the XML of the relationship
    // and not to the name in the archive.
    entries.push_back({ "word/h&f.xml", std::string(declaration) + "<w:hdr " + w_namespace + "><w:p/></w:hdr>" });
    auto docx = open_ok(make_package(entries));
    ASSERT_TRUE(docx.header_footer("rId1"));
    EXPECT_EQ(docx.header_footer_path("rId1"), "word/h&f.xml");
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(docx.document.relationships.find("rIdL" + std::to_string(i))->target, texts[i]);

    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    std::string const written = entry_bytes(*saved, "word/_rels/document.xml.rels");
    EXPECT_NE(written.find("Target=\"h&amp;f.xml\""), std::string::npos) << written;
    for (auto const& address : addresses)
        EXPECT_NE(written.find("Target=\"" + address + "\""), std::string::npos) << address << " in " << written;
    EXPECT_NE(entry_bytes(*saved, "word/h&f.xml").find("<w:hdr"), std::string::npos);
    // A second round trip must give the same bytes, so that repeated saves don't escape the
    // targets again.
    auto again = open_ok(*saved).save_to_bytes();
    ASSERT_FALSE(again.is_error()) << again.error().chain();
    EXPECT_EQ(entry_bytes(*again, "word/_rels/document.xml.rels"), written);
}

// Word keeps the header a section inherits when its own reference names no part or a footer;
// so do we, and the section's header stays one the user can edit.
TEST(Docx, AReferenceToNoHeaderKeepsTheInheritedOne)
{
    // Three sections: the first names a real header, the second an id without any relationship,
    // the third an id that leads to a footer. The second inherits rId7 from the first, and the
    // third inherits it through the second.
    auto entries = minimal_entries("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr></w:pPr></w:p>"
                                   "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId99\"/></w:sectPr></w:pPr></w:p>"
                                   "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/></w:sectPr>");
    entries.push_back({ "word/_rels/document.xml.rels", relationships_xml(relationship("rId7", "header", "header1.xml") + relationship("rId8", "footer", "footer1.xml")) });
    entries.push_back({ "word/header1.xml", std::string(declaration) + "<w:hdr " + w_namespace + "><w:p/></w:hdr>" });
    entries.push_back({ "word/footer1.xml", std::string(declaration) + "<w:ftr " + w_namespace + "><w:p/></w:ftr>" });
    auto docx = open_ok(make_package(entries));
    for (uint64_t section : { 0, 1, 2 })
        EXPECT_EQ(header_footer_for_page(docx, section, HeaderFooterSide::Header, 3, PageInSection::Later), "rId7") << section;
    // Reaching a footer part through a header reference doesn't give the section a footer, and no
    // section has a footer reference.
    EXPECT_EQ(header_footer_for_page(docx, 2, HeaderFooterSide::Footer, 3, PageInSection::Later), std::nullopt);
    // The references themselves are written back as they were.
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_NE(entry_bytes(*saved, "word/document.xml").find("r:id=\"rId99\""), std::string::npos);
}

TEST(Docx, TwoHeaderPartsForOneEntryFailTheSave)
{
    auto docx = open_ok(make_package(minimal_entries()));
    // Two ids with one target: both parts would be written to the same entry, and one would
    // silently replace the other. The save is expected to refuse instead.
    docx.document.relationships.relationships.push_back(Relationship::make("rId1", "header1.xml", RelationshipType::Known::Header));
    docx.document.relationships.relationships.push_back(Relationship::make("rId2", "header1.xml", RelationshipType::Known::Header));
    ReadContext context;
    auto header = read_part_element(std::string("<w:hdr ") + w_namespace + "/>", context);
    // The clone has to come first, since the next line moves the element away.
    docx.document.relationships.parts.emplace("rId1", header->clone());
    docx.document.relationships.parts.emplace("rId2", std::move(*header));
    auto saved = docx.save_to_bytes();
    ASSERT_TRUE(saved.is_error());
    EXPECT_EQ(saved.error().message(), "two header or footer parts would be written to word/header1.xml");
}

TEST(Docx, ForeignDocumentRootIsKeptAndNotEditable)
{
    // The namespace is the usual one but bound to the prefix ns0 in place of w. Such a document
    // opens, is marked as not editable, and is saved byte for byte as it was.
    std::string foreign = std::string(declaration) + "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:body/></ns0:document>";
    auto entries = minimal_entries();
    entries[2].second = foreign;
    auto docx = open_ok(make_package(entries));
    ASSERT_TRUE(docx.not_editable);
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error());
    EXPECT_EQ(entry_bytes(*saved, "word/document.xml"), foreign);
}

TEST(Docx, EmptiedCommentsAreWrittenEmpty)
{
    std::string comments = std::string(declaration) + "<w:comments " + w_namespace
        + "><w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:t>secret</w:t></w:r></w:p></w:comment></w:comments>";
    auto entries = minimal_entries();
    entries.push_back({ "word/_rels/document.xml.rels", relationships_xml(relationship("rId1", "comments", "comments.xml")) });
    entries.push_back({ "word/comments.xml", comments });
    auto docx = open_ok(make_package(entries));
    ASSERT_EQ(docx.comments.children.size(), 1u);
    // Emptying the list must not look like "no comments part was read": if the save then copied
    // the original entry, the deleted text would still be in the file.
    docx.comments.children.clear();
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error());
    auto written = entry_bytes(*saved, "word/comments.xml");
    EXPECT_EQ(written.find("secret"), std::string::npos);
    // The root element and its namespace declaration remain, so the entry is still a comments
    // part.
    EXPECT_NE(written.find("<w:comments " + std::string(w_namespace)), std::string::npos);
}

TEST(Docx, NewPartsGetARelationshipAndAContentType)
{
    auto docx = open_ok(make_package(minimal_entries()));
    ReadContext context;
    auto comments = read_part_element(std::string("<w:comments ") + w_namespace + "><w:comment w:id=\"0\"/></w:comments>", context);
    // The package had no comments part, so the save has to create three things that belong
    // together: the entry, a relationship from the document to it, and its content type. Without
    // the last two, a reader has no way to find the part or to know what it is.
    docx.comments = std::move(*comments->as<Comments>());
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error());
    EXPECT_NE(entry_bytes(*saved, "word/comments.xml").find("w:comment w:id=\"0\""), std::string::npos);
    EXPECT_NE(entry_bytes(*saved, "word/_rels/document.xml.rels").find("Target=\"comments.xml\""), std::string::npos);
    EXPECT_NE(entry_bytes(*saved, "[Content_Types].xml").find("PartName=\"/word/comments.xml\""), std::string::npos);
}

TEST(Docx, SaveOfAnEmptyPackageTakesTheTemplateEntries)
{
    // Nothing was opened, so there is no archive to copy entries from. The expected names are
    // compared in order, with the content types first and the main document last.
    Docx docx;
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    auto archive = Archive::open(std::make_shared<std::string const>(*saved));
    ASSERT_FALSE(archive.is_error());
    std::vector<std::string> names;
    for (auto const& e : archive->entries())
        names.emplace_back(e.name);
    std::vector<std::string> expected = { "[Content_Types].xml", "_rels/.rels", "word/webSettings.xml", "docProps/core.xml", "docProps/app.xml", "word/document.xml" };
    EXPECT_EQ(names, expected);
    // The metadata is neutral: no author and no date.
    auto core = entry_bytes(*saved, "docProps/core.xml");
    EXPECT_NE(core.find("<dc:creator></dc:creator>"), std::string::npos);
    EXPECT_EQ(core.find("dcterms:created"), std::string::npos);
    // The package made from the template has to pass the same opening code as one from outside.
    auto reopened = Docx::open(*saved);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
}

TEST(Docx, SaveReplacesTheTargetAtomically)
{
    // The process id keeps test processes running at the same time out of each other's folder; the
    // removal that follows clears what an earlier process with the same id may have left.
    auto directory = std::filesystem::temp_directory_path() / ("quarvel-docx-" + std::to_string(::getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    auto target = directory / "a.docx";
    auto docx = open_ok(make_package(minimal_entries("<w:p><w:r><w:t>kept</w:t></w:r></w:p>")));
    ASSERT_FALSE(docx.save(target).is_error());
    auto reopened = Docx::open(quarvel::test::read_file(target));
    ASSERT_FALSE(reopened.is_error());
    // Nothing of the save is left: no temporary file, no metadata folder.
    EXPECT_FALSE(std::filesystem::exists(directory / ".quarvel"));

    // A target that is a directory makes the save fail, and leaves nothing behind.
    auto blocked = directory / "blocked.docx";
    // A file can't be put in the place of a directory, which gives a failing save without touching
    // permissions. The directory must survive and the temporary folder must be gone on this path
    // too.
    std::filesystem::create_directories(blocked);
    EXPECT_TRUE(docx.save(blocked).is_error());
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(directory / ".quarvel"));
    std::filesystem::remove_all(directory);
}

TEST(Docx, ReadArchiveFileNormalisesThePath)
{
    auto entries = minimal_entries();
    // The same file name at three depths, each with its own bytes, so that a path resolved to the
    // wrong folder returns the wrong content and not just nothing.
    entries.push_back({ "word/media/image1.png", "png bytes" });
    entries.push_back({ "media/image1.png", "other" });
    entries.push_back({ "image1.png", "top" });
    auto docx = open_ok(make_package(entries));
    struct Case {
        char const* path;
        char const* bytes;
    };
    // "word/../media/image1.png" drops word and finds "media/image1.png"; a ".." at the root is
    // ignored, so "../image1.png" finds the top entry. Empty and "." segments vanish. Letter case
    // counts, and a path that comes to nothing or names a folder gives empty bytes.
    Case const cases[] = {
        { "word/media/image1.png", "png bytes" },
        { "word/../media/image1.png", "other" },
        { "/word//media/./image1.png", "png bytes" },
        { "../image1.png", "top" },
        { "image1.png", "top" },
        { "Word/Media/Image1.png", "" },
        { "a/..", "" },
        { ".", "" },
        { "word/media/", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(docx.read_archive_file(c.path), c.bytes) << c.path;
    EXPECT_EQ(Docx().read_archive_file("word/document.xml"), "");
}

// For a number n from 1 the letter is (n - 1) % 26 and it is written (n - 1) / 26 + 1 times: 53
// gives 52 % 26 = 0, an A, three times. 780 gives thirty Zs, the longest result; 781 would need
// thirty-one letters and gives an empty string. Zero is outside the numbering and gives the same.
TEST(LetterNumber, Table)
{
    struct Case {
        uint64_t number;
        char const* upper;
    };
    // Past Z the letter repeats, as word processors number lists: the 28th item is "BB".
    Case const cases[] = { { 1, "A" }, { 2, "B" }, { 26, "Z" }, { 27, "AA" }, { 28, "BB" }, { 51, "YY" }, { 52, "ZZ" }, { 53, "AAA" },
        { 78, "ZZZ" }, { 79, "AAAA" }, { 780, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ" }, { 781, "" }, { 0, "" }, { UINT64_MAX, "" } };
    for (auto const& c : cases) {
        EXPECT_EQ(format_letter_number(c.number, LetterCase::Upper), c.upper) << c.number;
        // The lower-case expectation is derived from the upper-case one; an empty string stays
        // empty.
        std::string lower = c.upper;
        for (char& ch : lower)
            ch = static_cast<char>(ch - 'A' + 'a');
        EXPECT_EQ(format_letter_number(c.number, LetterCase::Lower), lower) << c.number;
    }
}

TEST(Docx, PeakMemoryOfOpeningTheLargestCorpusDocument)
{
    // Only meaningful in a process of its own, as ctest runs each test.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
        GTEST_SKIP() << "run alone to measure the process's peak memory";
    auto bytes = quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx"));
    if (bytes.empty())
        GTEST_SKIP() << "bug65649.docx is not in the corpus";
    // The bytes are moved in, so that the test doesn't keep a second copy of the file that would
    // count towards the peak.
    auto docx = Docx::open(std::move(bytes));
    ASSERT_FALSE(docx.is_error());
    uint64_t xml_size = 0;
    // Adds up the uncompressed sizes of the XML parts. Images and other media are left out, since
    // the limit below is a multiple of the XML.
    for (auto const& e : docx->archive->entries()) {
        if (e.name.ends_with(".xml") || e.name.ends_with(".rels"))
            xml_size += e.size;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, hence the 1024. It is the highest value since the process
    // started, so it also covers the test program itself and the file's bytes, and it never falls
    // again; an earlier test in the same process would spoil the figure.
    uint64_t peak = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    std::printf("peak memory of opening: %.2f times the XML\n", static_cast<double>(peak) / static_cast<double>(xml_size));
    // For 50 MiB of XML the peak has to stay below 200 MiB. The shifts by 20 turn bytes into whole
    // MiB for the message.
    EXPECT_LT(peak, 4 * xml_size) << "peak " << (peak >> 20) << " MiB for " << (xml_size >> 20) << " MiB of XML";
}
