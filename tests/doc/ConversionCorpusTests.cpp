// Every corpus .doc that opens converts, saves, reopens and saves again identically, and every
// part the save writes keeps the schema's rules and passes xmllint.

#include "DocTestSupport.h"
#include "doc/DocToDocx.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

bool is_xml_entry(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

}

TEST(DocConversion, EveryCorpusDocumentConvertsSavesAndReopensUnchanged)
{
    auto const& checker = quarvel::test::SchemaChecker::shared();
    ASSERT_FALSE(checker.is_error()) << checker.error().chain();
    size_t converted = 0;
    std::vector<std::pair<std::string, std::string>> all_parts;
    for (auto const& path : doc_files(shared_corpus() / "doc")) {
        std::string name = path.filename().string();
        auto start = std::chrono::steady_clock::now();
        auto package = open_doc(read_bytes(path));
        if (package.is_error())
            continue;
        ++converted;
        EXPECT_TRUE(package->is_read_only()) << name;
        auto first = package->save_to_bytes(docx::Docx::SaveMode::SaveAs);
        ASSERT_FALSE(first.is_error()) << name << ": " << first.error().chain();
        // QUARVEL_CORPUS_OUT names a folder to keep the saved documents in (for a look in other
        // word processors).
        if (char const* out = std::getenv("QUARVEL_CORPUS_OUT"); out && *out) {
            std::filesystem::create_directories(out);
            std::ofstream(std::filesystem::path(out) / (name + "x"), std::ios::binary) << *first;
        }
        auto reopened = docx::Docx::open(*first);
        ASSERT_FALSE(reopened.is_error()) << name << ": " << reopened.error().chain();
        EXPECT_TRUE(reopened->diagnostics.empty()) << name;
        auto second = reopened->save_to_bytes();
        ASSERT_FALSE(second.is_error()) << name << ": " << second.error().chain();
        EXPECT_TRUE(*first == *second) << name << ": the second save differs from the first";
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0) << name;

        for (auto const& entry : reopened->archive->entries()) {
            if (!is_xml_entry(entry.name))
                continue;
            auto bytes = reopened->archive->read(entry.name);
            ASSERT_FALSE(bytes.is_error()) << name << " " << entry.name;
            auto violations = checker->check(*bytes);
            ASSERT_FALSE(violations.is_error()) << name << " " << entry.name << " is not well-formed";
            for (auto const& violation : *violations)
                ADD_FAILURE() << name << " " << entry.name << ": " << violation.to_string();
            all_parts.emplace_back(name + "/" + entry.name, std::move(*bytes));
        }
    }
    EXPECT_EQ(converted, 136u);
    if (auto errors = quarvel::test::xmllint_errors(all_parts)) {
        EXPECT_EQ(*errors, "") << "xmllint rejects written parts";
    }
}
