/*
 * Prints how long doc_read takes and whether it succeeds, over the corpus or for one file named by
 * DOC_FILE. Nothing is asserted, so a read error shows only in the output.
 */
#include "DocTestSupport.h"
#include "doc/DocReader.h"
#include "doc/ModelDump.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <chrono>
#include <iostream>

using namespace quarvel;

TEST(Scratch, Corpus)
{
    for (auto const& path : doc::test::doc_files(doc::test::shared_corpus() / "doc")) {
        // The clock starts before read_bytes, so these times include loading the file, unlike
        // those of the One test.
        auto start = std::chrono::steady_clock::now();
        auto model = doc::doc_read(doc::test::read_bytes(path));
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::cout << path.filename().string() << "\t" << (model.is_error() ? "ERR " + model.error().message() : "ok " + std::to_string(model->body.size())) << "\t" << ms << "\n";
    }
}

TEST(Scratch, One)
{
    char const* name = std::getenv("DOC_FILE");
    if (!name)
        GTEST_SKIP();
    auto bytes = doc::test::read_bytes(name);
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto model = doc::doc_read(bytes);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::cout << ms << " ms\n";
        // DOC_DUMP counts as set even when empty; the dump comes after the time is taken.
        if (std::getenv("DOC_DUMP") && i == 0)
            std::cout << (model.is_error() ? model.error().chain() : doc::dump_model(*model));
    }
}
