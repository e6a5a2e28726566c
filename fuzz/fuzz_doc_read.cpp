// Reads any bytes as a .doc: the compound file with every stream, then the Word document; a
// model that reads is dumped, so every record in it is walked, then converted into a package,
// saved to bytes and reopened: the save must succeed, the saved package open, and a second
// save give the same bytes.
#include "doc/DocReader.h"
#include "doc/DocToDocx.h"
#include "doc/ModelDump.h"
#include "doc/cfb/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(char const* what, std::string const& why)
{
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel;
    using namespace quarvel::doc;
    std::vector<uint8_t> bytes(data, data + size);
    if (auto file = CompoundFile::open(bytes); !file.is_error()) {
        file->for_each_stream([&](std::string const&, CompoundFile::Entry const& entry) { (void)file->read_entry(entry); });
    }
    auto model = doc_read(std::move(bytes));
    if (model.is_error())
        return 0;
    (void)dump_model(*model);
    docx::Docx package = doc_to_docx(model.release_value());
    auto saved = package.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    if (saved.is_error())
        fail("the converted package does not save", saved.error().chain());
    auto reopened = docx::Docx::open(*saved);
    if (reopened.is_error())
        fail("the saved package does not open", reopened.error().chain());
    auto again = reopened->save_to_bytes();
    if (again.is_error())
        fail("the reopened package does not save", again.error().chain());
    if (*again != *saved)
        fail("the second save differs from the first", "");
    return 0;
}
