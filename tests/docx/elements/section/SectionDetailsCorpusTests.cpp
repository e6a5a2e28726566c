// Corpus documents with content controls, headers, tab stops, section details and page
// borders: every element of those kinds is read by its typed record.

#include "docx/core/Descendants.h"
#include "docx/core/ElementOps.h"
#include "docx/core/GenericElement.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/parts/Archive.h"
#include "docx/parts/Document.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace quarvel;
using namespace quarvel::docx;

namespace {

bool is_typed_here(std::string_view name)
{
    static std::set<std::string_view> const names = {
        "w:sdt", "w:sdtPr", "w:sdtEndPr", "w:sdtContent", "w:pgBorders", "w:titlePg", "w:docGrid", "w:lnNumType", "w:pgNumType", "w:cols",
        "w:formProt", "w:noEndnote", "w:textDirection", "w:bidi", "w:rtlGutter", "w:printerSettings", "w:tabs", "w:kinsoku", "w:wordWrap",
        "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:adjustRightInd", "w:contextualSpacing", "w:mirrorIndents",
        "w:suppressOverlap", "w:textAlignment", "w:textboxTightWrap", "w:cnfStyle", "w:divId", "w:outlineLvl", "w:emboss", "w:webHidden",
        "w:w", "w:bdr",
    };
    return names.contains(name);
}

struct SectionCounts {
    size_t typed { 0 };
    size_t sdts { 0 };
};

// The children of every property container of the part (w:sectPr, w:pPr, w:rPr), each read on
// its own: those of these kinds must be typed.
void check_properties(std::string const& file, std::string const& xml, SectionCounts& counts)
{
    for (std::string_view name : { "w:sectPr", "w:pPr", "w:rPr" }) {
        std::string open;
        open.append("<").append(name);
        std::string close;
        close.append("</").append(name).append(">");
        for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
            char next = xml[at + open.size()];
            if (next != '>' && next != ' ')
                continue;
            size_t end = xml.find(close, at);
            size_t tag_end = xml.find('>', at);
            if (end == std::string::npos || xml[tag_end - 1] == '/')
                continue;
            ReadContext context;
            auto fragment = read_part_element(std::string_view(xml).substr(at, end + close.size() - at), context);
            ASSERT_TRUE(fragment) << file;
            auto children = fragment->children();
            if (!children)
                continue;
            for (auto const& child : *children) {
                if (child.kind() == Kind::GenericElement || !is_typed_here(kind_xml_name(child.kind())))
                    continue;
                EXPECT_FALSE(child.generic()) << file << " " << kind_xml_name(child.kind());
                ++counts.typed;
            }
        }
    }
}

void check_part(std::string const& file, std::string_view part_name, std::string const& xml, SectionCounts& counts)
{
    ReadContext context;
    auto root = read_part_element(xml, context);
    ASSERT_TRUE(root) << file << " " << part_name;
    EXPECT_TRUE(context.diagnostics.empty()) << file << " " << part_name;
    std::span<Element const> blocks;
    if (auto const* document = root->as<Document>())
        blocks = document->body.children;
    else if (auto children = root->children())
        blocks = *children;
    Descendants walk(blocks);
    while (auto step = walk.next()) {
        if (step->type != WalkStep::Type::Visit)
            continue;
        if (auto const* sdt = step->element->as<Sdt>()) {
            ++counts.sdts;
            EXPECT_TRUE(sdt->sdt_pr || sdt->children.empty()) << file;
        }
    }
    check_properties(file, xml, counts);
}

SectionCounts check_file(std::filesystem::path const& path)
{
    SectionCounts counts;
    std::string file = path.filename().string();
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(path));
    EXPECT_FALSE(bytes->empty()) << file;
    auto archive = Archive::open(bytes);
    if (archive.is_error()) {
        ADD_FAILURE() << file << ": " << archive.error().chain();
        return counts;
    }
    for (auto const& name : archive->names()) {
        if (!name.starts_with("word/") || !name.ends_with(".xml"))
            continue;
        if (!(name == "word/document.xml" || name.starts_with("word/header") || name.starts_with("word/footer")))
            continue;
        auto xml = archive->read(name);
        if (xml.is_error()) {
            ADD_FAILURE() << file << " " << name << ": " << xml.error().chain();
            continue;
        }
        check_part(file, name, *xml, counts);
    }
    return counts;
}

}

TEST(SectionDetailsCorpus, ReadsEveryElementOfTheseKindsTyped)
{
    struct Case {
        char const* file;
        size_t min_sdts;
    };
    for (auto const& c : std::vector<Case> {
             { "docx/pandoc/sdt_elements.docx", 1 },
             { "docx/pandoc/nested_sdt.docx", 2 },
             { "docx/pandoc/headers.docx", 0 },
             { "docx/pandoc/tabs.docx", 0 },
             { "docx/poi/bib-chernigovka.netdo.ru_download_docs_17459.docx", 0 },
         }) {
        auto counts = check_file(quarvel::test::shared_corpus_file(c.file));
        EXPECT_GT(counts.typed, 0u) << c.file;
        EXPECT_GE(counts.sdts, c.min_sdts) << c.file;
    }
}

TEST(SectionDetailsCorpus, SectionFilesHoldTypedSectionDetails)
{
    for (auto const& path : quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx/python-docx", ".docx")) {
        std::string name = path.filename().string();
        if (name.find("sct-") == std::string::npos && name.find("hdr") == std::string::npos)
            continue;
        auto counts = check_file(path);
        EXPECT_GT(counts.typed, 0u) << name;
    }
}
