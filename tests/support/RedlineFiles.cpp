// Writes the redline of two .docx files, for scripts/check-redline-lo.sh (not a test):
//   redline_files original.docx modified.docx redline.docx
#include "document/Redline.h"
#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <fstream>

using namespace quarvel;

// Returns 2 for a wrong number of arguments and 1 when a document cannot be opened, compared
// documents cannot be saved or the output stream has failed. If both inputs fail, only the
// original's error is printed.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: redline_files original.docx modified.docx redline.docx\n");
        return 2;
    }
    auto original = docx::Docx::open(quarvel::test::read_file(argv[1]));
    auto modified = docx::Docx::open(quarvel::test::read_file(argv[2]));
    if (original.is_error() || modified.is_error()) {
        std::fprintf(stderr, "%s\n", (original.is_error() ? original.error() : modified.error()).chain().c_str());
        return 1;
    }
    // The arguments are not interchangeable: the modified document goes first and is moved out of
    // its result, the original second.
    auto redline = document::build_redline(document::OpenDocument::from_docx(argv[2], modified.release_value()), original.value());
    auto bytes = redline.docx.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    if (bytes.is_error()) {
        std::fprintf(stderr, "%s\n", bytes.error().chain().c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << bytes.value();
    return out ? 0 : 1;
}
