// The pictures, text boxes and floating frames of the corpus come back through the typed
// drawing records: each w:drawing written equals the original one up to canonical form, and
// writing what was written read again gives the same bytes.

#include "docx/core/Descendants.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/wp/Drawings.h"
#include "docx/parts/Archive.h"
#include "docx/parts/CanonicalXml.h"
#include "docx/parts/Document.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace quarvel::docx;
namespace support = quarvel::test;

namespace {

// Tally of one tree or of several, since count() adds to what is there. The pointers borrow from
// the walked elements and are good only while those stay alive and in place.
struct DrawingCounts {
    std::map<Kind, size_t> kinds;
    std::vector<Element const*> drawings;
    std::vector<WpAnchor const*> anchors;
    std::vector<WpInline const*> inlines;
};

// Walks the tree below root and adds what it finds to counts, which it does not clear first.
void count(Element const& root, DrawingCounts& counts)
{
    std::span<Element const> list(&root, 1);
    // For a Document the walk starts at the body's children, so the Document itself is not in the
    // tally. Another root, such as a header, is walked as a list of one and counts itself too.
    if (auto const* document = root.as<Document>())
        list = document->body.children;
    Descendants walk(list);
    while (auto step = walk.next()) {
        // The walk also yields steps of other types. Counting only visits keeps an element from
        // being counted more than once.
        if (step->type != WalkStep::Type::Visit)
            continue;
        ++counts.kinds[step->element->kind()];
        if (step->element->is(Kind::Drawing))
            counts.drawings.push_back(step->element);
        if (auto const* anchor = step->element->as<WpAnchor>())
            counts.anchors.push_back(anchor);
        if (auto const* frame = step->element->as<WpInline>())
            counts.inlines.push_back(frame);
    }
}

// The w:drawing elements of a part's text, in document order.
std::vector<std::string_view> drawings_in(std::string_view xml)
{
    // The views point into xml, so its text must outlive the returned list.
    std::vector<std::string_view> found;
    constexpr std::string_view open = "<w:drawing";
    constexpr std::string_view close = "</w:drawing>";
    for (size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        // The piece runs from the start tag through the end tag. With the start at 10 and the end
        // tag at 50, the length is 50 + 12 - 10 = 52.
        size_t end = xml.find(close, at);
        if (end == std::string_view::npos)
            break;
        found.push_back(xml.substr(at, end + close.size() - at));
    }
    return found;
}

// Every story part of the file read and written back; the roots are kept for the checks.
struct ReadParts {
    // Owns the elements that the pointers in counts refer to. Whoever uses those pointers has to
    // keep the whole ReadParts alive.
    ElementList roots;
    DrawingCounts counts;
};

// Takes each story part through two passes: the first compares its drawings with the source text,
// the second checks that writing is stable. Problems are recorded with ADD_FAILURE and EXPECT,
// since the ASSERT macros need a function that returns void. A part that cannot be read is skipped
// and the rest still run; an archive that does not open gives an empty result.
ReadParts round_trip(std::string const& name)
{
    ReadParts parts;
    auto path = support::shared_corpus_file(std::filesystem::path("docx") / name);
    auto archive = Archive::open(std::make_shared<std::string const>(support::read_file(path)));
    if (archive.is_error()) {
        ADD_FAILURE() << name << ": " << archive.error().chain();
        return parts;
    }
    for (auto entry : archive->names()) {
        // Headers and footers are numbered, so they are matched by the start of the name:
        // word/header1.xml is taken, while word/_rels/header1.xml.rels is not.
        bool story = entry == "word/document.xml" || entry.starts_with("word/header") || entry.starts_with("word/footer")
            || entry == "word/footnotes.xml" || entry == "word/endnotes.xml";
        if (!story)
            continue;
        std::string where = name + ":" + std::string(entry);
        auto xml = archive->read(entry);
        if (xml.is_error()) {
            ADD_FAILURE() << where;
            continue;
        }
        ReadContext context;
        auto root = read_part_element(*xml, context);
        if (!root) {
            ADD_FAILURE() << where;
            continue;
        }
        // The corpus files are expected to read without any diagnostic, so a single one fails the
        // test.
        for (auto const& diagnostic : context.diagnostics)
            ADD_FAILURE() << where << ": " << diagnostic.error.chain();
        // These pointers go into *root, so they have to be used before the root is moved away at
        // the end of the loop body.
        DrawingCounts part;
        count(*root, part);
        auto originals = drawings_in(*xml);
        EXPECT_EQ(part.drawings.size(), originals.size()) << where;
        // A differing count has been recorded above but does not stop the test. The smaller of the
        // two sizes keeps the index in range for both lists.
        for (size_t i = 0; i < std::min(originals.size(), part.drawings.size()); ++i) {
            // The writer has its own spacing and quoting, so the source and the output are
            // compared in canonical form and not byte by byte.
            auto original = quarvel::docx::test::canonicalize(originals[i]);
            auto written = quarvel::docx::test::canonicalize(write_element_to_string(*part.drawings[i]));
            if (!original || !written) {
                ADD_FAILURE() << where << ": drawing " << i << " is not well-formed";
                continue;
            }
            EXPECT_EQ(quarvel::docx::test::first_difference(*original, *written), "") << where << ": drawing " << i;
        }
        // Here the bytes must match without canonical form: the first output is already in the
        // writer's form, so reading and writing it again may not change anything.
        std::string written = write_element_to_string(*root);
        // A fresh context, so that its diagnostics belong to the second reading alone.
        ReadContext again;
        auto reread = read_part_element(written, again);
        if (!reread) {
            ADD_FAILURE() << where;
            continue;
        }
        EXPECT_TRUE(again.diagnostics.empty()) << where;
        EXPECT_EQ(write_element_to_string(*reread), written) << where;
        parts.roots.push_back(std::move(*root));
    }
    // The final tally is taken only after the last root is in the list. Pointers gathered earlier
    // could be left behind when a root is moved or the list grows.
    for (auto const& root : parts.roots)
        count(root, parts.counts);
    return parts;
}

}

