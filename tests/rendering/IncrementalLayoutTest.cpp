#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "rendering/BodyPosition.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutDump.h"
#include "rendering/PageCollector.h"
#include "rendering/StoryElements.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/typesetting/PageRenderer.h"
#include "rendering/typesetting/PageSharing.h"
#include "rendering/typesetting/RenderedPage.h"
#include "rendering/typesetting/Paginator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <unordered_set>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

using quarvel::test::first_difference;

namespace {

// A document laid out as the application does it, frame by frame, with the built-in fonts.
struct Session {
    docx::Docx& model;
    LayoutContext context;
    DocumentLayout layout;
    PageCollector canvas;

    // `text_cache_budget`: what the font sets' text caches may hold; `shed_glyphs`: whether
    // shaped lines shed their glyphs (as the slots do by default when not given).
    explicit Session(docx::Docx& document, size_t text_cache_budget = FontSetSlot::default_text_cache_budget, std::optional<bool> shed_glyphs = std::nullopt)
        : model(document)
        , context(builtin_font_context())
        , text_cache_budget(text_cache_budget)
        , shed_glyphs(shed_glyphs)
    {
        frames();
    }

    size_t text_cache_budget;
    std::optional<bool> shed_glyphs;

    void frames()
    {
        for (int frame = 0; frame < 4; ++frame) {
            FontSet::prepare_frame(context, 1.0f, 2048);
            for (auto& [key, slot] : context.font_sets) {
                slot->text_cache_budget = text_cache_budget;
                if (shed_glyphs)
                    slot->shed_glyphs = *shed_glyphs;
                else
                    shed_glyphs = slot->shed_glyphs;
            }
            LayoutPackage::update(context, layout, model, canvas, 1.0f, 1.0f);
            if (layout.package.stage() == LayoutStage::Paginated && !layout.edit_summary && canvas.has_pages())
                return;
        }
    }

    void apply(EditSummary summary)
    {
        layout.edit_summary = std::move(summary);
        frames();
    }
};

void collect_ids(FramedBlock const& block, std::string& out);

void collect_ids(std::span<FramedBlock const> blocks, std::string& out)
{
    for (auto const& block : blocks)
        collect_ids(block, out);
}

void collect_ids(FramedBlock const& block, std::string& out)
{
    if (auto const* paragraph = block.as_paragraph()) {
        out += "p" + std::to_string(paragraph->block_id) + " ";
        for (size_t s = 0; s < paragraph->segments.size(); ++s)
            collect_ids(paragraph->objects(s), out);
        for (auto const& note : paragraph->footnotes())
            collect_ids(note.blocks, out);
        for (auto const& note : paragraph->endnotes())
            collect_ids(note.blocks, out);
        for (auto const& comment : paragraph->comments())
            collect_ids(comment.blocks, out);
        return;
    }
    if (auto const* box = block.as_box())
        out += "b" + std::to_string(box->block_id) + " ";
    if (auto const* children = block.child_blocks())
        collect_ids(*children, out);
}

// Every stage of a paginated package and the canvas's pages as text, block ids as they are.
std::string stage_dumps(Session const& session)
{
    auto const* paginated = session.layout.package.paginated();
    if (!paginated)
        return "not paginated";
    auto const& shaped = paginated->shaped;
    std::string out = "== framed\n" + FramedDump::dump(shaped.framed.sections, shaped.framed.even_and_odd_headers);
    out += "== framed ids\n";
    for_each_framed_block(shaped.framed, [&](FramedBlock const& block) { collect_ids(block, out); });
    out += "\n== shaped\n" + LayoutDump::dump(shaped.sections, DumpIds::AsTheyAre);
    std::array<float, 2> extent {};
    out += "== paginated\n" + LayoutDump::dump(PageRenderer::render_pages(paginated->pages, extent), DumpIds::AsTheyAre);
    std::vector<PageLayout> pages;
    for (auto const& page : session.canvas.pages)
        pages.push_back(*page->layout());
    out += "== canvas\n" + LayoutDump::dump(pages, DumpIds::AsTheyAre);
    return out;
}

// The package after the edit, against a package built in full from the edited model.
void expect_rebuild_equal(Session const& patched, std::string const& what)
{
    std::string const patched_dump = stage_dumps(patched);
    // Laid out whole the other way round: lines that shed their glyphs give what lines keeping
    // them give.
    Session rebuilt(patched.model, FontSetSlot::default_text_cache_budget, !patched.shed_glyphs.value_or(true));
    std::string const rebuilt_dump = stage_dumps(rebuilt);
    auto difference = first_difference(patched_dump, rebuilt_dump);
    EXPECT_TRUE(difference.empty()) << what << "\n" << difference;
}

// The edits, each on the model and with the summary an edit transaction would leave; nothing
// when the document has no place for it.
using Edit = std::function<std::optional<EditSummary>(docx::Docx&, std::mt19937&)>;

BlockLocation body_at(docx::Docx const& document, uint64_t index)
{
    uint64_t section = 0;
    auto const& body = document.document.body.children;
    for (uint64_t i = 0; i < index && i < body.size(); ++i) {
        if (docx::ends_section(body[i]))
            ++section;
    }
    return BlockLocation { StoryKind::Body, {}, section, index };
}

void append(docx::T& text, std::string_view more)
{
    text.text = text.text.str() + std::string(more);
}

// Indices of the top-level blocks that pass a test, one of them picked by the generator.
std::optional<uint64_t> pick(docx::Docx& document, std::mt19937& random, std::function<bool(docx::Element&, uint64_t)> const& wanted)
{
    std::vector<uint64_t> found;
    auto& body = document.document.body.children;
    for (uint64_t i = 0; i < body.size(); ++i) {
        if (wanted(body[i], i))
            found.push_back(i);
    }
    if (found.empty())
        return std::nullopt;
    return found[std::uniform_int_distribution<size_t>(0, found.size() - 1)(random)];
}

bool plain_paragraph(docx::Element& element)
{
    return element.as<docx::P>() && !docx::ends_section(element);
}

bool numbered(docx::Element& element)
{
    auto* paragraph = element.as<docx::P>();
    return paragraph && !docx::ends_section(element) && paragraph->ppr() && paragraph->ppr()->num_pr() && paragraph->ppr()->num_pr()->ilvl();
}

size_t content_children(docx::P const& paragraph)
{
    return static_cast<size_t>(std::count_if(paragraph.children.begin(), paragraph.children.end(), [](docx::Element const& child) { return !child.is(docx::Kind::PPr); }));
}

std::optional<EditSummary> type_text(docx::Docx& document, std::mt19937& random)
{
    auto index = pick(document, random, [](docx::Element& element, uint64_t) { return first_text(element) != nullptr; });
    if (!index)
        return std::nullopt;
    append(*first_text(document.document.body.children[*index]), "typed words ");
    return EditSummary { {}, {}, { body_at(document, *index) } };
}

// A paragraph with text inside a top-level table: the table's index and the child indices
// down to the paragraph.
struct CellParagraph {
    uint64_t index { 0 };
    std::vector<uint64_t> within;
};

void collect_cell_paragraphs(docx::Element const& element, CellParagraph& at, std::vector<CellParagraph>& found)
{
    if (element.is(docx::Kind::P)) {
        if (first_text(const_cast<docx::Element&>(element)))
            found.push_back(at);
        return;
    }
    auto children = element.children();
    if (!children)
        return;
    for (size_t i = 0; i < children->size(); ++i) {
        at.within.push_back(i);
        collect_cell_paragraphs((*children)[i], at, found);
        at.within.pop_back();
    }
}

std::vector<CellParagraph> cell_paragraphs(docx::Docx const& document)
{
    std::vector<CellParagraph> found;
    auto const& body = document.document.body.children;
    for (uint64_t i = 0; i < body.size(); ++i) {
        if (!body[i].is(docx::Kind::Tbl))
            continue;
        CellParagraph at { i, {} };
        collect_cell_paragraphs(body[i], at, found);
    }
    return found;
}

docx::Element* element_within(docx::ElementList& list, CellParagraph const& at)
{
    docx::Element* element = &list[at.index];
    for (auto child : at.within)
        element = &(*element->children_mut())[child];
    return element;
}

std::optional<EditSummary> split_paragraph(docx::Docx& document, std::mt19937& random)
{
    auto index = pick(document, random, [](docx::Element& element, uint64_t) { return plain_paragraph(element) && content_children(*element.as<docx::P>()) >= 2; });
    if (!index)
        return std::nullopt;
    auto& body = document.document.body.children;
    docx::Element second = body[*index].clone();
    auto& first_children = body[*index].as<docx::P>()->children;
    size_t const keep = content_children(*body[*index].as<docx::P>()) / 2;
    size_t seen = 0;
    first_children.erase_if( [&](docx::Element const& child) { return !child.is(docx::Kind::PPr) && seen++ >= keep; });
    seen = 0;
    second.as<docx::P>()->children.erase_if( [&](docx::Element const& child) { return !child.is(docx::Kind::PPr) && seen++ < keep; });
    body.insert(body.begin() + static_cast<std::ptrdiff_t>(*index + 1), std::move(second));
    return EditSummary { {}, { body_at(document, *index + 1) }, { body_at(document, *index) } };
}

std::optional<EditSummary> join_paragraphs(docx::Docx& document, std::mt19937& random)
{
    auto& body = document.document.body.children;
    auto index = pick(document, random, [&](docx::Element& element, uint64_t i) { return plain_paragraph(element) && i + 1 < body.size() && plain_paragraph(body[i + 1]); });
    if (!index)
        return std::nullopt;
    auto& into = body[*index].as<docx::P>()->children;
    for (auto& child : body[*index + 1].as<docx::P>()->children) {
        if (!child.is(docx::Kind::PPr))
            into.push_back(std::move(child));
    }
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(*index + 1));
    return EditSummary { { body_at(document, *index + 1) }, {}, { body_at(document, *index) } };
}

std::optional<EditSummary> delete_block(docx::Docx& document, std::mt19937& random, docx::Kind kind)
{
    auto& body = document.document.body.children;
    if (body.size() < 3)
        return std::nullopt;
    auto index = pick(document, random, [&](docx::Element& element, uint64_t) { return element.is(kind) && !docx::ends_section(element); });
    if (!index)
        return std::nullopt;
    auto location = body_at(document, *index);
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(*index));
    return EditSummary { { location }, {}, {} };
}

bool holds_footnote_reference(docx::Element const& element)
{
    if (element.is(docx::Kind::FootnoteReference))
        return true;
    auto const children = element.children();
    return children && std::any_of(children->begin(), children->end(), [](docx::Element const& child) { return holds_footnote_reference(child); });
}

// The body paragraphs that refer to footnotes, each kind of block kept (no section ends).
std::vector<uint64_t> noted_paragraphs(docx::Docx& document)
{
    std::vector<uint64_t> found;
    auto& body = document.document.body.children;
    for (uint64_t i = 0; i < body.size(); ++i) {
        if (plain_paragraph(body[i]) && holds_footnote_reference(body[i]))
            found.push_back(i);
    }
    return found;
}

// The first paragraph with a footnote goes: the footnotes after it number one less.
std::optional<EditSummary> delete_noted_paragraph(docx::Docx& document, std::mt19937&)
{
    auto const noted = noted_paragraphs(document);
    if (noted.size() < 2)
        return std::nullopt;
    auto location = body_at(document, noted.front());
    auto& body = document.document.body.children;
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(noted.front()));
    return EditSummary { { location }, {}, {} };
}

