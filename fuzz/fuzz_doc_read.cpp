// Reads any bytes as a .doc: the compound file with every stream, then the Word document; a
// model that reads is dumped, so every record in it is walked.
#include "doc/DocReader.h"
#include "doc/ModelDump.h"
#include "doc/cfb/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::doc;
    std::vector<uint8_t> bytes(data, data + size);
    if (auto file = CompoundFile::open(bytes); !file.is_error()) {
        file->for_each_stream([&](std::string const&, CompoundFile::Entry const& entry) { (void)file->read_entry(entry); });
    }
    auto model = doc_read(std::move(bytes));
    if (!model.is_error())
        (void)dump_model(*model);
    return 0;
}