TEST(DrawingCorpus, FramesComeBackExactly)
{
    // Expected totals over the story parts of one file. In these rows the drawings equal the
    // anchors plus the inlines.
    struct Case {
        char const* file;
        size_t drawings;
        size_t anchors;
        size_t inlines;
    };
    Case const cases[] = {
        { "mammoth/tiny-picture.docx", 1, 0, 1 },
        { "mammoth/text-box.docx", 1, 1, 0 },
        { "pandoc/image_with_textbox_caption.docx", 2, 2, 0 },
        { "pandoc/inline_images.docx", 2, 0, 2 },
        { "poi/headerPic.docx", 1, 0, 1 },
        { "poi/60316.docx", 4, 4, 0 },
    };
    for (auto const& c : cases) {
        auto parts = round_trip(c.file);
        // The reference is not const because operator[] of std::map adds a missing kind with the
        // value 0. A file without inlines thus compares as 0.
        auto& kinds = parts.counts.kinds;
        EXPECT_EQ(kinds[Kind::Drawing], c.drawings) << c.file;
        EXPECT_EQ(kinds[Kind::WpAnchor], c.anchors) << c.file;
        EXPECT_EQ(kinds[Kind::WpInline], c.inlines) << c.file;
        // Every frame has its size and drawing properties as typed records.
        for (auto const* anchor : parts.counts.anchors) {
            EXPECT_NE(anchor->extent(), nullptr) << c.file;
            EXPECT_NE(anchor->doc_pr(), nullptr) << c.file;
            EXPECT_NE(anchor->position_h(), nullptr) << c.file;
            EXPECT_NE(anchor->position_v(), nullptr) << c.file;
            // Unspecified is what an anchor without a wrap child gives, so this asks for a wrap
            // element to be there.
            EXPECT_NE(anchor->wrap(), WrapKind::Unspecified) << c.file;
        }
        for (auto const* frame : parts.counts.inlines) {
            // A frame without a wp:extent would have a size of 0 here.
            EXPECT_NE(frame->extent_emu().cx, 0u) << c.file;
            EXPECT_NE(frame->graphic(), nullptr) << c.file;
        }
    }
}

TEST(DrawingCorpus, TextBoxAnchorGivesItsPlacement)
{
    auto parts = round_trip("mammoth/text-box.docx");
    // Asserted, because the next line takes the first element.
    ASSERT_EQ(parts.counts.anchors.size(), 1u);
    auto const& anchor = *parts.counts.anchors[0];
    // There are 12700 EMU to a point, so the box is 186.95 pt wide and 110.55 pt high.
    EXPECT_EQ(anchor.extent_emu(), (EmuSize { 2374265, 1403985 }));
    EXPECT_EQ(anchor.wrap(), WrapKind::None);
    EXPECT_FALSE(anchor.behind_doc());
    EXPECT_EQ(anchor.position_h()->relative_from(), ST_RelFromH::Column);
    EXPECT_EQ(anchor.position_h()->alignment(), "center");
    EXPECT_EQ(anchor.position_v()->relative_from(), ST_RelFromV::Paragraph);
    // The offset is optional, and an empty one does not equal 0. This therefore also proves that
    // the file states an offset.
    EXPECT_EQ(anchor.position_v()->offset(), 0);
    EXPECT_EQ(anchor.effect_extent()->bottom(), 5715);
}

TEST(DrawingCorpus, PositionInAlternateContentIsFound)
{
    auto parts = round_trip("poi/60316.docx");
    ASSERT_FALSE(parts.counts.anchors.empty());
    // The document's contact box: its horizontal position stands in mc:AlternateContent.
    bool found = false;
    for (auto const* anchor : parts.counts.anchors) {
        // The file has several anchors, and the one wanted is picked by its exact size, 149.76 pt
        // by 684 pt. The others are passed over.
        if (anchor->extent_emu() != EmuSize { 1901952, 8686800 })
            continue;
        found = true;
        EXPECT_EQ(anchor->position_h()->relative_from(), ST_RelFromH::Page);
        EXPECT_EQ(anchor->position_h()->offset(), 458470);
        EXPECT_EQ(anchor->position_v()->relative_from(), ST_RelFromV::Margin);
        EXPECT_EQ(anchor->position_v()->alignment(), "top");
        EXPECT_EQ(anchor->wrap(), WrapKind::Square);
    }
    // Without the flag the test would pass unnoticed if no anchor had that size, as the checks in
    // the loop would never run.
    EXPECT_TRUE(found);
}