// The first paragraph with a footnote moves past the second: their footnotes swap numbers.
std::optional<EditSummary> move_noted_paragraph(docx::Docx& document, std::mt19937&)
{
    auto const noted = noted_paragraphs(document);
    if (noted.size() < 2)
        return std::nullopt;
    auto& body = document.document.body.children;
    auto const removed = body_at(document, noted.front());
    docx::Element moved = std::move(body[noted.front()]);
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(noted.front()));
    // The second stands one place earlier now; the moved one goes right after it.
    uint64_t const at = noted[1];
    body.insert(body.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    return EditSummary { { removed }, { body_at(document, at) }, {} };
}

std::optional<EditSummary> change_level(docx::Docx& document, std::mt19937& random)
{
    auto index = pick(document, random, [](docx::Element& element, uint64_t) { return numbered(element); });
    if (!index)
        return std::nullopt;
    auto* numbering = document.document.body.children[*index].as<docx::P>()->ppr()->num_pr();
    numbering->set_ilvl((*numbering->ilvl() + 1) % 3);
    return EditSummary { {}, {}, { body_at(document, *index) } };
}

std::optional<EditSummary> insert_numbered(docx::Docx& document, std::mt19937& random)
{
    auto index = pick(document, random, [](docx::Element& element, uint64_t) { return numbered(element); });
    if (!index)
        return std::nullopt;
    auto& body = document.document.body.children;
    docx::Element copy = body[*index].clone();
    if (auto* text = first_text(copy))
        text->text = "A new item of the list";
    body.insert(body.begin() + static_cast<std::ptrdiff_t>(*index + 1), std::move(copy));
    return EditSummary { {}, { body_at(document, *index + 1) }, {} };
}

// A footnote of the body, by its reference.
std::optional<int64_t> referenced_footnote(docx::Docx& document, std::mt19937& random)
{
    std::vector<int64_t> ids;
    for (auto const& note : document.footnotes.children) {
        auto id = docx::note_id(note);
        if (id && *id > 0 && find_note_reference_path(document.document.body.children, StoryKind::Footnote, *id))
            ids.push_back(*id);
    }
    if (ids.empty())
        return std::nullopt;
    return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
}

std::optional<EditSummary> edit_footnote(docx::Docx& document, std::mt19937& random)
{
    auto id = referenced_footnote(document, random);
    if (!id)
        return std::nullopt;
    Story const story = Story::footnote(*id);
    auto* blocks = story_elements(document, story);
    if (!blocks || blocks->empty())
        return std::nullopt;
    for (uint64_t i = 0; i < blocks->size(); ++i) {
        if (auto* text = first_text((*blocks)[i])) {
            append(*text, " and more words in the note");
            return EditSummary { {}, {}, { BlockLocation { StoryKind::Footnote, std::to_string(*id), 0, i } } };
        }
    }
    return std::nullopt;
}

std::optional<EditSummary> add_footnote_reference(docx::Docx& document, std::mt19937& random)
{
    auto index = pick(document, random, [](docx::Element& element, uint64_t) { return plain_paragraph(element); });
    if (!index)
        return std::nullopt;
    int64_t const id = docx::add_footnote(document.footnotes, INT64_MAX);
    auto run = docx::Element::make<docx::R>();
    docx::add_footnote_reference(*run.as<docx::R>(), id);
    document.document.body.children[*index].as<docx::P>()->children.push_back(std::move(run));
    return EditSummary { {}, { BlockLocation { StoryKind::Footnote, std::to_string(id), 0, 0 } }, { body_at(document, *index) } };
}

std::optional<EditSummary> edit_shared_header(docx::Docx& document, std::mt19937&)
{
    auto const references = docx::references_in_force(document);
    std::map<std::string, int> uses;
    for (auto const& section : references) {
        for (auto const& id : section.headers) {
            if (!id.empty())
                ++uses[id];
        }
    }
    for (auto const& [id, count] : uses) {
        if (count < 2)
            continue;
        auto* blocks = story_elements(document, Story::header_part(id));
        if (!blocks)
            continue;
        for (uint64_t i = 0; i < blocks->size(); ++i) {
            if (auto* text = first_text((*blocks)[i])) {
                append(*text, " (edited header)");
                return EditSummary { {}, {}, { BlockLocation { StoryKind::Header, id, 0, i } } };
            }
        }
    }
    return std::nullopt;
}

std::optional<EditSummary> add_page(docx::Docx& document, std::mt19937& random)
{
    auto index = pick(document, random, [](docx::Element& element, uint64_t) { return plain_paragraph(element); });
    if (!index)
        return std::nullopt;
    auto paragraph = docx::Element::make<docx::P>();
    auto run = docx::Element::make<docx::R>();
    docx::add_break(*run.as<docx::R>(), docx::ST_BrType::Page);
    paragraph.as<docx::P>()->children.push_back(std::move(run));
    auto& body = document.document.body.children;
    body.insert(body.begin() + static_cast<std::ptrdiff_t>(*index), std::move(paragraph));
    return EditSummary { {}, { body_at(document, *index) }, {} };
}

struct NamedEdit {
    char const* name;
    Edit edit;
    // The stage the edit leaves the package at: every stage patched, or (when the notes of the
    // whole document renumber) framed again from the numbered stage.
    LayoutStage kept;
};

std::vector<NamedEdit> const& edits()
{
    static std::vector<NamedEdit> const all {
        { "type", type_text, LayoutStage::Shaped },
        { "split", split_paragraph, LayoutStage::Shaped },
        { "join", join_paragraphs, LayoutStage::Shaped },
        { "delete paragraph", [](docx::Docx& d, std::mt19937& r) { return delete_block(d, r, docx::Kind::P); }, LayoutStage::Shaped },
        { "delete table", [](docx::Docx& d, std::mt19937& r) { return delete_block(d, r, docx::Kind::Tbl); }, LayoutStage::Shaped },
        { "change level", change_level, LayoutStage::Shaped },
        { "insert numbered", insert_numbered, LayoutStage::Shaped },
        { "edit footnote", edit_footnote, LayoutStage::Shaped },
        { "add footnote reference", add_footnote_reference, LayoutStage::Numbered },
        { "delete noted paragraph", delete_noted_paragraph, LayoutStage::Shaped },
        { "move noted paragraph", move_noted_paragraph, LayoutStage::Shaped },
        { "edit shared header", edit_shared_header, LayoutStage::Shaped },
        { "add page", add_page, LayoutStage::Shaped },
    };
    return all;
}

char const* const corpus_files[] = {
    "poi/ComplexNumberedLists.docx",
    "poi/NumberingWOverrides.docx",
    "mammoth/footnotes.docx",
    "poi/table_footnotes.docx",
    "python-docx/features_steps_test_files_hdr-header-footer.docx",
    "poi/60329.docx",
    "poi/bug65649.docx",
    "mammoth/endnotes.docx",
    // Headings and signature tables that keep with the next.
    "legal/openagreements-restrictive-covenant-ohio.docx",
    "legal/common-paper-design-partner-agreement.docx",
};

}

// One test per document, so that the documents run side by side.
class EachEdit : public testing::TestWithParam<char const*> { };

TEST_P(EachEdit, EqualsAWholeRebuild)
{
    char const* path = GetParam();
    for (auto const& [name, edit, kept] : edits()) {
        docx::Docx document = open_corpus_document(path);
        Session session(document);
        ASSERT_TRUE(session.layout.package.paginated()) << path;
        std::mt19937 random(7);
        auto summary = edit(document, random);
        if (!summary)
            continue;
        session.apply(std::move(*summary));
        // The edit patched the stages rather than have them built again.
        EXPECT_EQ(session.layout.edit_kept, kept) << path << ": " << name;
        expect_rebuild_equal(session, std::string(path) + ": " + name);
    }
}

INSTANTIATE_TEST_SUITE_P(IncrementalLayout, EachEdit, testing::ValuesIn(corpus_files), [](testing::TestParamInfo<char const*> const& info) {
    return quarvel::test::as_test_name(info.param);
});

