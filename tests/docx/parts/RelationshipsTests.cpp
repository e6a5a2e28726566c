#include "docx/core/PartReader.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Document.h"
#include "docx/parts/Relationships.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;

namespace {

struct Read {
    std::optional<Element> root;
    ReadContext context;
    std::string written() const { return root ? write_element_to_string(*root) : std::string(); }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (auto const& d : context.diagnostics)
            out.push_back(d.error.message());
        return out;
    }
};

Read read_root(std::string const& xml)
{
    Read result;
    result.root = read_part_element(xml, result.context);
    return result;
}

constexpr char const* office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}

TEST(Relationships, ReadAndWrittenBack)
{
    struct Case {
        std::string xml;
        std::string written;
    };
    std::string styles = std::string(office) + "styles";
    Case const cases[] = {
        { "<Relationships xmlns=\"urn:r\"/>", "<Relationships xmlns=\"urn:r\" />" },
        { "<Relationships><Relationship Target=\"t\" Id=\"rId1\" Type=\"" + styles + "\"/></Relationships>",
            "<Relationships><Relationship Id=\"rId1\" Type=\"" + styles + "\" Target=\"t\" /></Relationships>" },
        // Case and a trailing slash make another type, kept as written.
        { "<Relationships><Relationship Id=\"a\" Type=\"" + std::string(office) + "Styles\" Target=\"t\"/></Relationships>",
            "<Relationships><Relationship Id=\"a\" Type=\"" + std::string(office) + "Styles\" Target=\"t\" /></Relationships>" },
        // No Type reads as officeDocument.
        { "<Relationships><Relationship Id=\"a\" Target=\"t\"/></Relationships>",
            "<Relationships><Relationship Id=\"a\" Type=\"" + std::string(office) + "officeDocument\" Target=\"t\" /></Relationships>" },
        { "<Relationships><Relationship Id=\"h\" Type=\"" + std::string(office) + "hyperlink\" Target=\"http://a?b=1&amp;c=2\" TargetMode=\"External\"/></Relationships>",
            "<Relationships><Relationship Id=\"h\" Type=\"" + std::string(office) + "hyperlink\" Target=\"http://a?b=1&amp;c=2\" TargetMode=\"External\" /></Relationships>" },
        // Two relationships with one id are both kept; a foreign element between them is passed over.
        { "<Relationships><Relationship Id=\"a\" Target=\"1\"/><x><y/></x><Relationship Id=\"a\" Target=\"2\"/></Relationships>",
            "<Relationships><Relationship Id=\"a\" Type=\"" + std::string(office) + "officeDocument\" Target=\"1\" /><Relationship Id=\"a\" Type=\""
                + std::string(office) + "officeDocument\" Target=\"2\" /></Relationships>" },
    };
    for (auto const& c : cases) {
        auto result = read_root(c.xml);
        EXPECT_TRUE(result.context.diagnostics.empty()) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(Relationships, TruncatedInputKeepsWhatWasRead)
{
    auto result = read_root("<Relationships><Relationship Id=\"a\" Target=\"1\"/>");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.root->as<Relationships>()->relationships.size(), 1u);
    EXPECT_EQ(result.messages(), std::vector<std::string> { "expected to see a closing tag for: Relationships" });
}

TEST(Relationships, NextIdAndLookup)
{
    auto with_ids = [](std::vector<char const*> ids) {
        Relationships list;
        for (auto const* id : ids)
            list.relationships.push_back(Relationship::make(id, id, RelationshipType::Known::Image));
        return list;
    };
    struct Case {
        std::vector<char const*> ids;
        char const* next;
    };
    Case const cases[] = {
        { {}, "rId1" },
        { { "rId1", "rId2" }, "rId3" },
        { { "rId3", "rId1" }, "rId4" },
        { { "x", "rid3" }, "rId3" },
        { { "rId03", "y" }, "rId3" },
        { { "rId2" }, "rId3" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(with_ids(c.ids).next_id(), c.next);

    auto list = with_ids({ "rId1", "rId1", "rId2" });
    list.relationships[1].target = "second";
    EXPECT_EQ(list.find("rId1"), &list.relationships[0]);
    EXPECT_FALSE(list.find("RId1"));
    EXPECT_FALSE(Relationships().find("rId1"));

    // Adding a target already related changes nothing.
    list.add(Relationship::make("rId9", "rId2", RelationshipType::Known::Image));
    EXPECT_EQ(list.relationships.size(), 3u);
}

TEST(ContentTypes, ReadWrittenAndAdded)
{
    auto result = read_root("<Types xmlns=\"urn:ct\">\n <Default ContentType=\"application/xml\" Extension=\"xml\"/>\n"
                       " <Override PartName=\"/word/document.xml\" ContentType=\"a&amp;b\" Extra=\"1\"/>\n <x:unknown/></Types>");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.written(), "<Types xmlns=\"urn:ct\"><Default Extension=\"xml\" ContentType=\"application/xml\" />"
                                "<Override PartName=\"/word/document.xml\" ContentType=\"a&amp;b\" Extra=\"1\" /><x:unknown /></Types>");
    auto& types = *result.root->as<Types>();
    types.add_default(Default { "xml", "other", {} });
    types.add_default(Default { "XML", "application/xml", {} });
    types.add_override(Override::make("/word/document.xml", "other"));
    types.add_override(Override::make("/word/Document.xml", "x"));
    EXPECT_EQ(types.children.size(), 5u);
    EXPECT_EQ(read_root("<Types xmlns=\"urn:ct\"/>").written(), "<Types xmlns=\"urn:ct\" />");
    EXPECT_EQ(read_root("<Types><Default/></Types>").written(), "<Types><Default Extension=\"\" ContentType=\"\" /></Types>");
}

TEST(Document, BodyBackgroundAndSectionProperties)
{
    std::string const default_section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\" /><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
                                        "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\" /></w:sectPr>";
    struct Case {
        std::string xml;
        std::string written;
    };
    Case const cases[] = {
        { "<w:document a=\"&amp;\"/>", "<w:document a=\"&amp;\"><w:body>" + default_section + "</w:body></w:document>" },
        { "<w:document><w:body><w:p/></w:body></w:document>", "<w:document><w:body><w:p></w:p>" + default_section + "</w:body></w:document>" },
        // The last direct section properties win and are written after the last child.
        { "<w:document><w:body><w:sectPr><w:a/></w:sectPr><w:p/><w:sectPr><w:b/></w:sectPr></w:body></w:document>",
            "<w:document><w:body><w:p></w:p><w:sectPr><w:b /></w:sectPr></w:body></w:document>" },
        // A background after the body is written before it.
        { "<w:document><w:body><w:sectPr/></w:body><w:background w:color=\"FF0000\"/></w:document>",
            "<w:document><w:background w:color=\"FF0000\" /><w:body><w:sectPr /></w:body></w:document>" },
        // Section properties inside a paragraph stay there.
        { "<w:document><w:body><w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:sectPr/></w:body></w:document>",
            "<w:document><w:body><w:p><w:pPr><w:sectPr /></w:pPr></w:p><w:sectPr /></w:body></w:document>" },
    };
    for (auto const& c : cases) {
        auto result = read_root(c.xml);
        EXPECT_TRUE(result.context.diagnostics.empty()) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
    auto truncated = read_root("<w:document><w:body><w:p/>");
    EXPECT_EQ(truncated.messages(), (std::vector<std::string> { "expected to see a closing tag for: w:body", "expected to see a closing tag for: w:document" }));
    EXPECT_EQ(truncated.root->as<Document>()->body.children.size(), 1u);
}

TEST(Relationships, UserAddressesAreEscapedOnce)
{
    auto link = Relationship::external_hyperlink("rId7", "https://example.test/?a=1&b=\"2\"");
    EXPECT_EQ(link.target, "https://example.test/?a=1&b=\"2\"");
    EXPECT_EQ(link.target_mode, std::optional<std::string>("External"));
    EXPECT_EQ(write_element_to_string(Element::make<Relationship>(link)),
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"https://example.test/?a=1&amp;b=&quot;2&quot;\" TargetMode=\"External\" />");
}

// A target is read as its text and written back as read while it holds that text; another
// text is written escaped once.
TEST(Relationships, TargetsAreTextWrittenBackAsRead)
{
    struct Case {
        char const* as_read;
        char const* text;
        // The text written by a relationship made from it.
        char const* escaped;
    };
    Case const cases[] = {
        { "https://a.test/?b=1&amp;c=2", "https://a.test/?b=1&c=2", "https://a.test/?b=1&amp;c=2" },
        { "https://a.test/?q=&amp;amp;", "https://a.test/?q=&amp;", "https://a.test/?q=&amp;amp;" },
        { "https://a.test/&lt;x&gt;", "https://a.test/<x>", "https://a.test/&lt;x&gt;" },
        { "https://a.test/?a=&#x26;&#38;&#x3c;", "https://a.test/?a=&&<", "https://a.test/?a=&amp;&amp;&lt;" },
        { "https://a.test/&quot;q&quot;&apos;s", "https://a.test/\"q\"'s", "https://a.test/&quot;q&quot;&apos;s" },
        { "https://a.test/x>y", "https://a.test/x>y", "https://a.test/x&gt;y" },
        { "media/a b.png", "media/a b.png", "media/a b.png" },
        { "https://a.test/a%20b", "https://a.test/a%20b", "https://a.test/a%20b" },
        { "https://gr\xC3\xB6\xC3\x9F" "e.test/\xE6\x9D\xB1", "https://gr\xC3\xB6\xC3\x9F" "e.test/\xE6\x9D\xB1", "https://gr\xC3\xB6\xC3\x9F" "e.test/\xE6\x9D\xB1" },
        // A reference that names nothing stays as written.
        { "https://a.test/&nope;", "https://a.test/&nope;", "https://a.test/&amp;nope;" },
    };
    std::string const type = std::string(office) + "hyperlink";
    auto link_xml = [&](std::string_view target) {
        return "<Relationship Id=\"h\" Type=\"" + type + "\" Target=\"" + std::string(target) + "\" TargetMode=\"External\" />";
    };
    auto list_xml = [&](std::string_view target) { return "<Relationships>" + link_xml(target) + "</Relationships>"; };
    for (auto const& c : cases) {
        auto result = read_root(list_xml(c.as_read));
        ASSERT_TRUE(result.root) << c.as_read;
        auto& relationship = result.root->as<Relationships>()->relationships.at(0);
        EXPECT_EQ(relationship.target, c.text) << c.as_read;
        EXPECT_EQ(result.written(), list_xml(c.as_read));
        relationship.target = std::string(c.text);
        EXPECT_EQ(result.written(), list_xml(c.as_read)) << "the same text set again";
        relationship.target += "&";
        EXPECT_EQ(result.written(), list_xml(std::string(c.escaped) + "&amp;")) << "another text";
        EXPECT_EQ(write_element_to_string(Element::make<Relationship>(Relationship::external_hyperlink("h", c.text))), link_xml(c.escaped));
    }
}
