// Random edit histories on a small document: the input seeds the same generator as the edit
// sequence tests; replay, undo to the base and redo to the end must give the live bytes.
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/NewDocument.h"
#include "document/EditSequence.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 9)
        return 0;
    uint64_t seed = 0;
    std::memcpy(&seed, data, sizeof seed);
    size_t const steps = 1 + data[8] % 24;
    auto model = quarvel::docx::new_blank_package();
    // The last holds a mark the model counts no character for.
    for (char const* text : { "first paragraph", "second", "", "twenty</w:t><w:noBreakHyphen/><w:t>one" })
        quarvel::docx::add_paragraph(model, quarvel::docx::parse_fixed<quarvel::docx::P>(std::string("<w:p><w:r><w:t>") + text + "</w:t></w:r></w:p>"));
    std::string problem = quarvel::document::test::check_edit_sequence(std::move(model), { seed, steps, std::nullopt, {} });
    if (!problem.empty()) {
        std::fprintf(stderr, "seed %llu, %zu steps: %s\n", static_cast<unsigned long long>(seed), steps, problem.c_str());
        std::abort();
    }
    return 0;
}
