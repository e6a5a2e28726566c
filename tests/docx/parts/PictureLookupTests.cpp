#include "PackageFixture.h"

#include "docx/core/Descendants.h"
#include "docx/elements/a/Pictures.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PictureLookup.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;
namespace support = quarvel::test;

namespace {

Docx open_picture_document(char const* name)
{
    auto docx = Docx::open(support::read_file(support::shared_corpus_file(name)));
    EXPECT_FALSE(docx.is_error()) << name << ": " << docx.error().chain();
    return docx.is_error() ? Docx() : docx.release_value();
}

// Every picture reference below `children`, in document order.
std::vector<ABlip const*> blips_in(std::span<Element const> children)
{
    std::vector<ABlip const*> blips;
    Descendants walk(children);
    while (auto step = walk.next()) {
        if (step->type == WalkStep::Type::Visit) {
            if (auto const* blip = step->element->as<ABlip>())
                blips.push_back(blip);
        }
    }
    return blips;
}

enum class Format : uint8_t {
    Png,
    Jpeg,
};

bool has_signature(std::string_view bytes, Format format)
{
    if (format == Format::Png)
        return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
    return bytes.substr(0, 3) == std::string_view("\xff\xd8\xff", 3);
}

// The picture entries a document's references name, with their sizes and formats.
struct Expected {
    char const* id;
    char const* entry;
    uint64_t size;
    Format format;
};

void expect_pictures(Docx const& docx, PictureLookup::Host host, std::span<Element const> part, std::span<Expected const> expected)
{
    PictureLookup lookup(docx);
    auto blips = blips_in(part);
    ASSERT_EQ(blips.size(), expected.size());
    for (size_t i = 0; i < blips.size(); ++i) {
        auto const& want = expected[i];
        EXPECT_EQ(blips[i]->embed(), want.id);
        auto entry = lookup.entry_of(host, want.id);
        ASSERT_FALSE(entry.is_error()) << entry.error().chain();
        EXPECT_EQ(entry.value(), want.entry);
        auto bytes = lookup.read(host, *blips[i]);
        ASSERT_FALSE(bytes.is_error()) << bytes.error().chain();
        EXPECT_TRUE(has_signature(bytes.value(), want.format)) << want.entry;
        EXPECT_EQ(bytes.value().size(), want.size) << want.entry;
        ASSERT_NE(docx.archive->find(want.entry), nullptr);
        EXPECT_EQ(docx.archive->find(want.entry)->size, want.size);
    }
}

// A package with one extra part and a relationships list for the document.
std::string package_with(std::string const& document_relationships, std::vector<std::pair<std::string, std::string>> extra)
{
    auto entries = minimal_entries("<w:p/>");
    entries.emplace_back("word/_rels/document.xml.rels", relationships_xml(document_relationships));
    for (auto& entry : extra)
        entries.push_back(std::move(entry));
    return make_package(entries);
}

std::string external_relationship(char const* id, char const* target)
{
    std::string text = relationship(id, "image", target);
    text.insert(text.size() - 2, " TargetMode=\"External\"");
    return text;
}

}

TEST(PictureLookup, FindsThePictureOfTheDocument)
{
    auto docx = open_picture_document("docx/mammoth/tiny-picture.docx");
    Expected const expected[] = { { "rId5", "word/media/image1.png", 110, Format::Png } };
    expect_pictures(docx, PictureLookup::Host::document(), docx.document.body.children, expected);
}

TEST(PictureLookup, FindsEveryInlinePicture)
{
    auto docx = open_picture_document("docx/pandoc/inline_images.docx");
    Expected const expected[] = {
        { "rId4", "word/media/image1.jpg", 1733, Format::Jpeg },
        { "rId6", "word/media/image2.jpg", 1378, Format::Jpeg },
    };
    expect_pictures(docx, PictureLookup::Host::document(), docx.document.body.children, expected);
}