TEST(IncrementalLayout, RandomSequencesOfEditsEqualWholeRebuilds)
{
    // Each step's failure names its file, seed and step, so that it can be replayed.
    for (auto const* path : corpus_files) {
        if (std::string_view(path) == "poi/bug65649.docx")
            continue;
        for (unsigned seed : { 1u, 2u, 3u }) {
            docx::Docx document = open_corpus_document(path);
            Session session(document);
            std::mt19937 random(seed);
            for (int step = 0; step < 6; ++step) {
                auto const& [name, edit, kept] = edits()[std::uniform_int_distribution<size_t>(0, edits().size() - 1)(random)];
                auto summary = edit(document, random);
                if (!summary)
                    continue;
                session.apply(std::move(*summary));
                EXPECT_EQ(session.layout.edit_kept, kept) << path << " seed " << seed << " step " << step << ": " << name;
                expect_rebuild_equal(session, std::string(path) + " seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + name);
            }
        }
    }
}

// A text cache that holds a few paragraphs' texts lets texts go while a layout asks for them
// and between edits: the pages are the same.
TEST(IncrementalLayout, EditsWithASmallTextCacheEqualWholeRebuilds)
{
    for (auto const* path : { "poi/ComplexNumberedLists.docx", "python-docx/features_steps_test_files_hdr-header-footer.docx", "poi/60329.docx" }) {
        docx::Docx document = open_corpus_document(path);
        // A quarter of what the texts of one layout hold.
        size_t held = 0;
        {
            Session whole(document);
            for (auto const& [key, slot] : whole.context.font_sets)
                held += slot->text_cache_bytes;
        }
        size_t const budget = held / 4;
        ASSERT_GT(budget, 0u) << path;
        Session session(document, budget);
        ASSERT_TRUE(session.layout.package.paginated()) << path;
        expect_rebuild_equal(session, std::string(path) + ": laid out");
        std::mt19937 random(5);
        for (int step = 0; step < 4; ++step) {
            auto const& [name, edit, kept] = edits()[std::uniform_int_distribution<size_t>(0, edits().size() - 1)(random)];
            auto summary = edit(document, random);
            if (!summary)
                continue;
            session.apply(std::move(*summary));
            for (auto const& [key, slot] : session.context.font_sets)
                EXPECT_LE(slot->text_cache_bytes, budget) << path << " step " << step;
            expect_rebuild_equal(session, std::string(path) + " step " + std::to_string(step) + ": " + name);
        }
    }
}

namespace {

// The shaped lines of a session that hold their glyphs and those that shed them.
std::pair<size_t, size_t> kept_and_shed_lines(Session const& session)
{
    std::pair<size_t, size_t> counts;
    auto const* paginated = session.layout.package.paginated();
    if (!paginated)
        return counts;
    for (auto const& section : paginated->shaped.sections) {
        for (auto const& node : section.body) {
            node.for_each_line([&](ShapedLine const& line) {
                if (line.row_text)
                    ++(line.row_text->glyphs_shed ? counts.second : counts.first);
            });
        }
    }
    return counts;
}

}

// A document laid out as the program lays it out keeps no line's glyphs: they are laid out
// again when a page is shown.
TEST(IncrementalLayout, LinesShedTheirGlyphsByDefault)
{
    PackageParts parts;
    for (int i = 0; i < 40; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " of words.");
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto const [kept, shed] = kept_and_shed_lines(session);
    EXPECT_EQ(kept, 0u);
    EXPECT_GE(shed, 40u);
}

// Lines that shed their glyphs give the pages that lines keeping them give, laid out whole and
// after edits near the start and far from it (each against a whole layout keeping them).
TEST(IncrementalLayout, ShedGlyphsGiveThePagesKeptGlyphsGive)
{
    PackageParts parts;
    for (int i = 0; i < 120; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " of words enough to wrap onto a second line of the page, and a third when the page is narrow enough for it.");
    parts.body += "<w:sectPr/>";
    docx::Docx made = open_package(parts);
    struct Case {
        char const* name;
        std::function<docx::Docx()> open;
    };
    Case const cases[] = {
        { "hand-made", [&] { return made.clone(); } },
        { "poi/ComplexNumberedLists.docx", [] { return open_corpus_document("poi/ComplexNumberedLists.docx"); } },
        { "mammoth/footnotes.docx", [] { return open_corpus_document("mammoth/footnotes.docx"); } },
        { "python-docx/features_steps_test_files_hdr-header-footer.docx", [] { return open_corpus_document("python-docx/features_steps_test_files_hdr-header-footer.docx"); } },
        { "legal/common-paper-design-partner-agreement.docx", [] { return open_corpus_document("legal/common-paper-design-partner-agreement.docx"); } },
    };
    for (auto const& test_case : cases) {
        docx::Docx document = test_case.open();
        Session session(document, FontSetSlot::default_text_cache_budget, true);
        ASSERT_TRUE(session.layout.package.paginated()) << test_case.name;
        auto const [kept, shed] = kept_and_shed_lines(session);
        EXPECT_EQ(kept, 0u) << test_case.name;
        EXPECT_GT(shed, 0u) << test_case.name;
        expect_rebuild_equal(session, std::string(test_case.name) + ": laid out");
        // Typing in the first paragraph and in the last.
        for (bool const at_start : { true, false }) {
            auto& children = document.document.body.children;
            std::optional<uint64_t> index;
            for (uint64_t k = 0; k < children.size(); ++k) {
                if (plain_paragraph(children[k]) && first_text(children[k]) && (!index || !at_start))
                    index = k;
            }
            if (!index)
                continue;
            append(*first_text(children[*index]), " typed words");
            session.apply(EditSummary { {}, {}, { body_at(document, *index) } });
            expect_rebuild_equal(session, std::string(test_case.name) + (at_start ? ": typed near the start" : ": typed far away"));
        }
        std::mt19937 random(3);
        for (int step = 0; step < 3; ++step) {
            auto const& [name, edit, edit_kept] = edits()[std::uniform_int_distribution<size_t>(0, edits().size() - 1)(random)];
            auto summary = edit(document, random);
            if (!summary)
                continue;
            session.apply(std::move(*summary));
            expect_rebuild_equal(session, std::string(test_case.name) + " step " + std::to_string(step) + ": " + name);
        }
    }
}

TEST(IncrementalLayout, TypingInATableCellRestylesOnlyThatParagraph)
{
    for (auto const* path : corpus_files) {
        docx::Docx document = open_corpus_document(path);
        Session session(document);
        ASSERT_TRUE(session.layout.package.paginated()) << path;
        std::mt19937 random(11);
        for (int step = 0; step < 2; ++step) {
            auto const cells = cell_paragraphs(document);
            if (cells.size() < 2)
                break;
            size_t const picked = std::uniform_int_distribution<size_t>(0, cells.size() - 1)(random);
            auto const& typed = cells[picked];
            // Another paragraph of the same table, when it has one.
            std::optional<CellParagraph> other;
            for (auto const& cell : cells) {
                if (cell.index == typed.index && cell.within != typed.within)
                    other = cell;
            }
            auto& styled_body = session.layout.package.styled_document()->document.body.children;
            docx::Element const* other_before = other ? element_within(styled_body, *other) : nullptr;

            append(*first_text(*element_within(document.document.body.children, typed)), "typed words ");
            auto location = body_at(document, typed.index);
            location.within = typed.within;
            session.apply(EditSummary { {}, {}, { location } });

            std::string const what = std::string(path) + " step " + std::to_string(step);
            EXPECT_EQ(session.layout.edit_kept, LayoutStage::Shaped) << what;
            // The rest of the table was not copied again.
            if (other) {
                EXPECT_EQ(element_within(session.layout.package.styled_document()->document.body.children, *other), other_before) << what;
            }
            expect_rebuild_equal(session, what);
        }
    }
}

TEST(IncrementalLayout, ARowThatGrowsPushesWhatFollowsDown)
{
    // A table of one-line rows, then paragraphs over several pages.
    PackageParts parts;
    parts.body += "<w:tbl>";
    for (int r = 0; r < 6; ++r)
        parts.body += "<w:tr><w:tc>" + run_paragraph("Cell " + std::to_string(r)) + "</w:tc><w:tc>" + run_paragraph("Other") + "</w:tc></w:tr>";
    parts.body += "</w:tbl>";
    for (int i = 0; i < 80; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " after the table.");
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    // The top of the first paragraph after the table, and the first body node of page 2.
    auto placed = [&] {
        auto const* paginated = session.layout.package.paginated();
        EXPECT_TRUE(paginated && paginated->pages.size() >= 2 && paginated->pages[0].body.size() >= 2);
        if (!paginated || paginated->pages.size() < 2 || paginated->pages[0].body.size() < 2)
            return std::pair<float, uint64_t> { 0, 0 };
        return std::pair { paginated->pages[0].body[1].bounds().min_y, paginated->starts[1].node };
    };
    auto const [top_before, second_page_before] = placed();

    // Typing in the first row's first cell gives the row many lines.
    auto const cells = cell_paragraphs(document);
    ASSERT_FALSE(cells.empty());
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += " more words in the first cell";
    append(*first_text(*element_within(document.document.body.children, cells.front())), words);
    auto location = body_at(document, cells.front().index);
    location.within = cells.front().within;
    session.apply(EditSummary { {}, {}, { location } });

    auto const [top_after, second_page_after] = placed();
    EXPECT_GT(top_after, top_before + 20);
    EXPECT_LT(second_page_after, second_page_before);
    expect_rebuild_equal(session, "a row that grows");
}

namespace {

FramedBlock* framed_body_block(Framed& framed, uint64_t index)
{
    return body_at(framed.sections, index);
}

// The framed paragraph of a cell, by its table's index and the child indices down to it.
FramedBlock const* framed_within(Framed& framed, CellParagraph const& at)
{
    FramedBlock const* block = framed_body_block(framed, at.index);
    for (auto child : at.within) {
        auto const* children = block ? block->child_blocks() : nullptr;
        if (!children || child >= children->size())
            return nullptr;
        block = &(*children)[child];
    }
    return block;
}

// Typed into, the paragraph is framed again alone: it holds no notes, comments or fields.
bool framed_alone(Framed& framed, CellParagraph const& at)
{
    auto const* block = framed_within(framed, at);
    auto const* paragraph = block ? block->as_paragraph() : nullptr;
    if (!paragraph || paragraph->field_open_before || paragraph->field_open_after)
        return false;
    bool notes = false;
    block->for_each_footnote([&](FramedNote const&) { notes = true; });
    block->for_each_endnote([&](FramedNote const&) { notes = true; });
    block->for_each_comment([&](FramedComment const&) { notes = true; });
    return !notes;
}

struct KeptRows {
    // Whether the typed row grew taller.
    bool grew { false };
};

// Types `words` at the end of a cell paragraph's first text and checks that every other row
// of its table stayed the same framed and shaped object: each framed row carries a fill put
// there before the edit, and with the text cache emptied each shaped line keeps its laid-out
// row (any line shaped again would have a new one). Then the pages against a whole rebuild.
KeptRows type_in_cell(Session& session, docx::Docx& document, CellParagraph const& at, std::string_view words, std::string const& what)
{
    KeptRows result;
    auto* paginated = session.layout.package.paginated();
    EXPECT_TRUE(paginated) << what;
    if (!paginated)
        return result;
    Framed& framed = paginated->shaped.framed;
    auto* table = framed_body_block(framed, at.index);
    auto* node = body_at(paginated->shaped.sections, at.index);
    EXPECT_TRUE(table && node && node->as_container()) << what;
    if (!table || !node || !node->as_container())
        return result;
    uint64_t const typed_row = at.within.front();
    auto& rows = *table->child_blocks();
    stdx::Color const stamp { 1, 2, 3, 4 };
    std::vector<std::optional<stdx::Color>> fills(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (auto* box = rows[r].as_box(); box && r != typed_row) {
            fills[r] = box->fill;
            box->fill = stamp;
        }
    }
    auto line_texts = [&](LayoutNode const& row) {
        std::vector<std::shared_ptr<LaidOutText const>> texts;
        row.for_each_line([&](ShapedLine const& line) { texts.push_back(line.row_text); });
        return texts;
    };
    std::vector<std::vector<std::shared_ptr<LaidOutText const>>> lines_before;
    for (auto const& row : node->as_container()->children)
        lines_before.push_back(line_texts(row));
    float const height_before = typed_row < node->as_container()->children.size() ? node->as_container()->children[typed_row].height() : 0.0f;
    {
        auto slot = session.context.font_set(font_set_key(1.0f));
        EXPECT_TRUE(slot) << what;
        if (slot) {
            std::lock_guard lock(slot->mutex);
            slot->text_cache.clear();
        }
    }

    append(*first_text(*element_within(document.document.body.children, at)), words);
    auto location = body_at(document, at.index);
    location.within = at.within;
    session.apply(EditSummary { {}, {}, { location } });
    EXPECT_EQ(session.layout.edit_kept, LayoutStage::Shaped) << what;

    paginated = session.layout.package.paginated();
    EXPECT_TRUE(paginated) << what;
    if (!paginated)
        return result;
    auto* table_after = framed_body_block(paginated->shaped.framed, at.index);
    auto* node_after = body_at(paginated->shaped.sections, at.index);
    EXPECT_EQ(table_after, table) << what;
    EXPECT_EQ(node_after, node) << what;
    if (table_after != table || node_after != node || rows.size() != fills.size() || node->as_container()->children.size() != lines_before.size())
        return result;
    size_t lost = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto* box = rows[r].as_box();
        if (!box || r == typed_row)
            continue;
        if (box->fill != stamp)
            ++lost;
        box->fill = fills[r];
    }
    EXPECT_EQ(lost, 0u) << what << ": framed rows made again";
    size_t reshaped = 0;
    auto const& shaped_rows = node->as_container()->children;
    for (size_t r = 0; r < shaped_rows.size(); ++r) {
        if (r != typed_row && line_texts(shaped_rows[r]) != lines_before[r])
            ++reshaped;
    }
    EXPECT_EQ(reshaped, 0u) << what << ": shaped rows made again";
    EXPECT_NE(line_texts(shaped_rows[typed_row]), lines_before[typed_row]) << what << ": the typed row was not shaped again";
    result.grew = shaped_rows[typed_row].height() > height_before;
    expect_rebuild_equal(session, what);
    return result;
}

}

TEST(IncrementalLayout, TypingInATableCellKeepsTheOtherRows)
{
    size_t grown = 0;
    for (auto const* path : corpus_files) {
        docx::Docx document = open_corpus_document(path);
        Session session(document);
        ASSERT_TRUE(session.layout.package.paginated()) << path;
        std::mt19937 random(5);
        // A few characters, then enough words to wrap the line and grow the row.
        for (std::string_view words : { std::string_view("xy"), std::string_view("and then a good many more words typed into the cell, enough to wrap its line ") }) {
            std::vector<CellParagraph> cells;
            for (auto const& cell : cell_paragraphs(document)) {
                if (framed_alone(session.layout.package.paginated()->shaped.framed, cell))
                    cells.push_back(cell);
            }
            if (cells.empty())
                break;
            auto const& typed = cells[std::uniform_int_distribution<size_t>(0, cells.size() - 1)(random)];
            grown += type_in_cell(session, document, typed, words, std::string(path) + " typing \"" + std::string(words.substr(0, 8)) + "\"").grew ? 1 : 0;
        }
    }
    EXPECT_GT(grown, 0u);
}

