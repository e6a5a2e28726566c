// Packages made to exhaust memory or to lose content on save, each built here in memory.
#include "PackageFixture.h"
#include "ZipBytes.h"

#include "docx/core/PartReader.h"
#include "docx/parts/ModelSize.h"
#include "stdx/AtomicFile.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace quarvel;
using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

namespace fs = std::filesystem;

// A header of about a megabyte: ten thousand paragraphs of text.
std::string large_header()
{
    std::string xml = std::string(declaration) + "<w:hdr " + w_namespace + ">";
    for (int i = 0; i < 10000; ++i)
        xml += "<w:p><w:r><w:t>Lorem ipsum dolor sit amet, consectetur adipiscing elit " + std::to_string(i) + "</w:t></w:r></w:p>";
    return xml + "</w:hdr>";
}

// A document whose relationships name word/header1.xml `count` times.
std::string amplification_package(int count)
{
    std::string relationships;
    std::string references;
    for (int i = 1; i <= count; ++i) {
        auto id = "rId" + std::to_string(i);
        relationships += relationship(id.c_str(), "header", "header1.xml");
        references += "<w:headerReference w:type=\"default\" r:id=\"" + id + "\"/>";
    }
    auto entries = minimal_entries("<w:p/><w:sectPr>" + references + "</w:sectPr>");
    entries.push_back({ "word/_rels/document.xml.rels", relationships_xml(relationships) });
    entries.push_back({ "word/header1.xml", large_header() });
    return make_package(entries);
}

