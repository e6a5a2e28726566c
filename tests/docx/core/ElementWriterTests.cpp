#include "ReadHelpers.h"

#include "docx/core/ElementWriter.h"
#include "docx/core/GenericElement.h"
#include "docx/core/TextSink.h"

#include "support/FailingSinkTarget.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::docx;
using quarvel::docx::test::read;

namespace {

Element generic(std::string name, Attributes attributes = {}, std::string text = {})
{
    GenericElement record;
    record.name = std::move(name);
    record.set_attributes(attributes);
    record.set_text(std::move(text));
    return Element::make<GenericElement>(std::move(record));
}

}

TEST(ElementWriter, GenericElementForms)
{
    struct Case {
        Element element;
        char const* expected;
    };
    std::vector<Case> cases;
    cases.push_back({ generic("w14:foo"), "<w14:foo />" });
    cases.push_back({ generic("x:a", { { "b", "2" }, { "a", "1" } }), "<x:a b=\"2\" a=\"1\" />" });
    cases.push_back({ generic("x:a", { { "v", "&amp;" } }), "<x:a v=\"&amp;\" />" });
    cases.push_back({ generic("x:a", { { "v", "say \"hi\"" } }), "<x:a v=\"say &quot;hi&quot;\" />" });
    cases.push_back({ generic("x:a", {}, " "), "<x:a> </x:a>" });
    for (auto const& c : cases)
        EXPECT_EQ(write_element_to_string(c.element), c.expected);
}

TEST(ElementWriter, ReadAttributesAreWrittenWithDoubleQuotesAndSingleBlanks)
{
    // Values come back exactly; a double quote in an apostrophe-quoted value as &quot;.
    EXPECT_EQ(read("<x:a v='say \"hi\"'  w=\"1\"/>").written(), "<x:a v=\"say &quot;hi&quot;\" w=\"1\" />");
    EXPECT_EQ(read("<x:a\n v=\"1\"\n/>").written(), "<x:a v=\"1\" />");
}

TEST(ElementWriter, SetAttributesAreWrittenWithDoubleQuotes)
{
    GenericElement record;
    record.name = "x:a";
    record.set_attributes({ { "v", "say \"hi\"" } });
    EXPECT_EQ(write_element_to_string(Element::make<GenericElement>(std::move(record))), "<x:a v=\"say &quot;hi&quot;\" />");
}

TEST(ElementWriter, TextComesBeforeChildrenWhenSetAsOne)
{
    GenericElement record;
    record.name = "x:a";
    record.children.push_back(generic("x:b"));
    record.children.push_back(generic("x:c"));
    record.set_text("t");
    EXPECT_EQ(write_element_to_string(Element::make<GenericElement>(std::move(record))), "<x:a>t<x:b /><x:c /></x:a>");
}

TEST(ElementWriter, KindsThatAlwaysWriteTheirEndTag)
{
    struct Case {
        char const* xml;
        char const* expected;
    };
    Case const cases[] = {
        { "<w:p/>", "<w:p></w:p>" },
        { "<w:sdt/>", "<w:sdt><w:sdtContent /></w:sdt>" },
        { "<w:r/>", "<w:r></w:r>" },
        { "<a:theme/>", "<a:theme></a:theme>" },
        { "<w:tblGridChange/>", "<w:tblGridChange></w:tblGridChange>" },
        { "<w:pPr></w:pPr>", "<w:pPr />" },
        { "<w:b/>", "<w:b />" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read(c.xml).written(), c.expected) << c.xml;
}

TEST(ElementWriter, SinkFailureStopsWriting)
{
    auto result = read("<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/></w:body>");
    ASSERT_TRUE(result.root);
    for (size_t fail_at : { 0u, 3u }) {
        auto target = quarvel::test::FailingSinkTarget::at_write(fail_at);
        TextSink sink(target, 1);
        auto status = result.root->write(sink);
        ASSERT_TRUE(status.is_error()) << fail_at;
        EXPECT_EQ(status.error().message(), "disk full");
        EXPECT_LT(target.written.size(), result.written().size());
        EXPECT_EQ(result.written().rfind(target.written, 0), 0u) << "what was written is a prefix";
    }
}

TEST(ElementWriter, EscapedTextDropsIllegalCharacters)
{
    TextSink sink;
    write_escaped_text(sink, std::string("a<b>&\"'\t\n\x01z", 12));
    EXPECT_EQ(sink.buffer(), "a&lt;b&gt;&amp;&quot;&apos;\t\nz");
}