TEST(IncrementalLayout, TypingInANestedTableKeepsTheOtherRows)
{
    auto cell = [](std::string const& content) { return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>"; };
    auto row = [&](std::string const& a, std::string const& b) { return "<w:tr>" + cell(a) + cell(b) + "</w:tr>"; };
    std::string const grid = "<w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    std::string const borders = "<w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>";
    std::string const inner = "<w:tbl>" + borders + grid + row(run_paragraph("Inner one"), run_paragraph("Inner two")) + row(run_paragraph("Inner three"), run_paragraph("Inner four")) + "</w:tbl>";
    PackageParts parts;
    parts.body = run_paragraph("Before the table.") + "<w:tbl>" + borders + grid;
    for (int r = 0; r < 60; ++r) {
        std::string const first = run_paragraph("Row " + std::to_string(r) + " first cell") + run_paragraph("and a second paragraph");
        std::string second = run_paragraph("Row " + std::to_string(r) + " second cell");
        if (r == 30)
            second = run_paragraph("Holds a table:") + inner + run_paragraph("after it");
        else if (r == 45)
            second = "<w:p><w:r><w:t></w:t></w:r></w:p>";
        parts.body += row(first, second);
    }
    parts.body += "</w:tbl>" + run_paragraph("After the table.") + "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    ASSERT_TRUE(session.layout.package.paginated());
    ASSERT_GE(session.layout.package.paginated()->pages.size(), 2u);

    std::optional<CellParagraph> nested;
    std::optional<CellParagraph> outer;
    std::optional<CellParagraph> empty;
    auto& body = document.document.body.children;
    for (auto const& found : cell_paragraphs(document)) {
        if (found.within.size() > 3 && !nested)
            nested = found;
        if (found.within.size() == 3 && found.within.front() > 40 && !outer)
            outer = found;
        if (first_text(*element_within(body, found))->text.str().empty())
            empty = found;
    }
    ASSERT_TRUE(nested && outer && empty);
    // A word wider than its cell widens the cell and its row.
    type_in_cell(session, document, *empty, "Unbreakablewordmuchwiderthananycellofthistablecanhold", "a word wider than its cell");
    EXPECT_FALSE(type_in_cell(session, document, *nested, "x", "nested, a character").grew);
    EXPECT_TRUE(type_in_cell(session, document, *nested, " and enough words to wrap the line of the inner cell", "nested, a wrapped line").grew);
    EXPECT_TRUE(type_in_cell(session, document, *outer, " and enough words to wrap the line of the outer cell", "outer, a wrapped line").grew);
}

// Types a character over the first of the block's text and lays out again; the pages the
// canvas got anew.
std::vector<size_t> pages_laid_out_by_typing(Session& session, uint64_t index)
{
    auto const before = session.canvas.pages;
    auto* text = first_text(session.model.document.body.children[index]);
    EXPECT_TRUE(text);
    if (!text)
        return {};
    std::string typed = text->text.str();
    typed[0] = typed[0] == 'B' ? 'C' : 'B';
    text->text = typed;
    session.apply(EditSummary { {}, {}, { body_at(session.model, index) } });
    EXPECT_EQ(session.layout.edit_kept, LayoutStage::Shaped);
    auto const& after = session.canvas.pages;
    EXPECT_EQ(after.size(), before.size());
    std::vector<size_t> laid_out;
    for (size_t page = 0; page < after.size(); ++page) {
        if (page >= before.size() || after[page] != before[page])
            laid_out.push_back(page);
    }
    return laid_out;
}

TEST(IncrementalLayout, TypingThatKeepsTheLineCountLaysOutOnePage)
{
    PackageParts parts;
    for (int i = 0; i < 120; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " of a long document, with words enough to fill two lines of the page and then some more.");
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GE(paginated->pages.size(), 4u);

    struct Case {
        char const* what;
        uint64_t index;
        size_t page;
    };
    // The second block of page 3 (the page starts before it), then the first block of the
    // document, where no page starts before the edit.
    Case const cases[] = {
        { "typing on page 3", paginated->starts[2].node + 1, 2 },
        { "typing in the first paragraph", 0, 0 },
        { "typing in the second paragraph", 1, 0 },
    };
    for (auto const& [what, index, page] : cases) {
        EXPECT_EQ(pages_laid_out_by_typing(session, index), std::vector<size_t> { page }) << what;
        expect_rebuild_equal(session, what);
    }
}

TEST(IncrementalLayout, TypingInAParagraphSplitBetweenPagesLaysOutOnePage)
{
    // Paragraphs of several lines: pages start inside them.
    PackageParts parts;
    std::string const words = "with words enough to fill several lines of the page, and then some more words so that the page breaks fall inside the paragraphs "
                              "rather than between them, which is where pagination takes up the rest of a paragraph. ";
    for (int i = 0; i < 60; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " of a long document, " + words + words + words);
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    // A page past the first that starts inside a paragraph and holds the start of another.
    std::optional<size_t> page;
    for (size_t p = 1; p + 1 < paginated->starts.size() && !page; ++p) {
        if (paginated->starts[p].item > 0 && paginated->starts[p].resumable && paginated->starts[p + 1].node > paginated->starts[p].node + 1)
            page = p;
    }
    ASSERT_TRUE(page);
    uint64_t const index = paginated->starts[*page].node + 1;

    // Twice: the second time from the starts the first edit left.
    for (char typed : { 'B', 'C' }) {
        auto const before = session.canvas.pages;
        auto* text = first_text(document.document.body.children[index]);
        ASSERT_TRUE(text);
        std::string changed = text->text.str();
        changed[0] = typed;
        text->text = changed;
        session.apply(EditSummary { {}, {}, { body_at(document, index) } });
        EXPECT_EQ(session.layout.edit_kept, LayoutStage::Shaped);

        auto const& after = session.canvas.pages;
        ASSERT_EQ(after.size(), before.size());
        std::vector<size_t> laid_out;
        for (size_t p = 0; p < after.size(); ++p) {
            if (after[p] != before[p])
                laid_out.push_back(p);
        }
        EXPECT_EQ(laid_out, std::vector<size_t> { *page }) << "typed " << typed;
        expect_rebuild_equal(session, std::string("typing in a split paragraph: ") + typed);
    }
}

namespace {

// `paragraphs` paragraphs of two lines and more, the one at `reference_at` referring to the one
// endnote.
PackageParts endnote_document(int paragraphs, int reference_at)
{
    PackageParts parts;
    for (int i = 0; i < paragraphs; ++i) {
        std::string const reference = i == reference_at ? "<w:r><w:endnoteReference w:id=\"5\"/></w:r>" : "";
        parts.body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " of a long document, with words enough to fill two lines of the page and then some more.</w:t></w:r>" + reference + "</w:p>";
    }
    parts.body += "<w:sectPr/>";
    parts.endnotes = "<w:endnote w:id=\"5\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> The note at the end.</w:t></w:r></w:p></w:endnote>";
    return parts;
}

}

TEST(IncrementalLayout, PagesAfterAnEndnoteAreTakenUpUnlessTheEditTouchesEndnotes)
{
    // An endnote early on waits to be placed at the end of the document on every later page.
    docx::Docx document = open_package(endnote_document(120, 2));
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GE(paginated->pages.size(), 4u);

    auto laid_out_after = [&](uint64_t index, EditSummary summary) {
        auto const before = session.canvas.pages;
        auto* text = first_text(document.document.body.children[index]);
        std::string changed = text->text.str();
        changed[0] = changed[0] == 'P' ? 'Q' : 'P';
        text->text = changed;
        session.apply(std::move(summary));
        EXPECT_EQ(session.layout.edit_kept, LayoutStage::Shaped);
        std::vector<size_t> laid_out;
        for (size_t page = 0; page < session.canvas.pages.size(); ++page) {
            if (page >= before.size() || session.canvas.pages[page] != before[page])
                laid_out.push_back(page);
        }
        return laid_out;
    };
    // Typing on page 3 lays out page 3 alone.
    uint64_t const index = session.layout.package.paginated()->starts[2].node + 1;
    EXPECT_EQ(laid_out_after(index, EditSummary { {}, {}, { body_at(document, index) } }), std::vector<size_t> { 2 });
    expect_rebuild_equal(session, "typing after an endnote");

    // Typing in the paragraph that refers to the endnote lays out every page from its own.
    size_t const last = session.canvas.pages.size() - 1;
    auto const laid_out = laid_out_after(2, EditSummary { {}, {}, { body_at(document, 2) } });
    ASSERT_FALSE(laid_out.empty());
    EXPECT_EQ(laid_out.front(), 0u);
    EXPECT_EQ(laid_out.back(), last);
    expect_rebuild_equal(session, "typing in the paragraph with the endnote");
}

TEST(IncrementalLayout, PagesTakenUpBeforeAndAfterAnEndnoteGatherWhatWaitsThere)
{
    // The endnote stands in the middle: a page taken up before it has no endnote waiting, one
    // taken up after it has this one. Either way the pages equal a whole layout.
    docx::Docx document = open_package(endnote_document(200, 100));
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GE(paginated->pages.size(), 6u);
    size_t note_page = 0;
    while (note_page + 1 < paginated->starts.size() && paginated->starts[note_page + 1].node <= 100)
        ++note_page;
    ASSERT_GE(note_page, 2u);
    ASSERT_LT(note_page + 2, paginated->pages.size());

    for (size_t page : { size_t { 1 }, note_page + 1, note_page + 2, size_t { 1 } }) {
        uint64_t const index = session.layout.package.paginated()->starts[page].node + 1;
        auto* text = first_text(document.document.body.children[index]);
        std::string changed = text->text.str();
        // Lines more: every later page break moves, so pagination runs on to the end.
        for (int line = 0; line < 3; ++line)
            changed += " and with more words, enough words to fill a whole line of the page more than before";
        text->text = changed;
        session.apply(EditSummary { {}, {}, { body_at(document, index) } });
        expect_rebuild_equal(session, "typing on page " + std::to_string(page + 1) + ", the endnote on page " + std::to_string(note_page + 1));
        auto const& pages = session.layout.package.paginated()->pages;
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().endnotes.size(), 1u) << "page " << page + 1;
    }
}

TEST(IncrementalLayout, FootnotesAreNumberedAsAWholeLayoutNumbersThemAfterBlocksMoveBeforeThem)
{
    // A keystroke counts the footnotes before its paragraph, and the next one goes on from that
    // count. A paragraph taken out or put in before them moves a footnote across that place
    // without framing anything there: the count must not be taken over.
    PackageParts parts;
    for (int i = 0; i < 100; ++i) {
        bool const noted = i == 30 || i == 60 || i == 61;
        std::string const reference = noted ? "<w:r><w:footnoteReference w:id=\"" + std::to_string(i) + "\"/></w:r>" : "";
        parts.body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " of a long document.</w:t></w:r>" + reference + "</w:p>";
        if (noted)
            parts.footnotes += "<w:footnote w:id=\"" + std::to_string(i) + "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> A note.</w:t></w:r></w:p></w:footnote>";
    }
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto& body = document.document.body.children;
    auto type_at = [&](uint64_t index, std::string const& what) {
        auto* text = first_text(body[index]);
        text->text = text->text.str() + " More";
        session.apply(EditSummary { {}, {}, { body_at(document, index) } });
        expect_rebuild_equal(session, what);
    };
    type_at(60, "typing in the paragraph of the second footnote");

    body.erase(body.begin() + 10);
    session.apply(EditSummary { { body_at(document, 10) }, {}, {} });
    expect_rebuild_equal(session, "a paragraph taken out before the footnotes");
    type_at(60, "typing in the paragraph of the third footnote, one nearer now");

    body.insert(body.begin() + 10, docx::Element::make<docx::P>());
    session.apply(EditSummary { {}, { body_at(document, 10) }, {} });
    expect_rebuild_equal(session, "the paragraph put back");
    type_at(61, "typing in the paragraph of the third footnote again");
}