class Scratch {
public:
    Scratch()
        : m_root(fs::temp_directory_path() / ("quarvel-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++)))
    {
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path const& root() const { return m_root; }

private:
    static inline int s_counter = 0;
    fs::path m_root;
};

void write_file(fs::path const& path, std::string const& bytes, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, perms);
}

std::vector<std::string> names_in(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(HostilePackage, AHeaderNamedByAThousandRelationshipsIsReadAndSavedOnce)
{
    auto package = amplification_package(1000);
    ASSERT_LT(package.size(), 100000u);
    // Read once, the header fits a budget a thousand reads would pass many times over.
    Docx::OpenLimits limits;
    limits.max_model_size = 32u << 20;
    auto docx = Docx::open(std::make_shared<std::string const>(package), limits);
    ASSERT_FALSE(docx.is_error()) << docx.error().chain();
    EXPECT_EQ(docx->document.relationships.parts.size(), 1u);
    Element const* shared = docx->header_footer("rId1");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->is(Kind::Hdr));
    for (int i = 1; i <= 1000; ++i) {
        auto id = "rId" + std::to_string(i);
        EXPECT_EQ(docx->header_footer(id), shared) << id;
        EXPECT_EQ(docx->header_footer_path(id), "word/header1.xml") << id;
    }
    EXPECT_FALSE(docx->is_read_only());

    // An edit through any of the relationships is an edit of the one part.
    docx->header_footer("rId500")->as<Hdr>()->children.clear();
    EXPECT_TRUE(docx->header_footer("rId1")->as<Hdr>()->children.empty());

    auto saved = docx->save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    auto archive = Archive::open(std::make_shared<std::string const>(*saved));
    ASSERT_FALSE(archive.is_error());
    size_t headers = 0;
    for (auto const& e : archive->entries())
        headers += e.name == "word/header1.xml";
    EXPECT_EQ(headers, 1u);
    EXPECT_EQ(entry_bytes(*saved, "word/header1.xml"), std::string(declaration) + "<w:hdr " + w_namespace + " />");
    auto reopened = Docx::open(*saved);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
    EXPECT_EQ(reopened->document.relationships.relationships.size(), 1000u);
}

TEST(HostilePackage, PeakMemoryOfTheAmplificationPackage)
{
    // Only meaningful in a process of its own, as ctest runs each test.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
        GTEST_SKIP() << "run alone to measure the process's peak memory";
    auto docx = Docx::open(amplification_package(1000));
    ASSERT_FALSE(docx.is_error());
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    uint64_t peak = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    // Read once per relationship the header took 7.9 GB; read once it takes a few megabytes.
    EXPECT_LT(peak, uint64_t { 200 } << 20) << "peak " << (peak >> 20) << " MiB";
}

TEST(HostilePackage, HeaderAndFooterRelationshipsAreCapped)
{
    Docx::OpenLimits limits;
    limits.max_header_footer_relationships = 3;
    std::string relationships;
    auto entries = minimal_entries();
    for (int i = 1; i <= 5; ++i) {
        auto id = "rId" + std::to_string(i);
        auto name = "header" + std::to_string(i) + ".xml";
        relationships += relationship(id.c_str(), "header", name);
        entries.push_back({ "word/" + name, std::string(declaration) + "<w:hdr " + w_namespace + "><w:p/></w:hdr>" });
    }
    entries.push_back({ "word/_rels/document.xml.rels", relationships_xml(relationships) });
    auto package = make_package(entries);
    auto docx = Docx::open(std::make_shared<std::string const>(package), limits);
    ASSERT_FALSE(docx.is_error()) << docx.error().chain();
    EXPECT_EQ(docx->document.relationships.parts.size(), 3u);
    EXPECT_FALSE(docx->header_footer("rId4"));
    ASSERT_EQ(docx->errors.size(), 1u);
    EXPECT_EQ(docx->errors[0].message(), "the document has more than 3 header and footer relationships; the parts of the others are not read and are saved as they are");
    // The parts not read are saved as they were.
    auto saved = docx->save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_EQ(entry_bytes(*saved, "word/header5.xml"), entry_bytes(package, "word/header5.xml"));
}

TEST(HostilePackage, TheParsedModelHasABudget)
{
    std::string body;
    for (int i = 0; i < 100000; ++i)
        body += "<w:p/>";
    auto package = std::make_shared<std::string const>(make_package(minimal_entries(body)));

    Docx::OpenLimits limits;
    limits.max_model_size = 8u << 20;
    auto refused = Docx::open(package, limits);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().chain(), "the document is too large to open: its parts would take about 25 MB of memory once read (up to word/document.xml), over the limit of 8 MB");

    auto opened = Docx::open(package);
    ASSERT_FALSE(opened.is_error()) << opened.error().chain();
    EXPECT_EQ(opened->document.body.children.size(), 100000u);
}

TEST(HostilePackage, TheModelEstimateIsAnUpperBound)
{
    // What the allocator hands out for the records of each part stays within the estimate the
    // budget charges; the bytes an empty paragraph costs are printed for the record.
    std::string const open = std::string("<w:document ") + w_namespace + "><w:body>";
    struct Case {
        char const* element;
        size_t count;
    };
    Case const cases[] = {
        { "<w:p/>", 200000 },
        { "<w:p><w:r/></w:p>", 100000 },
        { "<x/>", 200000 },
        { "<w:p><w:pPr><w:b/></w:pPr></w:p>", 100000 },
        { "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>", 50000 },
        { "<w:tbl><w:tblPr/></w:tbl>", 100000 },
        { "<w:sdt/>", 100000 },
        { "<w:p><w:r><w:drawing/></w:r></w:p>", 50000 },
    };
    for (auto const& c : cases) {
        std::string xml = open;
        for (size_t i = 0; i < c.count; ++i)
            xml += c.element;
        xml += "</w:body></w:document>";
        ReadContext context;
        auto before = quarvel::test::heap_in_use();
        auto root = read_part_element(xml, context);
        auto used = quarvel::test::heap_in_use() - before;
        ASSERT_TRUE(root);
        EXPECT_LE(used, estimated_model_size(xml)) << c.element;
        if (std::string_view(c.element) == "<w:p/>")
            std::printf("bytes per empty paragraph: %.1f\n", double(used) / double(c.count));
    }

    auto bytes = quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx"));
    if (bytes.empty())
        GTEST_SKIP() << "bug65649.docx is not in the corpus";
    auto archive = Archive::open(std::make_shared<std::string const>(bytes));
    ASSERT_FALSE(archive.is_error());
    for (auto const* name : { "word/document.xml", "word/styles.xml", "word/numbering.xml" }) {
        auto xml = archive->read(name);
        ASSERT_FALSE(xml.is_error());
        ReadContext context;
        auto before = quarvel::test::heap_in_use();
        auto root = read_part_element(*xml, context);
        auto used = quarvel::test::heap_in_use() - before;
        EXPECT_LE(used, estimated_model_size(*xml)) << name;
    }
}

TEST(HostilePackage, PackagesThatCannotBeSavedWholeOpenReadOnly)
{
    struct Case {
        char const* label;
        std::string package;
        std::string reason;
        // An entry Save As leaves out, and one it keeps as it was.
        char const* left_out;
        std::pair<char const*, char const*> kept;
    };
    auto const base = minimal_entries();
    auto raw_base = [&] {
        std::vector<ZipBytes::RawEntry> raw;
        for (auto const& [name, bytes] : base)
            raw.push_back(ZipBytes::deflated_uncompressed(name, bytes));
        return raw;
    };
    std::vector<Case> cases;
    {
        auto raw = raw_base();
        raw.push_back(ZipBytes::deflated_uncompressed("word/media/huge.bin", "small in truth"));
        raw.push_back(ZipBytes::stored("word/media/image1.png", "png"));
        auto package = ZipBytes::build(raw);
        ZipBytes::set_claimed_size(package, 3, 0xF0000000u);
        cases.push_back({ "an oversized entry nothing refers to", package,
            "a save would leave out an entry it cannot copy: entry \"word/media/huge.bin\" is too large: it claims 4026531840 bytes, over the limit of 536870912",
            "word/media/huge.bin", { "word/media/image1.png", "png" } });
    }
    {
        std::string deep;
        for (int i = 0; i < 300; ++i)
            deep += "<x:deep>";
        deep += "text";
        for (int i = 0; i < 300; ++i)
            deep += "</x:deep>";
        auto entries = minimal_entries("<w:p/>" + deep + "<w:p><w:r><w:t>after</w:t></w:r></w:p>");
        entries.push_back({ "word/media/image1.png", "png" });
        cases.push_back({ "content nested below 256 levels", make_package(entries),
            "content of word/document.xml nested deeper than 256 levels cannot be read (1 elements passed over); a save would leave it out", nullptr,
            { "word/media/image1.png", "png" } });
    }
    {
        auto raw = raw_base();
        raw.push_back(ZipBytes::stored("../outside.txt", "escape"));
        raw.push_back(ZipBytes::stored("word/media/image1.png", "png"));
        cases.push_back({ "an entry named outside the package", ZipBytes::build(raw),
            "a save would leave out an entry it cannot copy: refused entry name \"../outside.txt\": it is empty or absolute, or holds \"..\", a backslash or a NUL",
            "../outside.txt", { "word/media/image1.png", "png" } });
    }

    for (auto const& c : cases) {
        auto docx = Docx::open(c.package);
        ASSERT_FALSE(docx.is_error()) << c.label << ": " << docx.error().chain();
        ASSERT_TRUE(docx->is_read_only()) << c.label;
        ASSERT_EQ(docx->read_only_reasons.size(), 1u) << c.label;
        EXPECT_EQ(docx->read_only_reasons[0].chain(), c.reason) << c.label;

        auto refused = docx->save_to_bytes();
        ASSERT_TRUE(refused.is_error()) << c.label;
        EXPECT_EQ(refused.error().chain(), "the document opened read-only and can only be saved under a new name: " + c.reason) << c.label;

        auto saved_as = docx->save_to_bytes(Docx::SaveMode::SaveAs);
        ASSERT_FALSE(saved_as.is_error()) << c.label << ": " << saved_as.error().chain();
        if (c.left_out) {
            EXPECT_EQ(entry_bytes(*saved_as, c.left_out), "<missing>") << c.label;
        }
        EXPECT_EQ(entry_bytes(*saved_as, c.kept.first), c.kept.second) << c.label;
        auto reopened = Docx::open(*saved_as);
        ASSERT_FALSE(reopened.is_error()) << c.label;
        EXPECT_FALSE(reopened->is_read_only()) << c.label << ": " << reopened->read_only_reasons[0].chain();
    }

    // Two entries of one name do not open even read-only: other programs read the second.
    {
        auto raw = raw_base();
        raw.push_back(ZipBytes::stored("word/media/image1.png", "first"));
        raw.push_back(ZipBytes::stored("word/media/image1.png", "second"));
        auto twice = Docx::open(ZipBytes::build(raw));
        ASSERT_TRUE(twice.is_error());
        EXPECT_EQ(twice.error().chain(), "the package holds more than one entry named \"word/media/image1.png\": other programs would read another of them, so it is not opened");
    }

    // A read-only package is refused before any file is touched.
    Scratch scratch;
    auto docx = Docx::open(cases[0].package);
    ASSERT_FALSE(docx.is_error());
    write_file(scratch.root() / "a.docx", "old");
    EXPECT_TRUE(docx->save(scratch.root() / "a.docx").is_error());
    EXPECT_EQ(quarvel::test::read_file(scratch.root() / "a.docx"), "old");
    EXPECT_EQ(names_in(scratch.root()), std::vector<std::string> { "a.docx" });
    ASSERT_FALSE(docx->save(scratch.root() / "b.docx", Docx::SaveMode::SaveAs).is_error());
    EXPECT_EQ(names_in(scratch.root()), (std::vector<std::string> { "a.docx", "b.docx" }));
}

TEST(HostilePackage, SavingNeverReplacesWhatItMustNot)
{
    auto docx = Docx::open(make_package(minimal_entries("<w:p><w:r><w:t>new</w:t></w:r></w:p>")));
    ASSERT_FALSE(docx.is_error());
    auto is_saved_document = [](fs::path const& path) {
        auto reopened = Docx::open(quarvel::test::read_file(path));
        return !reopened.is_error() && reopened->document.body.children.size() == 1;
    };

    {
        // Read-only: refused, whoever saves.
        Scratch scratch;
        auto target = scratch.root() / "locked.docx";
        write_file(target, "old", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        auto saved = docx->save(target);
        ASSERT_TRUE(saved.is_error());
        EXPECT_EQ(saved.error().chain(), "could not replace \"" + target.string() + "\": the file is read-only");
        EXPECT_EQ(quarvel::test::read_file(target), "old");
        EXPECT_EQ(names_in(scratch.root()), std::vector<std::string> { "locked.docx" });
    }
    {
        // A symlink, also a dangling one: the real file is saved and the link stays.
        Scratch scratch;
        fs::create_directory(scratch.root() / "files");
        write_file(scratch.root() / "files" / "real.docx", "old");
        fs::create_symlink("files/real.docx", scratch.root() / "link.docx");
        fs::create_symlink("files/later.docx", scratch.root() / "dangling.docx");
        ASSERT_FALSE(docx->save(scratch.root() / "link.docx").is_error());
        ASSERT_FALSE(docx->save(scratch.root() / "dangling.docx").is_error());
        EXPECT_TRUE(fs::is_symlink(scratch.root() / "link.docx"));
        EXPECT_TRUE(fs::is_symlink(scratch.root() / "dangling.docx"));
        EXPECT_TRUE(is_saved_document(scratch.root() / "files" / "real.docx"));
        EXPECT_TRUE(is_saved_document(scratch.root() / "files" / "later.docx"));
        EXPECT_EQ(names_in(scratch.root()), (std::vector<std::string> { "dangling.docx", "files", "link.docx" }));
        EXPECT_EQ(names_in(scratch.root() / "files"), (std::vector<std::string> { "later.docx", "real.docx" }));
    }
    {
        // A symlink to a read-only file is refused like the file.
        Scratch scratch;
        write_file(scratch.root() / "real.docx", "old", fs::perms::owner_read);
        fs::create_symlink("real.docx", scratch.root() / "link.docx");
        EXPECT_TRUE(docx->save(scratch.root() / "link.docx").is_error());
        EXPECT_EQ(quarvel::test::read_file(scratch.root() / "real.docx"), "old");
        EXPECT_TRUE(fs::is_symlink(scratch.root() / "link.docx"));
    }
    {
        // A file of another user that this one may not write, in a folder it may write.
        Scratch scratch;
        fs::permissions(scratch.root(), fs::perms::all);
        auto target = scratch.root() / "theirs.docx";
        write_file(target, "old", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        if (::geteuid() == 0) {
            auto refused = quarvel::test::run_as_unprivileged_user([&] {
                auto saved = docx->save(target);
                return saved.is_error() && saved.error().chain() == "could not replace \"" + target.string() + "\": the file is read-only";
            });
            if (refused) {
                EXPECT_TRUE(*refused);
                EXPECT_EQ(quarvel::test::read_file(target), "old");
                EXPECT_EQ(names_in(scratch.root()), std::vector<std::string> { "theirs.docx" });
            } else {
                std::printf("skipped the save as another user: cannot drop privileges to the user nobody here\n");
            }
        }
    }
}

TEST(HostilePackage, NoStrayFilesAfterAKilledSave)
{
    auto old_docx = Docx::open(make_package(minimal_entries("<w:p><w:r><w:t>old</w:t></w:r></w:p>")));
    auto new_docx = Docx::open(make_package(minimal_entries("<w:p><w:r><w:t>new</w:t></w:r></w:p>")));
    ASSERT_FALSE(old_docx.is_error() || new_docx.is_error());
    auto new_bytes = new_docx->save_to_bytes();
    ASSERT_FALSE(new_bytes.is_error());
    auto text_of = [](fs::path const& path) {
        auto opened = Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            return std::string("<damaged>");
        return write_element_to_string(opened->document.body.children.at(0));
    };

    using Step = stdx::AtomicFile::Step;
    for (auto stop : { Step::Created, Step::Written, Step::Synced, Step::Renamed }) {
        Scratch scratch;
        auto target = scratch.root() / "a.docx";
        ASSERT_FALSE(old_docx->save(target).is_error());
        // The save is stopped where a kill would stop it: no cleanup runs.
        stdx::AtomicFile::Options options;
        options.stop_at = [&](Step step) { return step == stop; };
        ASSERT_TRUE(stdx::AtomicFile::write(target, *new_bytes, options).is_error());
        auto text = text_of(target);
        EXPECT_TRUE(text == "<w:p><w:r><w:t>old</w:t></w:r></w:p>" || text == "<w:p><w:r><w:t>new</w:t></w:r></w:p>") << text;
        EXPECT_EQ(text.find("new") != std::string::npos, stop == Step::Renamed);

        // The next save removes what the killed one left and leaves nothing of its own.
        ASSERT_FALSE(new_docx->save(target).is_error());
        EXPECT_EQ(text_of(target), "<w:p><w:r><w:t>new</w:t></w:r></w:p>");
        EXPECT_EQ(names_in(scratch.root()), std::vector<std::string> { "a.docx" }) << static_cast<int>(stop);
    }
}

TEST(HostilePackage, XmlPartsAreSavedCompressed)
{
    auto entries = minimal_entries();
    std::string picture(5000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 7919) % 251);
    entries.push_back({ "word/media/image1.png", picture });
    auto source = make_package(entries);
    auto docx = Docx::open(source);
    ASSERT_FALSE(docx.is_error());
    auto saved = docx->save_to_bytes();
    ASSERT_FALSE(saved.is_error());
    auto before = Archive::open(std::make_shared<std::string const>(source));
    auto after = Archive::open(std::make_shared<std::string const>(*saved));
    ASSERT_FALSE(after.is_error());
    for (auto const& e : after->entries()) {
        if (e.name.ends_with(".xml") || e.name.ends_with(".rels")) {
            EXPECT_EQ(e.method, Archive::Method::Deflate) << e.name;
        }
    }
    // A copied entry keeps its compressed bytes.
    auto const* copied = after->find("word/media/image1.png");
    auto const* original = before->find("word/media/image1.png");
    ASSERT_TRUE(copied && original);
    EXPECT_EQ(copied->method, original->method);
    EXPECT_EQ(copied->compressed_size, original->compressed_size);
    EXPECT_EQ(copied->crc, original->crc);

    auto bytes = quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx"));
    if (bytes.empty())
        GTEST_SKIP() << "bug65649.docx is not in the corpus";
    auto large = Docx::open(bytes);
    ASSERT_FALSE(large.is_error());
    auto large_saved = large->save_to_bytes();
    ASSERT_FALSE(large_saved.is_error());
    EXPECT_LE(large_saved->size(), bytes.size() * 12 / 10) << "saved " << large_saved->size() << " bytes from " << bytes.size();
}
