#pragma once

#include "doc/DocModel.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <vector>

namespace quarvel::doc {

// Reads a Word 97-2003 document (.doc) into its model. Fails for a file that is no compound
// file, lacks its WordDocument or table stream, is not a Word 97-2003 document, is encrypted
// ("Encrypted file") or has a broken piece table ("Invalid PCD range", "Invalid PCD offset");
// any other damaged part reads as empty or default. The bytes are never written.
stdx::ErrorOr<DocModel> doc_read(std::vector<uint8_t> bytes);

}