TEST(PictureLookup, FindsThePictureOfAHeaderInTheHeadersRelationships)
{
    auto docx = open_picture_document("docx/poi/headerPic.docx");
    std::optional<std::string> header_id;
    for (auto const& relationship : docx.document.relationships.relationships) {
        if (relationship.type == RelationshipType::Known::Header)
            header_id = relationship.id;
    }
    ASSERT_TRUE(header_id);
    auto const* header = docx.header_footer(*header_id);
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->children());
    Expected const expected[] = { { "rId1", "word/media/image1.jpeg", 2188, Format::Jpeg } };
    expect_pictures(docx, PictureLookup::Host::header_footer(*header_id), *header->children(), expected);
    // The document's own rId1 is another relationship altogether.
    auto document_entry = PictureLookup(docx).entry_of(PictureLookup::Host::document(), "rId1");
    ASSERT_FALSE(document_entry.is_error());
    EXPECT_NE(document_entry.value(), "word/media/image1.jpeg");
}

TEST(PictureLookup, ResolvesTargetsAsPackagesRequire)
{
    std::string const png("\x89PNG\r\n\x1a\nbody", 12);
    struct Case {
        char const* target;
        char const* entry_name;
        char const* resolved;
    };
    Case const cases[] = {
        { "media/a.png", "word/media/a.png", "word/media/a.png" },
        { "/word/media/a.png", "word/media/a.png", "word/media/a.png" },
        { "/media/a.png", "media/a.png", "media/a.png" },
        { "../media/a.png", "media/a.png", "media/a.png" },
        { "./media/../media/a.png", "word/media/a.png", "word/media/a.png" },
        { "media/a&amp;b.png", "word/media/a&b.png", "word/media/a&b.png" },
        { "media/a%20b.png", "word/media/a b.png", "word/media/a b.png" },
        { "media/a%20b.png", "word/media/a%20b.png", "word/media/a%20b.png" },
        { "media/a%zz%2.png", "word/media/a%zz%2.png", "word/media/a%zz%2.png" },
    };
    for (auto const& c : cases) {
        auto docx = Docx::open(package_with(relationship("rId9", "image", c.target), { { c.entry_name, png } }));
        ASSERT_FALSE(docx.is_error()) << c.target;
        PictureLookup lookup(docx.value());
        auto entry = lookup.entry_of(PictureLookup::Host::document(), "rId9");
        ASSERT_FALSE(entry.is_error()) << c.target << ": " << entry.error().chain();
        EXPECT_EQ(entry.value(), c.resolved) << c.target;
        auto bytes = lookup.read(PictureLookup::Host::document(), "rId9");
        ASSERT_FALSE(bytes.is_error()) << c.target;
        EXPECT_EQ(bytes.value(), png) << c.target;
    }
}

TEST(PictureLookup, RefusesWhatItCannotReadWithAClearError)
{
    std::string const secret = "outside";
    struct Case {
        std::string relationships;
        char const* id;
        char const* message;
    };
    Case const cases[] = {
        { relationship("rId1", "image", "media/a.png"), "rId2", "no relationship \"rId2\" in the relationships of word/document.xml" },
        { relationship("rId1", "image", "media/a.png"), "rid1", "no relationship \"rid1\" in the relationships of word/document.xml" },
        { relationship("rId1", "image", "../../a.png"), "rId1", "the picture target \"../../a.png\" of word/document.xml leaves the package" },
        { relationship("rId1", "image", ""), "rId1", "the picture target \"\" of word/document.xml leaves the package" },
        { relationship("rId1", "image", "media\\a.png"), "rId1", "the picture target \"media\\\\a.png\" of word/document.xml leaves the package" },
        { external_relationship("rId1", "file:///etc/passwd"), "rId1", "the picture \"rId1\" is linked outside the package (file:///etc/passwd)" },
        { external_relationship("rId1", "media/a.png"), "rId1", "the picture \"rId1\" is linked outside the package (media/a.png)" },
        { relationship("rId1", "image", "media/missing.png"), "rId1", "the package has no picture entry \"word/media/missing.png\"" },
        // Decoded escapes do not lead out of the package either.
        { relationship("rId1", "image", "media%2F..%2F..%2F..%2Fa.png"), "rId1", "the package has no picture entry \"word/media%2F..%2F..%2F..%2Fa.png\"" },
    };
    for (auto const& c : cases) {
        auto docx = Docx::open(package_with(c.relationships, { { "word/media/a.png", secret }, { "a.png", secret } }));
        ASSERT_FALSE(docx.is_error());
        auto bytes = PictureLookup(docx.value()).read(PictureLookup::Host::document(), c.id);
        ASSERT_TRUE(bytes.is_error()) << c.relationships;
        EXPECT_EQ(bytes.error().message(), c.message);
    }
}

