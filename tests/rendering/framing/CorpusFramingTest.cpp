/*
 * Frames the corpus documents and checks that no paragraph and no text goes missing on the way.
 * ExpectedText walks the parsed body and gathers the text of each paragraph under its block id;
 * the test gathers the framed text under the same ids and compares the two with shows_in_order.
 * The comparison runs one way: text that framing adds is accepted, text that it drops is a
 * failure. Documents that do not open are passed over, so the closing counts guard against a run
 * that checked almost nothing.
 */
#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/elements/mc/AlternateContent.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/parts/Docx.h"
#include "docx/elements/run/RPr.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/text/CaseMapping.h"
#include "rendering/text/FontChoice.h"
#include "rendering/text/SymbolEncoding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unordered_map>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

enum class Context : uint8_t {
    Block,
    Inline,
};

// What framing must show of the body: for each paragraph it frames, the text of its runs'
// w:t and w:delText (runs of size 0 and alternate content branches it does not take left
// out; the text of a run in a symbol font as that font's characters), walked the way framing
// walks.
class ExpectedText {
public:
    // Keyed by block id. A paragraph without text still gets an entry, so the test also requires
    // it to be framed.
    std::unordered_map<docx::BlockId, std::string> paragraphs;

    void block(docx::Element const& element)
    {
        if (auto const* paragraph = element.as<docx::P>()) {
            // This pointer into the map stays good while nested paragraphs are added, since a
            // rehash of unordered_map does not move its elements. A paragraph inside this one, as
            // in a text box, writes to its own entry and then pops back to this one.
            std::string& text = paragraphs[paragraph->block_id];
            m_open.push_back(&text);
            for (auto const& child : paragraph->children)
                inline_content(child);
            m_open.pop_back();
            return;
        }
        for (auto const& child : values::children(element))
            block(child);
    }

private:
    void run(docx::R const& run)
    {
        auto const* properties = run.rpr();
        // Size 0 drops the text alone: other children of the run are still walked, so a drawing in
        // a hidden run keeps its paragraphs.
        bool const hidden = properties && properties->sz() && properties->sz()->val.value() == 0u;
        auto const* fonts = properties ? docx::last_child(properties->children, docx::Kind::RFonts) : nullptr;
        auto shown = [&](std::string_view text) -> std::string {
            if (!fonts)
                return std::string(text);
            return map_symbol_font_text(symbol_font_named(script_font_name(text, fonts->as<docx::RFonts>(), ThemeFonts {})), text);
        };
        for (auto const& child : run.children) {
            if (auto const* t = child.as<docx::T>()) {
                if (!hidden)
                    m_open.back()->append(shown(values::text_of(*t)));
            } else if (auto const* deleted = child.as<docx::DelText>()) {
                if (!hidden)
                    m_open.back()->append(shown(values::text_of(*deleted)));
            } else {
                inline_content(child);
            }
        }
    }

    void inline_content(docx::Element const& element)
    {
        if (auto const* r = element.as<docx::R>())
            return run(*r);
        if (element.is(docx::Kind::McAlternateContent)) {
            // The choice is taken when its first child is a drawing, and then that child alone is
            // walked. Otherwise the fallback's children count as inline content, and with no
            // fallback the element adds nothing.
            auto [choice, fallback] = values::alternate_branches(element);
            auto content = choice ? values::children(*choice) : std::span<docx::Element const> {};
            if (!content.empty() && content.front().is(docx::Kind::Drawing))
                return block(content.front());
            if (fallback) {
                for (auto const& child : values::children(*fallback))
                    inline_content(child);
            }
            return;
        }
        // These pass their children's text on to the open paragraph. Other elements go to block(),
        // where text counts once it lies in a paragraph of its own.
        bool const flows = element.generic() || element.is(docx::Kind::Hyperlink) || element.is(docx::Kind::Sdt) || element.is(docx::Kind::Ins)
            || element.is(docx::Kind::Del) || element.is(docx::Kind::FldSimple);
        if (!flows)
            return block(element);
        for (auto const& child : values::children(element))
            inline_content(child);
    }

    // Innermost open paragraph last. run() relies on back(), which holds because block() enters
    // inline_content after its push.
    std::vector<std::string*> m_open;
};

// Whether every character of `expected` appears in `shown`, in order.
bool shows_in_order(std::string const& expected, std::string const& shown, size_t& missing_at)
{
    // Both sides are upper-cased so that text shown in capitals still matches.
    std::string const wanted = upper_case(expected);
    std::string const text = upper_case(shown);
    size_t at = 0;
    for (size_t i = 0; i < wanted.size(); ++i) {
        // Taking the earliest match leaves the most text for the rest. "BA" against "AB" finds B
        // at 1, then looks for A from 2 and fails with missing_at 1; "AB" in "1. A-B" passes.
        at = text.find(wanted[i], at);
        if (at == std::string::npos) {
            missing_at = i;
            return false;
        }
        ++at;
    }
    return true;
}

}

TEST(CorpusFraming, EveryDocumentFramesWithOneBlockPerElementAndAllItsText)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    LayoutContext context = builtin_font_context();
    size_t framed_documents = 0;
    size_t checked_paragraphs = 0;
    for (auto const& path : files) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        docx::Docx document = opened.release_value();
        auto stages = frame_document(document, context);
        ++framed_documents;

        auto const& body = stages.numbered.styled.document.document.body.children;
        size_t blocks = 0;
        for (auto const& section : stages.framed.sections)
            blocks += section.body.size();
        EXPECT_EQ(blocks, body.size()) << path;

        ExpectedText expected;
        for (auto const& element : body)
            expected.block(element);
        std::unordered_map<docx::BlockId, std::string> shown;
        // Framed paragraphs with the same block id are joined in the order body_paragraphs gives
        // them.
        for (auto const* paragraph : body_paragraphs(stages.framed))
            shown[paragraph->block_id] += paragraph_text(*paragraph);
        for (auto const& [id, text] : expected.paragraphs) {
            auto found = shown.find(id);
            if (found == shown.end()) {
                ADD_FAILURE() << path << ": a paragraph is not framed: " << text.substr(0, 60);
                continue;
            }
            size_t missing_at = 0;
            EXPECT_TRUE(shows_in_order(text, found->second, missing_at)) << path << ": " << text.substr(0, 80) << " missing at byte " << missing_at
                                                                         << " of it; shown: " << found->second.substr(0, 80);
            ++checked_paragraphs;
        }
    }
    // Integer division: of 5 files at least 3 must be framed.
    EXPECT_GT(framed_documents, files.size() / 2);
    EXPECT_GT(checked_paragraphs, 10000u);
}