namespace {

// The pages the canvas got anew after an edit that the summary names.
std::vector<size_t> pages_laid_out_by(Session& session, EditSummary summary)
{
    auto const before = session.canvas.pages;
    session.apply(std::move(summary));
    EXPECT_EQ(session.layout.edit_kept, LayoutStage::Shaped);
    std::vector<size_t> laid_out;
    for (size_t page = 0; page < session.canvas.pages.size(); ++page) {
        if (page >= before.size() || session.canvas.pages[page] != before[page])
            laid_out.push_back(page);
    }
    return laid_out;
}

// Types into the first text of a cell of the row that starts a page inside a top-level
// table, one row further down (so that the page before it is not touched); the page's index.
std::optional<size_t> type_in_row_of_page(Session& session, docx::Docx& document, std::string_view words, EditSummary& summary)
{
    auto const* paginated = session.layout.package.paginated();
    if (!paginated)
        return std::nullopt;
    auto const cells = cell_paragraphs(document);
    auto const& starts = paginated->starts;
    // A page in the middle of the table's pages.
    std::vector<size_t> in_table;
    for (size_t p = 0; p < starts.size(); ++p) {
        if (starts[p].item > 0 && starts[p].resumable && document.document.body.children[starts[p].node].is(docx::Kind::Tbl))
            in_table.push_back(p);
    }
    if (in_table.empty())
        return std::nullopt;
    size_t const page = in_table[in_table.size() / 2];
    for (auto const& cell : cells) {
        if (cell.index != starts[page].node || cell.within.empty() || cell.within.front() != starts[page].item + 1)
            continue;
        append(*first_text(*element_within(document.document.body.children, cell)), words);
        auto location = body_at(document, cell.index);
        location.within = cell.within;
        summary = EditSummary { {}, {}, { location } };
        return page;
    }
    return std::nullopt;
}

// A table of `rows` rows under a header row that repeats, with cells merged down three rows
// every 25 rows, between paragraphs.
docx::Docx long_table_document(int rows)
{
    auto cell = [](std::string const& content, std::string const& merge = {}) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/>" + merge + "</w:tcPr>" + content + "</w:tc>";
    };
    PackageParts parts;
    parts.body = run_paragraph("Before the table.")
        + "<w:tbl><w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
        + "<w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell(run_paragraph("Item")) + cell(run_paragraph("Description")) + "</w:tr>";
    for (int r = 0; r < rows; ++r) {
        std::string merge;
        if (r % 25 == 10)
            merge = "<w:vMerge w:val=\"restart\"/>";
        else if (r % 25 == 11 || r % 25 == 12)
            merge = "<w:vMerge/>";
        std::string const first = merge.empty() || r % 25 == 10 ? run_paragraph("Row " + std::to_string(r)) : "<w:p/>";
        parts.body += "<w:tr>" + cell(first, merge) + cell(run_paragraph("The description of row " + std::to_string(r) + ", in a few words.")) + "</w:tr>";
    }
    parts.body += "</w:tbl>" + run_paragraph("After the table.") + "<w:sectPr/>";
    return open_package(parts);
}

}

// A keystroke in a row of a table many pages long lays out the page of that row (and the one
// after it at most), not the table from its first page; a row that grows by a line moves the
// page breaks after it, and every page after it is laid out again.
TEST(IncrementalLayout, TypingInALongTableLaysOutThePageOfTheRow)
{
    docx::Docx document = long_table_document(600);
    Session session(document);
    ASSERT_TRUE(session.layout.package.paginated());
    ASSERT_GT(session.canvas.pages.size(), 10u);
    size_t const pages = session.canvas.pages.size();

    EditSummary summary;
    auto page = type_in_row_of_page(session, document, "x", summary);
    ASSERT_TRUE(page);
    auto laid_out = pages_laid_out_by(session, summary);
    ASSERT_FALSE(laid_out.empty());
    // The page after it starts with a row under merged cells at most.
    EXPECT_GE(laid_out.front(), *page - 1);
    EXPECT_LE(laid_out.back(), *page + 2);
    expect_rebuild_equal(session, "typing a character in a row of a long table");

    page = type_in_row_of_page(session, document, " and a good many more words typed into the cell, enough to wrap its line onto another", summary);
    ASSERT_TRUE(page);
    laid_out = pages_laid_out_by(session, summary);
    ASSERT_FALSE(laid_out.empty());
    EXPECT_GE(laid_out.front(), *page - 1);
    EXPECT_GE(session.canvas.pages.size(), pages);
    expect_rebuild_equal(session, "a row of a long table grown by a line");
}

// The same in the 948-row table of a real document, whose cells are merged down many rows:
// pages start under merged cells, and are laid out from the last one that does not, yet far
// fewer than the table's pages.
TEST(IncrementalLayout, TypingInTheLargeTableOfARealDocumentLaysOutThePageOfTheRow)
{
    docx::Docx document = open_corpus_document("poi/bug65649.docx");
    Session session(document);
    ASSERT_TRUE(session.layout.package.paginated());
    EditSummary summary;
    auto page = type_in_row_of_page(session, document, "x", summary);
    ASSERT_TRUE(page);
    uint64_t const table = session.layout.package.paginated()->starts[*page].node;
    auto const& starts = session.layout.package.paginated()->starts;
    size_t const table_pages = static_cast<size_t>(std::count_if(starts.begin(), starts.end(), [&](PageStart const& start) { return start.node == table; }));
    auto const laid_out = pages_laid_out_by(session, summary);
    ASSERT_FALSE(laid_out.empty());
    EXPECT_LE(laid_out.front(), *page);
    EXPECT_GE(laid_out.back(), *page);
    EXPECT_LT(laid_out.size() * 2, table_pages);
    expect_rebuild_equal(session, "typing in a row of the large table of bug65649.docx");
}

TEST(IncrementalLayout, TypingOnTheLastPageLaysOutThatPage)
{
    PackageParts parts;
    for (int i = 0; i < 150; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " of a long document, with words enough to fill two lines of the page and then some more.");
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GE(paginated->pages.size(), 5u);
    auto const& last = paginated->starts.back();
    uint64_t const index = last.node + 1;
    ASSERT_LT(index, document.document.body.children.size());
    size_t const last_page = paginated->pages.size() - 1;
    EXPECT_EQ(pages_laid_out_by_typing(session, index), std::vector<size_t> { last_page });
    expect_rebuild_equal(session, "typing on the last page");
}

// The first paragraph grows by a line: every page break after it moves, so every page is laid
// out again, as a whole layout would lay them out, from the shaped blocks as they were: only
// the paragraph edited is shaped again.
TEST(IncrementalLayout, AParagraphAtTheStartGrowingByALineMovesEveryPageBreak)
{
    // Paragraphs of one line each: no page has room left under its last one.
    PackageParts parts;
    for (int i = 0; i < 3000; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " of a long document.");
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GE(paginated->pages.size(), 50u);
    auto const starts_before = paginated->starts;

    append(*first_text(document.document.body.children[0]), " and words enough to fill one more line of the first paragraph, as many words as the lines of the page hold.");
    auto const shaped_before = session.layout.shaping.blocks;
    auto const laid_out = pages_laid_out_by(session, EditSummary { {}, {}, { body_at(document, 0) } });
    auto const shaped = session.layout.shaping.blocks - shaped_before;
    ASSERT_TRUE(session.layout.package.paginated());
    auto const& starts_after = session.layout.package.paginated()->starts;
    ASSERT_EQ(starts_after.size(), starts_before.size());
    size_t moved = 0;
    for (size_t p = 1; p < starts_after.size(); ++p)
        moved += starts_after[p].node != starts_before[p].node || starts_after[p].item != starts_before[p].item ? 1 : 0;
    EXPECT_EQ(moved, starts_after.size() - 1) << "every page break after the first page moves";
    EXPECT_EQ(laid_out.size(), session.canvas.pages.size());

    Session whole(document);
    EXPECT_GE(whole.layout.shaping.blocks, 3000u);
    EXPECT_GE(shaped, 1u);
    EXPECT_LE(shaped, 3u) << "blocks shaped again, of the " << whole.layout.shaping.blocks << " a whole layout shapes";
    expect_rebuild_equal(session, "the first paragraph grown by a line");
}

// One paragraph of a single letter without spaces, many pages long, then a short one: a key
// at any place shifts every later row by one character, but no row changes its height. Each
// edit gives the pages, lines and canvas of a whole layout, and the pages before the edit's
// page are kept.
TEST(IncrementalLayout, EditsInALongParagraphWithoutSpacesEqualWholeLayouts)
{
    constexpr size_t length = 200'000;
    PackageParts parts;
    parts.body = run_paragraph(std::string(length, 'a')) + run_paragraph("After the long paragraph.") + "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    ASSERT_TRUE(session.layout.package.paginated());
    size_t const pages = session.layout.package.paginated()->pages.size();
    ASSERT_GE(pages, 20u);

    struct Case {
        char const* what;
        size_t at;
        // Characters taken out at `at`; none: one typed there.
        size_t removed;
        // The share of the pages before the edit's that stay as they were, at least (in
        // hundredths of the pages before it).
        size_t kept_percent;
    };
    Case const cases[] = {
        { "a key at the start", 0, 0, 0 },
        { "a key in the middle", length / 2, 0, 90 },
        { "a key at the end", length, 0, 90 },
        { "a key at a piece boundary", 8192, 0, 50 },
        { "a key just past a piece boundary", 8193, 0, 50 },
        { "a deletion in the middle", length / 2 + 7, 1, 90 },
        { "a deletion of the last character", length - 1, 1, 90 },
        { "a deletion of a thousand characters", length / 3, 1000, 90 },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.what);
        auto* text = first_text(document.document.body.children[0]);
        ASSERT_TRUE(text);
        std::string edited = text->text.str();
        size_t const at = std::min(test_case.at, edited.size());
        if (test_case.removed > 0)
            edited.erase(at, test_case.removed);
        else
            edited.insert(at, "b");
        text->text = edited;
        auto const laid_out = pages_laid_out_by(session, EditSummary { {}, {}, { body_at(document, 0) } });
        ASSERT_FALSE(laid_out.empty());
        // Where the edit falls among the pages, as the share of the text before it.
        size_t const edit_page = pages * at / edited.size();
        EXPECT_GE(laid_out.front() * 100, edit_page * test_case.kept_percent) << "first page laid out again " << laid_out.front() << " of " << session.canvas.pages.size();
        expect_rebuild_equal(session, test_case.what);
    }
}

namespace {

// A table whose first column is one cell merged down every row, beside a column merged in
// shaded runs of seven rows and a column of text: every page inside it starts under merges.
docx::Docx merged_down_every_row_document(int rows)
{
    auto cell = [](std::string const& content, std::string const& properties) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"2600\" w:type=\"dxa\"/>" + properties + "</w:tcPr>" + content + "</w:tc>";
    };
    PackageParts parts;
    parts.body = run_paragraph("Before the table.")
        + "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
        + "<w:tblGrid><w:gridCol w:w=\"2600\"/><w:gridCol w:w=\"2600\"/><w:gridCol w:w=\"2600\"/></w:tblGrid>";
    for (int r = 0; r < rows; ++r) {
        std::string const first = r == 0 ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
        std::string const second = (r % 7 == 0 ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>") + std::string("<w:shd w:val=\"clear\" w:fill=\"DDEEFF\"/>");
        parts.body += "<w:tr>" + cell(r == 0 ? run_paragraph("Schedule") : "<w:p/>", first)
            + cell(r % 7 == 0 ? run_paragraph("Group " + std::to_string(r / 7)) : "<w:p/>", second)
            + cell(run_paragraph("The entry of row " + std::to_string(r) + ", in a few words."), {}) + "</w:tr>";
    }
    parts.body += "</w:tbl>" + run_paragraph("After the table.") + "<w:sectPr/>";
    return open_package(parts);
}

}

