// The style pass over every document of the corpus: every paragraph and run ends with its
// properties, numbered paragraphs find the level their numbering names, and a second pass
// changes nothing.

#include "docx/core/Descendants.h"
#include "docx/core/PartReader.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/LvlOverride.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/parts/Docx.h"
#include "docx/style/StylePass.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
namespace support = quarvel::test;

namespace {

std::string written(ElementList const& elements)
{
    std::string text;
    for (auto const& element : elements)
        text += write_element_to_string(element);
    return text;
}

// Whether the instance and definition that numbering names hold the level, by the records'
// own lookups (the first of an id counting).
bool names_a_level(Numbering const& numbering, uint64_t num_id, int64_t ilvl)
{
    auto const* instance = numbering.find_num(num_id);
    auto abstract_num_id = instance ? instance->abstract_num_id() : std::nullopt;
    auto const* definition = abstract_num_id ? numbering.find_abstract_num(*abstract_num_id) : nullptr;
    if (!definition || definition->num_style_link() || ilvl < 0 || ilvl > 8)
        return false;
    auto const* override = instance->lvl_override(static_cast<uint64_t>(ilvl));
    return definition->level(static_cast<uint64_t>(ilvl)) || (override && override->lvl());
}

}

TEST(StylePassCorpus, EveryDocumentIsStyledCompletelyAndOnce)
{
    size_t documents = 0;
    size_t numbered = 0;
    for (auto const& path : support::files_with_extension(support::corpus_dir(), ".docx")) {
        auto opened = Docx::open(support::read_file(path));
        if (opened.is_error())
            continue;
        Docx const& docx = *opened;
        ++documents;
        StylePass pass(docx);
        ElementList body = docx.document.body.children.clone();
        pass.apply(body);

        Descendants walk(body);
        while (auto step = walk.next()) {
            if (step->type != WalkStep::Type::Visit)
                continue;
            if (auto const* paragraph = step->element->as<P>()) {
                ASSERT_TRUE(paragraph->ppr()) << path;
                auto const* reference = paragraph->ppr()->num_pr();
                auto num_id = reference ? reference->num_id() : std::nullopt;
                auto ilvl = reference ? reference->ilvl() : std::nullopt;
                if (num_id && ilvl && *num_id != 0 && names_a_level(docx.numbering, *num_id, *ilvl)) {
                    ++numbered;
                    auto level = pass.numbering().paragraph_level(*paragraph->ppr());
                    ASSERT_TRUE(level) << path << " numId " << *num_id << " ilvl " << *ilvl;
                    EXPECT_EQ(level->index, static_cast<uint64_t>(*ilvl));
                }
            }
            if (auto const* run = step->element->as<R>()) {
                ASSERT_TRUE(run->rpr()) << path;
            }
        }

        std::string once = written(body);
        pass.apply(body);
        EXPECT_EQ(written(body), once) << path;
    }
    // Counts of the shared corpus; a folder given in $QUARVEL_CORPUS holds what it holds.
    if (support::corpus_is_shared()) {
        EXPECT_GT(documents, 200u);
        EXPECT_GT(numbered, 300u);
    }
}
