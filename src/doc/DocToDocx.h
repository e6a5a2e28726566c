#pragma once

#include "doc/DocModel.h"

#include "docx/parts/Docx.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quarvel::doc {

// Converts a read .doc into a package that lays out, edits and saves like an opened .docx;
// the model's values move into it. Never fails: a picture that cannot be stored is left out
// and noted in the package's diagnostics, as are those the reader could not decode. The
// pictures live in an archive in memory, the package's source archive.
docx::Docx doc_to_docx(DocModel);

// Why a converted document is saved only under a new name, as a .docx.
inline constexpr std::string_view converted_from_doc = "the document was converted from a Word 97-2003 file (.doc); it is saved only as a new .docx";

// Reads a .doc and converts it, for the loader. The package is read-only (it names
// `converted_from_doc`): it is saved only through Save As, and never over the .doc.
stdx::ErrorOr<docx::Docx> open_doc(std::vector<uint8_t> bytes);

}