// Every page inside the table starts under merged cells: pagination is taken up at the page
// of the edited row, with the merges carried into it, not from the table's first page.
TEST(IncrementalLayout, TypingUnderCellsMergedDownEveryRowLaysOutThePageOfTheRow)
{
    docx::Docx document = merged_down_every_row_document(700);
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    size_t const pages = session.canvas.pages.size();
    ASSERT_GT(pages, 12u);
    auto const& starts = paginated->starts;
    size_t carried = 0;
    for (auto const& start : starts)
        carried += start.carried ? 1 : 0;
    EXPECT_GT(carried, pages - 3) << "pages that start under merged cells";

    // The text cells of the table's rows, in order.
    std::vector<CellParagraph> entries;
    for (auto const& at : cell_paragraphs(document)) {
        if (at.within.size() == 3 && at.within[1] == 2)
            entries.push_back(at);
    }
    ASSERT_EQ(entries.size(), 700u);
    struct Case {
        char const* what;
        size_t row;
        std::string_view words;
        size_t most_pages;
    };
    Case const cases[] = {
        { "typing in the last row", 699, "x", 2 },
        { "typing in a row in the middle", 350, "x", 2 },
        { "a row in the middle grown by a line", 351, " and enough words typed into the cell to wrap its line onto another", pages },
        { "typing in the last row again", 699, " and more", 2 },
    };
    for (auto const& [what, row, words, most_pages] : cases) {
        auto const& at = entries[row];
        append(*first_text(*element_within(document.document.body.children, at)), words);
        auto location = body_at(document, at.index);
        location.within = at.within;
        auto const laid_out = pages_laid_out_by(session, EditSummary { {}, {}, { location } });
        ASSERT_FALSE(laid_out.empty()) << what;
        EXPECT_LE(laid_out.size(), most_pages) << what;
        if (row == 699) {
            EXPECT_GE(laid_out.front() + 3, session.canvas.pages.size()) << what;
        }
        expect_rebuild_equal(session, what);
    }
}

