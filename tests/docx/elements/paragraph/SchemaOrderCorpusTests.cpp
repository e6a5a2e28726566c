// The paragraphs, runs and properties that the writers produce from the corpus follow the
// schema's sequences: w:pPr and w:rPr first, properties in order and none twice, whatever
// order the files had.

#include "docx/parts/Docx.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace quarvel;
using namespace quarvel::docx;

namespace {

std::string_view last_element_of(std::string_view path)
{
    auto slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.substr(0, last.find('['));
}

bool is_written_part(std::string_view name)
{
    return name.starts_with("word/") && name.ends_with(".xml") && name.find('/', 5) == std::string_view::npos;
}

}

TEST(ParagraphsAndRunsOfTheCorpus, AreWrittenInSchemaOrder)
{
    auto const& checker = quarvel::test::SchemaChecker::shared();
    ASSERT_FALSE(checker.is_error()) << checker.error().chain();
    std::set<std::string_view> const containers { "w:p", "w:r", "w:pPr", "w:rPr" };
    size_t parts = 0;
    for (auto const& path : quarvel::test::files_with_extension(quarvel::test::corpus_dir(), ".docx")) {
        auto opened = Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        auto saved = opened->save_to_bytes();
        if (saved.is_error())
            continue;
        auto reopened = Docx::open(*saved);
        ASSERT_FALSE(reopened.is_error()) << path;
        for (auto const& entry : reopened->archive->entries()) {
            if (!is_written_part(entry.name))
                continue;
            auto xml = reopened->archive->read(entry.name);
            ASSERT_FALSE(xml.is_error()) << path << " " << entry.name;
            auto violations = checker->check(*xml);
            ASSERT_FALSE(violations.is_error()) << path << " " << entry.name;
            ++parts;
            for (auto const& violation : *violations) {
                bool ordering = violation.kind == quarvel::test::SchemaRule::ChildOutOfOrder || violation.kind == quarvel::test::SchemaRule::TooManyChildren;
                if (ordering && containers.contains(last_element_of(violation.path)))
                    ADD_FAILURE() << path.filename() << " " << entry.name << ": " << violation.to_string();
            }
        }
    }
    // Counts of the shared corpus; a folder given in $QUARVEL_CORPUS holds what it holds.
    if (quarvel::test::corpus_is_shared()) {
        EXPECT_GT(parts, 500u);
    }
}