TEST(PictureLookup, ReadsOnlyEmbeddedReferences)
{
    auto docx = Docx::open(package_with(relationship("rId1", "image", "media/a.png") + external_relationship("rId2", "http://example.com/a.png"),
        { { "word/media/a.png", "A" } }));
    ASSERT_FALSE(docx.is_error());
    PictureLookup lookup(docx.value());
    struct Case {
        char const* attributes;
        char const* bytes;
        char const* message;
    };
    Case const cases[] = {
        { " r:embed=\"rId1\"", "A", "" },
        { " r:link=\"rId2\" r:embed=\"rId1\"", "A", "" },
        { " r:link=\"rId2\"", "", "the picture \"rId2\" is linked, not embedded; it is not read" },
        { " r:embed=\"rId2\"", "", "the picture \"rId2\" is linked outside the package (http://example.com/a.png)" },
        { "", "", "the picture reference names no picture" },
    };
    for (auto const& c : cases) {
        ABlip blip;
        std::string_view rest = c.attributes;
        while (!rest.empty()) {
            auto equals = rest.find('=');
            auto close = rest.find('"', equals + 2);
            blip.attributes.append(rest.substr(1, equals - 1), rest.substr(equals + 2, close - equals - 2));
            rest.remove_prefix(close + 1);
        }
        auto bytes = lookup.read(PictureLookup::Host::document(), blip);
        if (*c.message) {
            ASSERT_TRUE(bytes.is_error()) << c.attributes;
            EXPECT_EQ(bytes.error().message(), c.message);
        } else {
            ASSERT_FALSE(bytes.is_error()) << c.attributes << ": " << bytes.error().chain();
            EXPECT_EQ(bytes.value(), c.bytes);
        }
    }
}

TEST(PictureLookup, UsesTheRelationshipsOfThePartHoldingTheDrawing)
{
    auto entries = minimal_entries("<w:p/>");
    entries.emplace_back("word/_rels/document.xml.rels",
        relationships_xml(relationship("rId1", "image", "media/document.png") + relationship("rId2", "footnotes", "notes/footnotes.xml")
            + relationship("rId3", "header", "parts/header7.xml")));
    entries.emplace_back("word/notes/footnotes.xml", std::string(declaration) + "<w:footnotes " + w_namespace + "/>");
    entries.emplace_back("word/notes/_rels/footnotes.xml.rels", relationships_xml(relationship("rId1", "image", "../media/note.png")));
    entries.emplace_back("word/parts/header7.xml", std::string(declaration) + "<w:hdr " + w_namespace + "/>");
    entries.emplace_back("word/parts/_rels/header7.xml.rels", relationships_xml(relationship("rId1", "image", "pictures/header.png")));
    entries.emplace_back("word/media/document.png", "D");
    entries.emplace_back("word/media/note.png", "N");
    entries.emplace_back("word/parts/pictures/header.png", "H");
    auto docx = Docx::open(make_package(entries));
    ASSERT_FALSE(docx.is_error()) << docx.error().chain();
    PictureLookup lookup(docx.value());

    struct Case {
        PictureLookup::Host host;
        char const* bytes;
    };
    Case const cases[] = {
        { PictureLookup::Host::document(), "D" },
        { PictureLookup::Host::footnotes(), "N" },
        { PictureLookup::Host::header_footer("rId3"), "H" },
    };
    for (auto const& c : cases) {
        auto bytes = lookup.read(c.host, "rId1");
        ASSERT_FALSE(bytes.is_error()) << bytes.error().chain();
        EXPECT_EQ(bytes.value(), c.bytes);
    }
    // Parts that are not there or carry no such relationship.
    auto endnote = lookup.read(PictureLookup::Host::endnotes(), "rId1");
    ASSERT_TRUE(endnote.is_error());
    EXPECT_EQ(endnote.error().message(), "no relationship \"rId1\" in the relationships of word/endnotes.xml");
    for (char const* id : { "rId1", "rId9" }) {
        auto header = lookup.read(PictureLookup::Host::header_footer(id), "rId1");
        ASSERT_TRUE(header.is_error());
        EXPECT_EQ(header.error().message(), std::string("no header or footer under the relationship \"") + id + "\"");
    }
}