namespace {

// A table whose second row holds, beside a short cell, a cell of many paragraphs (every third
// of several lines, up to the last twenty) that runs over several pages, between paragraphs. `chained`: a heading
// that keeps with the next stands before it, and a first row of one long paragraph that keeps
// with the next, so that the chain runs past a page before the long row begins.
docx::Docx long_row_document(bool chained)
{
    auto paragraph = [](std::string const& text, bool keep = false) {
        return "<w:p>" + std::string(keep ? "<w:pPr><w:keepNext/></w:pPr>" : "") + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    auto cell = [](std::string const& content, int width) { return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>"; };
    std::string const more = "with words enough to run over several lines of the cell, so that a page break falls inside it as well as between the entries";
    std::string entries;
    for (int i = 0; i < 150; ++i)
        entries += paragraph(i % 3 == 2 && i < 130 ? "Entry " + std::to_string(i) + " " + more + ", " + more + "." : "Entry " + std::to_string(i) + ".");
    PackageParts parts;
    for (int i = 0; i < 8; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " before the table.");
    std::string first_row = "<w:tr>" + cell(paragraph("Schedule"), 2000) + cell(paragraph("Entries"), 6000) + "</w:tr>";
    if (chained) {
        parts.body += paragraph("The heading of the schedule", true);
        std::string preamble;
        for (int i = 0; i < 40; ++i)
            preamble += more + ", " + more + ". ";
        first_row = "<w:tr>" + cell(paragraph("Schedule", true), 2000) + cell(paragraph("The preamble, " + preamble, true), 6000) + "</w:tr>";
    }
    parts.body += "<w:tbl><w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"6000\"/></w:tblGrid>"
        + first_row + "<w:tr>" + cell(paragraph("The long entry"), 2000) + cell(entries, 6000) + "</w:tr>" + "<w:tr>" + cell(paragraph("Last"), 2000)
        + cell(paragraph("The last entry."), 6000) + "</w:tr></w:tbl>";
    for (int i = 0; i < 60; ++i)
        parts.body += run_paragraph("Paragraph " + std::to_string(i) + " after the table, with words enough to fill a line of the page.");
    parts.body += "<w:sectPr/>";
    return open_package(parts);
}

// The row of a table that most pages start inside, and those pages.
struct SplitRow {
    uint64_t table { 0 };
    uint64_t row { 0 };
    std::vector<size_t> pages;
};

std::optional<SplitRow> longest_split_row(Paginated const& paginated)
{
    std::map<std::pair<uint64_t, uint64_t>, std::vector<size_t>> inside;
    for (size_t p = 0; p < paginated.starts.size(); ++p) {
        auto const& start = paginated.starts[p];
        if (start.row_cut && start.resumable)
            inside[{ start.node, start.item }].push_back(p);
    }
    std::optional<SplitRow> longest;
    for (auto const& [where, pages] : inside) {
        if (!longest || pages.size() > longest->pages.size())
            longest = SplitRow { where.first, where.second, pages };
    }
    return longest;
}

}

// Edits inside a table row that runs over several pages, alone or in a chain that keeps with
// the next and runs past a page: pagination is taken up at the page of the edit, inside the
// row, and ends at the next page that starts as it did.
TEST(IncrementalLayout, EditsInARowSplitOverPagesLayOutThePageOfTheEdit)
{
    enum class Where {
        RowsFirstPage,
        MiddlePage,
        LastPage,
        ShortCell,
        CutEntry,
        BeforeTheTable,
    };
    struct Case {
        char const* what;
        Where where;
        std::string_view words;
        // The most pages laid out again; 0: only the page of the edit; 2: it and the one before.
        size_t most_pages;
    };
    std::string_view const line = " and then enough words typed into the entry to make another line of it, and a few more words";
    Case const cases[] = {
        { "typing on the row's first page", Where::RowsFirstPage, "x", 0 },
        { "typing on a page in the middle of the row", Where::MiddlePage, "x", 0 },
        { "typing on the row's last page", Where::LastPage, "x", 0 },
        { "typing in the short cell beside the long one", Where::ShortCell, "x", 0 },
        { "typing in the entry that a page break cut", Where::CutEntry, "x", 2 },
        { "an entry in the middle of the row grown by a line", Where::MiddlePage, line, 100 },
        { "typing on a page in the middle of the row again", Where::MiddlePage, "y", 0 },
        { "the paragraph before the table grown by a line", Where::BeforeTheTable, line, 100 },
    };
    for (bool chained : { false, true }) {
        docx::Docx document = long_row_document(chained);
        Session session(document);
        ASSERT_TRUE(session.layout.package.paginated());
        auto const found = longest_split_row(*session.layout.package.paginated());
        ASSERT_TRUE(found);
        ASSERT_GE(found->pages.size(), 4u) << "pages that start inside the long row";
        if (chained) {
            auto const& start = session.layout.package.paginated()->starts[found->pages.front()];
            EXPECT_TRUE(start.long_chain_end) << "the row lies in a chain longer than a page";
        }
        for (auto const& [what, where, words, most_pages] : cases) {
            std::string const named = std::string(what) + (chained ? " (in a chain)" : "");
            auto const* paginated = session.layout.package.paginated();
            ASSERT_TRUE(paginated);
            auto const split = longest_split_row(*paginated);
            ASSERT_TRUE(split && split->table == found->table && split->row == found->row) << named;
            // The page of the edit, and the child of the long cell (the second) edited.
            size_t page = split->pages.front() - 1;
            uint64_t cell = 1;
            uint64_t child = 0;
            if (where == Where::MiddlePage || where == Where::LastPage) {
                page = where == Where::LastPage ? split->pages.back() : split->pages[split->pages.size() / 2];
                // The first entry past those the page break measured.
                child = paginated->starts[page].row_cut->cells[1].looked_to + 1;
            } else if (where == Where::CutEntry) {
                // The entry the page break measured: the page before is laid out again too.
                page = split->pages[split->pages.size() / 2];
                child = paginated->starts[page].row_cut->cells[1].child;
            } else if (where == Where::ShortCell) {
                cell = 0;
            }
            auto& body = document.document.body.children;
            docx::T* text = nullptr;
            std::optional<BlockLocation> location;
            if (where == Where::BeforeTheTable) {
                page = 0;
                text = first_text(body[0]);
                location = body_at(document, 0);
            } else {
                // The entries that stand alone on a line, so that typing keeps its lines.
                auto const entries = cell_paragraphs(document);
                for (auto const& at : entries) {
                    if (at.index != split->table || at.within.size() != 3 || at.within[0] != split->row || at.within[1] != cell || at.within[2] < child)
                        continue;
                    text = first_text(*element_within(body, at));
                    if (words.size() > 1 || cell == 0 || where == Where::CutEntry || text->text.str().size() < 16) {
                        location = body_at(document, at.index);
                        location->within = at.within;
                        break;
                    }
                }
            }
            ASSERT_TRUE(text && location) << named;
            size_t const pages = session.canvas.pages.size();
            append(*text, words);
            auto const laid_out = pages_laid_out_by(session, EditSummary { {}, {}, { *location } });
            ASSERT_FALSE(laid_out.empty()) << named;
            if (where == Where::BeforeTheTable) {
                // The page breaks after it move, up to one where the cut in the row comes back
                // to where it was: the pages from the first on.
                EXPECT_EQ(laid_out.back() + 1, laid_out.size()) << named;
                EXPECT_GT(laid_out.size(), 2u) << named;
            }
            if (most_pages == 0) {
                EXPECT_EQ(laid_out, std::vector<size_t> { page }) << named;
            } else if (most_pages == 2) {
                EXPECT_GE(laid_out.front() + 1, page) << named;
                EXPECT_LE(laid_out.back(), page) << named;
            } else {
                EXPECT_GE(laid_out.front(), page) << named;
                EXPECT_GE(session.canvas.pages.size(), pages) << named;
            }
            expect_rebuild_equal(session, named);
        }
    }
}

// A real document: typing into its first paragraph, above tables that run over many pages,
// and into the paragraph after the last of them, whose page starts inside a row of a table in
// a chain that keeps with the next and runs over many pages.
TEST(IncrementalLayout, TypingOnTheFirstAndLastPagesOfARealDocumentLaysOutThatPage)
{
    docx::Docx document = open_corpus_document("poi/bug65649.docx");
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GT(session.canvas.pages.size(), 100u);
    EXPECT_EQ(pages_laid_out_by_typing(session, 0), std::vector<size_t> { 0 });
    expect_rebuild_equal(session, "typing in the first paragraph of bug65649.docx");

    paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    auto const& starts = paginated->starts;
    auto const inside_row = std::find_if(starts.rbegin(), starts.rend(), [](PageStart const& start) { return start.row_cut != nullptr; });
    ASSERT_NE(inside_row, starts.rend());
    EXPECT_TRUE(inside_row->long_chain_end) << "the page starts inside a chain longer than a page";
    size_t const page = static_cast<size_t>(starts.rend() - inside_row) - 1;
    // The text there stands in a table of one row.
    auto const cells = cell_paragraphs(document);
    auto const typed = std::find_if(cells.begin(), cells.end(), [&](CellParagraph const& at) { return at.index > inside_row->node; });
    ASSERT_NE(typed, cells.end());
    append(*first_text(*element_within(document.document.body.children, *typed)), "x");
    auto location = body_at(document, typed->index);
    location.within = typed->within;
    EXPECT_EQ(pages_laid_out_by(session, EditSummary { {}, {}, { location } }), std::vector<size_t> { page });
    expect_rebuild_equal(session, "typing on the last page with text of bug65649.docx");
}

namespace {

// The body paragraphs of the pages that share the shaped stage's records, and those the pages
// hold copies of.
struct PageSharing {
    size_t shared { 0 };
    size_t copied { 0 };
};

PageSharing page_sharing(Paginated const& paginated)
{
    PageSharing sharing;
    for (auto const& page : paginated.pages) {
        for (auto const& node : page.body) {
            if (node.as_placed())
                ++sharing.shared;
            else if (node.as_paragraph())
                ++sharing.copied;
        }
    }
    return sharing;
}

// The session's shaped stage paginated whole with every paragraph a copy of its own, rendered.
std::string copied_pages(Session& session)
{
    auto const* paginated = session.layout.package.paginated();
    auto slot = session.context.font_set(font_set_key(1.0f));
    if (!paginated || !slot)
        return "not paginated";
    auto const pages = Paginator::paginate(paginated->shaped, *slot, slot->font_set->pixels_per_point(), session.context.show_formatting_marks);
    std::array<float, 2> extent {};
    return LayoutDump::dump(PageRenderer::render_pages(pages, extent), DumpIds::AsTheyAre);
}

std::string shared_pages(Session const& session)
{
    std::array<float, 2> extent {};
    return LayoutDump::dump(PageRenderer::render_pages(session.layout.package.paginated()->pages, extent), DumpIds::AsTheyAre);
}

}

// The pages share the shaped paragraphs they show whole (a split one is a copy of its own) and
// give what pages holding copies give, laid out whole and after a key, typing in a paragraph
// split across a page break, and a deletion that pulls the next page's lines up.
TEST(IncrementalLayout, PagesSharingTheShapedParagraphsEqualPagesOfCopies)
{
    PackageParts parts;
    std::string const words = "with words enough to fill several lines of the page, so that the page breaks fall inside some of the paragraphs. ";
    for (int i = 0; i < 80; ++i) {
        std::string const spacing = i % 3 == 0 ? "<w:pPr><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr>" : "";
        parts.body += "<w:p>" + spacing + "<w:r><w:t>Paragraph " + std::to_string(i) + " " + (i % 4 == 0 ? words + words + words + words + words : std::string()) + "</w:t></w:r></w:p>";
    }
    parts.body += "<w:sectPr/>";
    docx::Docx document = open_package(parts);
    Session session(document);
    ASSERT_TRUE(session.layout.package.paginated());
    ASSERT_GT(session.layout.package.paginated()->pages.size(), 2u);

    auto split_page = [&]() -> std::optional<size_t> {
        auto const& starts = session.layout.package.paginated()->starts;
        for (size_t p = 1; p < starts.size(); ++p) {
            if (starts[p].item > 0)
                return p;
        }
        return std::nullopt;
    };
    auto typed_into = [&](uint64_t index) -> std::optional<EditSummary> {
        auto* text = first_text(document.document.body.children[index]);
        if (!text)
            return std::nullopt;
        append(*text, "typed ");
        return EditSummary { {}, {}, { body_at(document, index) } };
    };
    struct Case {
        char const* what;
        std::function<std::optional<EditSummary>()> edit;
    };
    Case const cases[] = {
        { "laid out whole", [] { return std::optional<EditSummary>(EditSummary {}); } },
        { "a key on the second page", [&] { return typed_into(session.layout.package.paginated()->starts[1].node + 1); } },
        { "typing in a paragraph split across pages",
            [&]() -> std::optional<EditSummary> {
                auto const page = split_page();
                if (!page)
                    return std::nullopt;
                return typed_into(session.layout.package.paginated()->starts[*page].node);
            } },
        { "a deletion before a page break",
            [&]() -> std::optional<EditSummary> {
                uint64_t const index = session.layout.package.paginated()->starts[1].node - 1;
                auto& body = document.document.body.children;
                auto location = body_at(document, index);
                body.erase(body.begin() + static_cast<std::ptrdiff_t>(index));
                return EditSummary { { location }, {}, {} };
            } },
    };
    for (auto const& c : cases) {
        auto summary = c.edit();
        ASSERT_TRUE(summary) << c.what;
        if (!summary->removed.empty() || !summary->changed.empty())
            session.apply(std::move(*summary));
        auto const* paginated = session.layout.package.paginated();
        ASSERT_TRUE(paginated) << c.what;
        PageSharing const sharing = page_sharing(*paginated);
        // Only the rests of split paragraphs and the paragraphs that end a page before a split
        // one are the pages' own.
        EXPECT_GT(sharing.shared, 60u) << c.what;
        EXPECT_LE(sharing.copied, 2 * paginated->pages.size()) << c.what;
        if (auto const page = split_page()) {
            auto const& first = paginated->pages[*page].body.front();
            EXPECT_FALSE(first.as_placed()) << c.what << ": the rest of a split paragraph is the page's own";
        }
        auto difference = first_difference(shared_pages(session), copied_pages(session));
        EXPECT_TRUE(difference.empty()) << c.what << "\n" << difference;
        expect_rebuild_equal(session, c.what);
    }
}

namespace {

// A picture text goes round on both sides, `cx` by `cy` EMUs at the right margin, placed down
// from its paragraph (or from the page in a header).
std::string square_picture(char const* from, int64_t cx, int64_t cy)
{
    return std::string("<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" "
                       "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"margin\"><wp:align>right</wp:align></wp:positionH>"
                       "<wp:positionV relativeFrom=\"")
        + from + "\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy)
        + "\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"3\" name=\"p\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
          "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/>"
          "</pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

}

// A drawing text goes round leaves the lines it cannot meet as shaped: the pages share the
// paragraphs below a letterhead's picture at the top of every page, as they do without one,
// and hold copies of those laid out again beside a picture in the body. They give what pages
// holding copies give.
TEST(IncrementalLayout, PagesShareTheParagraphsNoDrawingMeets)
{
    std::string const words = "with words enough to fill several lines of the page, so that a picture beside them narrows some. ";
    PackageParts parts;
    parts.headers = { { "rIdH", "<w:p>" + square_picture("page", 7315200, 640080) + "<w:r><w:t>Letterhead</w:t></w:r></w:p>" } };
    parts.pictures = { { "rIdP", "media/p.png", "\x89PNG\r\n\x1a\nnot decoded here" } };
    for (int i = 0; i < 80; ++i) {
        std::string const picture = i == 20 ? square_picture("paragraph", 1828800, 1828800) : std::string();
        parts.body += "<w:p>" + picture + "<w:r><w:t>Paragraph " + std::to_string(i) + " " + (i % 4 == 0 ? words + words + words : std::string()) + "</w:t></w:r></w:p>";
    }
    parts.body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                  "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    docx::Docx document = open_package(parts);
    Session session(document);
    auto const* paginated = session.layout.package.paginated();
    ASSERT_TRUE(paginated);
    ASSERT_GT(paginated->pages.size(), 2u);
    for (auto const& page : paginated->pages)
        ASSERT_FALSE(page.wraps.empty()) << "the letterhead's picture is not on every page";

    PageSharing const sharing = page_sharing(*paginated);
    EXPECT_GT(sharing.shared, 60u);
    EXPECT_LE(sharing.copied, 2 * paginated->pages.size() + 4);
    // Placed so as they are laid out: no copy is made of them first.
    auto slot = session.context.font_set(font_set_key(1.0f));
    ASSERT_TRUE(slot);
    auto const pagination = Paginator::paginate_with_starts(paginated->shaped, *slot, slot->font_set->pixels_per_point(), session.context.show_formatting_marks);
    EXPECT_GT(pagination.placed_as_shaped, 60u);
    // The lines beside the body's picture are laid out again, left of it.
    size_t beside = 0;
    for (auto const& page : paginated->pages) {
        std::optional<Rect> picture;
        std::vector<Rect> lines;
        std::function<void(LayoutNode const&)> find_picture = [&](LayoutNode const& node) {
            if (auto const* image = node.as_image())
                picture = image->rect;
            if (auto const* paragraph = node.as_paragraph()) {
                for (auto const& item : paragraph->items)
                    find_picture(item);
            }
            if (auto const* container = node.as_container()) {
                for (auto const& child : container->children)
                    find_picture(child);
            }
        };
        for (auto const& node : page.body) {
            find_picture(node);
            node.for_each_line([&](ShapedLine const& line) {
                if (line.row_text && line.row_text->glyph_count > 1)
                    lines.push_back(LayoutNode(line.clone()).bounds());
            });
        }
        for (auto const& line : lines) {
            if (picture && line.min_y < picture->max_y && line.max_y > picture->min_y) {
                ++beside;
                EXPECT_LE(line.max_x, picture->min_x + 0.5f) << "a line runs over the picture";
            }
        }
    }
    EXPECT_GE(beside, 3u) << "no lines went beside the picture in the body";
    auto difference = first_difference(shared_pages(session), copied_pages(session));
    EXPECT_TRUE(difference.empty()) << difference;
    expect_rebuild_equal(session, "a letterhead's picture");
}

// Paragraphs are placed as their shaped records where pages of copies, shared afterwards,
// would share them; one changed by the next one's spacing or borders becomes the page's own.
// The pages equal pages of copies.
TEST(IncrementalLayout, PlacedParagraphsTheNextOneChangesEqualPagesOfCopies)
{
    std::string const words = "with words enough to fill a few lines of the page, so that some page breaks fall inside the paragraphs. ";
    std::string const border = "w:val=\"single\" w:sz=\"8\" w:space=\"4\" w:color=\"000000\"";
    struct Case {
        char const* what;
        std::function<std::string(int)> properties;
    };
    Case const cases[] = {
        { "spacing every third paragraph", [](int i) { return std::string(i % 3 == 0 ? "<w:spacing w:before=\"240\" w:after=\"120\"/>" : ""); } },
        { "contextual spacing of one style", [](int) { return std::string("<w:spacing w:before=\"120\" w:after=\"240\"/><w:contextualSpacing/>"); } },
        { "contextual spacing every other paragraph",
            [](int i) { return std::string("<w:spacing w:before=\"240\" w:after=\"120\"/>") + (i % 2 ? "<w:contextualSpacing/>" : ""); } },
        { "bordered groups", [&](int i) { return i % 4 == 3 ? std::string() : "<w:pBdr><w:top " + border + "/><w:bottom " + border + "/><w:between " + border + "/></w:pBdr>"; } },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        for (int i = 0; i < 90; ++i)
            parts.body += "<w:p><w:pPr>" + c.properties(i) + "</w:pPr><w:r><w:t>Paragraph " + std::to_string(i) + " " + (i % 5 == 0 ? words + words + words : std::string()) + "</w:t></w:r></w:p>";
        parts.body += "<w:sectPr/>";
        docx::Docx document = open_package(parts);
        Session session(document);
        auto const* paginated = session.layout.package.paginated();
        ASSERT_TRUE(paginated) << c.what;
        ASSERT_GT(paginated->pages.size(), 2u) << c.what;
        ASSERT_EQ(paginated->starts.size(), paginated->pages.size()) << c.what;
        auto difference = first_difference(shared_pages(session), copied_pages(session));
        EXPECT_TRUE(difference.empty()) << c.what << "\n" << difference;
        EXPECT_GT(page_sharing(*paginated).shared, 0u) << c.what;
        // The pages made of copies, then shared, share the same paragraphs at the same places.
        for (size_t p = 0; p < paginated->pages.size(); ++p) {
            PaginatedPage page = clone_page(paginated->pages[p]);
            for (auto& node : page.body)
                node.own();
            share_shaped_paragraphs(page, paginated->starts[p], paginated->shaped.sections);
            auto const& body = paginated->pages[p].body;
            ASSERT_EQ(page.body.size(), body.size()) << c.what;
            for (size_t n = 0; n < body.size(); ++n) {
                auto const* placed = body[n].as_placed();
                auto const* copied = page.body[n].as_placed();
                ASSERT_EQ(placed != nullptr, copied != nullptr) << c.what << ": page " << p << ", node " << n;
                if (placed) {
                    EXPECT_EQ(placed->shaped, copied->shaped) << c.what << ": page " << p << ", node " << n;
                    EXPECT_EQ(placed->top, copied->top) << c.what << ": page " << p << ", node " << n;
                    EXPECT_EQ(placed->space_before, copied->space_before) << c.what << ": page " << p << ", node " << n;
                }
            }
        }
    }
}

namespace {

// The paragraphs the pages share that the shaped stage no longer holds: a stage record copied
// by a read leaves the pages holding the one before, twice the memory.
size_t paragraphs_shared_with_no_stage(Paginated const& paginated)
{
    std::unordered_set<ShapedParagraph const*> held;
    for (auto const& section : paginated.shaped.sections) {
        for (auto const& node : section.body) {
            if (auto const shared = node.shared_paragraph())
                held.insert(shared.get());
        }
    }
    size_t stale = 0;
    for (auto const& page : paginated.pages) {
        for (auto const& node : page.body) {
            if (auto const* placed = node.as_placed(); placed && !held.contains(placed->shaped.get()))
                ++stale;
        }
    }
    return stale;
}

}

// Every kind of edit leaves the paragraphs it does not touch shared between the shaped stage
// and the pages that show them.
TEST(IncrementalLayout, EditsLeaveTheParagraphsTheyDoNotTouchSharedWithThePages)
{
    for (auto const* path : { "legal/common-paper-design-partner-agreement.docx", "mammoth/footnotes.docx", "poi/table_footnotes.docx" }) {
        for (auto const& [name, edit, kept] : edits()) {
            docx::Docx document = open_corpus_document(path);
            Session session(document);
            auto const* paginated = session.layout.package.paginated();
            ASSERT_TRUE(paginated) << path;
            ASSERT_EQ(paragraphs_shared_with_no_stage(*paginated), 0u) << path;
            size_t const shared_before = page_sharing(*paginated).shared;
            std::mt19937 random(3);
            auto summary = edit(document, random);
            if (!summary)
                continue;
            session.apply(std::move(*summary));
            paginated = session.layout.package.paginated();
            ASSERT_TRUE(paginated) << path << ": " << name;
            EXPECT_GE(page_sharing(*paginated).shared + 8, shared_before) << path << ": " << name;
            EXPECT_EQ(paragraphs_shared_with_no_stage(*paginated), 0u) << path << ": " << name;
        }
    }
}

namespace {

// Words of varied lengths, so that no two pages' lines fall alike.
std::string varied_words(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += std::string(std::uniform_int_distribution<size_t>(1, 11)(random), static_cast<char>('a' + i % 26));
        out += ' ';
    }
    return out;
}

void collect_texts(docx::Element& element, std::vector<docx::T*>& texts)
{
    if (auto* text = element.as<docx::T>()) {
        texts.push_back(text);
        return;
    }
    if (auto children = element.children_mut()) {
        for (auto& child : *children)
            collect_texts(child, texts);
    }
}

struct LongParagraphDocument {
    char const* what;
    PackageParts parts;
    // The long paragraph's index in the body.
    uint64_t index;
};

// The long paragraph after filler paragraphs and a chain of three headings kept with it.
LongParagraphDocument after_kept_headings(int fillers)
{
    LongParagraphDocument document { "after kept headings", {}, static_cast<uint64_t>(fillers + 3) };
    for (int i = 0; i < fillers; ++i)
        document.parts.body += run_paragraph("Filler " + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        document.parts.body += "<w:p><w:pPr><w:keepNext/></w:pPr><w:r><w:t>Heading " + std::to_string(i) + "</w:t></w:r></w:p>";
    document.parts.body += run_paragraph(varied_words(9'000, 1)) + run_paragraph("After the long paragraph.") + "<w:sectPr/>";
    return document;
}

// The long paragraph in a section of two columns, broken by a column break and a page break,
// before a continuous section.
LongParagraphDocument in_two_columns()
{
    LongParagraphDocument document { "in two columns", {}, 1 };
    auto run = [](std::string const& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; };
    document.parts.body = run_paragraph("Before the long paragraph.");
    document.parts.body += "<w:p>" + run(varied_words(5'000, 2)) + "<w:r><w:br w:type=\"column\"/></w:r>" + run(varied_words(5'000, 3))
        + "<w:r><w:br w:type=\"page\"/></w:r>" + run(varied_words(5'000, 4)) + "</w:p>";
    document.parts.body += "<w:p><w:pPr><w:sectPr><w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr></w:pPr><w:r><w:t>End of the columns.</w:t></w:r></w:p>";
    document.parts.body += run_paragraph("In the continuous section.") + "<w:sectPr><w:type w:val=\"continuous\"/></w:sectPr>";
    return document;
}

}

// Keys and deletions in a long paragraph give the pages a whole layout gives, where the
// paragraph follows headings kept with it (the chain ending a page above it or not) and where
// it stands in two columns with a column break and a page break inside.
TEST(IncrementalLayout, EditsInALongParagraphAfterKeptHeadingsOrInColumnsEqualWholeLayouts)
{
    std::vector<LongParagraphDocument> documents;
    for (int fillers : { 0, 40, 43, 46, 49 })
        documents.push_back(after_kept_headings(fillers));
    documents.push_back(in_two_columns());
    bool chain_moved = false;
    for (auto& long_document : documents) {
        SCOPED_TRACE(std::string(long_document.what) + " " + std::to_string(long_document.index));
        docx::Docx document = open_package(long_document.parts);
        Session session(document);
        ASSERT_TRUE(session.layout.package.paginated());
        auto const& starts = session.layout.package.paginated()->starts;
        ASSERT_GE(starts.size(), 6u);
        for (auto const& start : starts)
            chain_moved = chain_moved || (long_document.index > 3 && start.item == 0 && start.node + 3 == long_document.index);
        std::vector<docx::T*> texts;
        collect_texts(document.document.body.children[long_document.index], texts);
        ASSERT_FALSE(texts.empty());
        // (piece, share of its length in hundredths, characters taken out; none: one typed)
        struct Case {
            size_t piece;
            size_t percent;
            size_t removed;
        };
        std::vector<Case> cases;
        for (size_t piece = 0; piece < texts.size(); ++piece) {
            for (size_t percent : { 0u, 50u, 100u })
                cases.push_back({ piece, percent, 0 });
            cases.push_back({ piece, 70, 300 });
        }
        for (auto const& test_case : cases) {
            std::string const what = "piece " + std::to_string(test_case.piece) + " at " + std::to_string(test_case.percent) + "% removing " + std::to_string(test_case.removed);
            auto& text = *texts[test_case.piece];
            std::string edited = text.text.str();
            size_t const at = std::min(edited.size() * test_case.percent / 100, edited.size() - std::min(edited.size(), test_case.removed));
            if (test_case.removed > 0)
                edited.erase(at, test_case.removed);
            else
                edited.insert(at, "b");
            text.text = edited;
            auto const laid_out = pages_laid_out_by(session, EditSummary { {}, {}, { body_at(document, long_document.index) } });
            ASSERT_FALSE(laid_out.empty()) << what;
            // Past the column break the pages up to it stand.
            if (long_document.index == 1 && test_case.piece > 0) {
                EXPECT_GE(laid_out.front(), 2u) << what;
            }
            expect_rebuild_equal(session, what);
            EXPECT_EQ(paragraphs_shared_with_no_stage(*session.layout.package.paginated()), 0u) << what;
        }
        // The column break taken out: the lines before it stand as they stood, but for the
        // one that ended the column.
        auto& runs = *document.document.body.children[long_document.index].children_mut();
        auto const column_break = std::find_if(runs.begin(), runs.end(), [](docx::Element& run) {
            auto const* children = run.children_mut();
            return children && std::any_of(children->begin(), children->end(), [](docx::Element const& child) { return child.is(docx::Kind::Br); });
        });
        ASSERT_EQ(column_break != runs.end(), long_document.index == 1);
        if (column_break != runs.end()) {
            runs.erase(column_break);
            session.apply(EditSummary { {}, {}, { body_at(document, long_document.index) } });
            ASSERT_EQ(session.layout.edit_kept, LayoutStage::Shaped);
            expect_rebuild_equal(session, "the column break taken out");
        }
    }
    EXPECT_TRUE(chain_moved) << "no filler count took the headings to the page of the long paragraph";
}

// The pages of before that no page laid out after an edit may start as, and their rendered
// pages, are let go before the flow; those of the pages taken over are handed back, each with
// its own.
TEST(IncrementalLayout, PagesOfBeforeThatCannotBeTakenOverAreLetGoBeforeTheFlow)
{
    std::string const words = "with words enough to fill several lines of the page, so that the page breaks fall inside some of the paragraphs. ";
    std::string shorter;
    for (int i = 0; i < 60; ++i)
        shorter += run_paragraph("Paragraph " + std::to_string(i) + " " + words + words + words);
    struct Case {
        char const* what;
        std::string body;
        bool endnotes_edited;
        // Whether some page after the edit is taken over.
        bool taken_over;
    };
    Case const cases[] = {
        { "a paragraph of many pages alone", run_paragraph(std::string(100'000, 'a')), false, false },
        { "a paragraph of many pages before shorter ones", run_paragraph(std::string(100'000, 'a')) + shorter, false, true },
        { "shorter paragraphs, endnotes edited", run_paragraph(std::string(100'000, 'a')) + shorter, true, false },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.what);
        PackageParts parts;
        parts.body = test_case.body + "<w:sectPr/>";
        docx::Docx document = open_package(parts);
        Session session(document);
        auto const* paginated = session.layout.package.paginated();
        ASSERT_TRUE(paginated);
        size_t const count = paginated->pages.size();
        ASSERT_GE(count, 5u);
        auto slot = session.context.font_set(font_set_key(1.0f));
        ASSERT_TRUE(slot);
        // The first node edited in place: every page up to the first that starts past it is
        // laid out anew.
        PageReuse reuse { paginated->pages, paginated->starts, 0, 1, 0, test_case.endnotes_edited };
        std::vector<std::weak_ptr<PaginatedPage const>> pages;
        for (size_t i = 0; i < count; ++i) {
            reuse.rendered.push_back(std::make_shared<RenderedPage const>(paginated->pages.shared(i), Vec2 {}));
            pages.push_back(paginated->pages.shared(i));
        }
        size_t first_past = count;
        for (size_t i = 1; i < count && !test_case.endnotes_edited; ++i) {
            if (paginated->starts[i].node >= 1 && paginated->starts[i].resumable) {
                first_past = i;
                break;
            }
        }
        auto const pagination = Paginator::paginate_with_starts(paginated->shaped, *slot, slot->font_set->pixels_per_point(), session.context.show_formatting_marks, std::move(reuse));
        ASSERT_EQ(pagination.rendered_before.size(), count);
        ASSERT_EQ(pagination.reused_from.size(), pagination.pages.size());
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(pagination.rendered_before[i] == nullptr, i < first_past) << "page " << i;
        size_t taken = 0;
        for (size_t i = 0; i < pagination.pages.size(); ++i) {
            int64_t const origin = pagination.reused_from[i];
            if (origin < 0)
                continue;
            ++taken;
            ASSERT_LT(static_cast<size_t>(origin), count);
            EXPECT_GE(static_cast<size_t>(origin), first_past);
            EXPECT_TRUE(pagination.rendered_before[static_cast<size_t>(origin)]) << "page " << i;
            EXPECT_EQ(pagination.pages.shared(i), pages[static_cast<size_t>(origin)].lock()) << "page " << i;
        }
        EXPECT_EQ(taken > 0, test_case.taken_over);
    }
}
